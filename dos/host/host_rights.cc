/*
 * Decides from a file's status and ACL, without attempting the access, whether a user could have
 * the wanted rights. UserOf comes first, since the group comparisons rely on the list it fills.
 * UserMayOpen takes status and ACL from one descriptor and hands them to UserMay, which asks the
 * ACL when it has entries and the mode's triples otherwise. ModeWithoutAcl stands apart and works
 * on parsed entries alone.
 */
#include "dos/host/host_rights.h"

#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>

namespace dos {
namespace {

constexpr char kAccessAclAttribute[] = "system.posix_acl_access";
constexpr uint32_t kAclVersion = 2;
constexpr size_t kAclHeaderSize = 4;
constexpr size_t kAclEntrySize = 8;

uint16_t Little16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t Little32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

bool InGroup(const HostUser& user, gid_t group) {
  return std::find(user.groups.begin(), user.groups.end(), group) != user.groups.end();
}

// The triple of `mode` that applies to `user`, by owner, group, others.
unsigned TripleOf(const HostUser& user, const struct stat& file) {
  // The first class that matches is final: with mode 0640 the owner gets 6, a group member 4, the
  // rest 0, and an owner whose triple is 0 gets no help from the others' triple.
  if (user.uid == file.st_uid) return (file.st_mode >> 6) & 7;
  if (InGroup(user, file.st_gid)) return (file.st_mode >> 3) & 7;
  return file.st_mode & 7;
}

// The kernel's check of an access ACL: the owner's entry for the owner, a
// named user's entry under the mask, then every group entry of a group
// the user is in (one that grants all of `wanted` is enough), then others.
bool AclGrants(const HostUser& user, const struct stat& file, const std::vector<AclEntry>& acl,
               unsigned wanted) {
  // The mask is found in a pass of its own, as the entries it limits may come before it; 7 limits
  // nothing where there is none.
  unsigned mask = 7;
  for (const AclEntry& entry : acl) {
    if (entry.tag == kAclMask) mask = entry.permissions & 7;
  }
  if (user.uid == file.st_uid) {
    for (const AclEntry& entry : acl) {
      if (entry.tag == kAclUserObject) return (entry.permissions & wanted) == wanted;
    }
    return false;
  }
  for (const AclEntry& entry : acl) {
    if (entry.tag == kAclUser && entry.id == user.uid) {
      // A named entry decides even when it refuses: permissions 7 under a mask of 4 leave 4, so a
      // wanted 2 fails whatever the user's groups grant.
      return (entry.permissions & mask & wanted) == wanted;
    }
  }
  bool memberOfOne = false;
  for (const AclEntry& entry : acl) {
    const bool owningGroup = entry.tag == kAclGroupObject && InGroup(user, file.st_gid);
    const bool namedGroup = entry.tag == kAclGroup && InGroup(user, entry.id);
    if (!owningGroup && !namedGroup) continue;
    memberOfOne = true;
    // One entry must hold all the wanted rights; a group granting 4 and another granting 2 do not
    // add up to 6.
    if ((entry.permissions & mask & wanted) == wanted) return true;
  }
  if (memberOfOne) return false;
  for (const AclEntry& entry : acl) {
    if (entry.tag == kAclOther) return (entry.permissions & wanted) == wanted;
  }
  return false;
}

}  // namespace

HostUser UserOf(uid_t uid) {
  HostUser user;
  user.uid = uid;
  user.name = std::to_string(uid);
  long room = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(room > 0 ? static_cast<size_t>(room) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr) return user;
  user.name = found->pw_name;
  // getgrouplist says how many there are when the room is too small.
  int count = 64;
  user.groups.resize(static_cast<size_t>(count));
  while (getgrouplist(found->pw_name, found->pw_gid, user.groups.data(), &count) < 0) {
    const int room = static_cast<int>(user.groups.size());
    // A reported count above the room becomes the new size; otherwise the room doubles, 64 to 128,
    // so that each retry has more.
    user.groups.resize(static_cast<size_t>(count > room ? count : room * 2));
    count = static_cast<int>(user.groups.size());
  }
  // The count is now what was stored, so the cut drops unused zero entries, which would otherwise
  // read as membership of group 0.
  user.groups.resize(static_cast<size_t>(count));
  if (!InGroup(user, found->pw_gid)) user.groups.push_back(found->pw_gid);
  return user;
}

bool ParseAcl(const uint8_t* bytes, size_t length, std::vector<AclEntry>* entries) {
  entries->clear();
  // The length is checked first, so the subtraction cannot wrap and the version word lies within
  // the value; 28 bytes make a header and three entries.
  if (length < kAclHeaderSize || (length - kAclHeaderSize) % kAclEntrySize != 0 ||
      Little32(bytes) != kAclVersion) {
    return false;
  }
  for (size_t at = kAclHeaderSize; at < length; at += kAclEntrySize) {
    AclEntry entry;
    entry.tag = Little16(bytes + at);
    entry.permissions = Little16(bytes + at + 2);
    entry.id = Little32(bytes + at + 4);
    entries->push_back(entry);
  }
  return true;
}

// An O_PATH descriptor takes no attribute calls: its file is reached
// through /proc instead, which names the open file itself.
std::vector<AclEntry> AclOf(int descriptor) {
  uint8_t bytes[4096];
  ssize_t length = fgetxattr(descriptor, kAccessAclAttribute, bytes, sizeof bytes);
  if (length < 0 && errno == EBADF) {
    const std::string opened = "/proc/self/fd/" + std::to_string(descriptor);
    length = getxattr(opened.c_str(), kAccessAclAttribute, bytes, sizeof bytes);
  }
  std::vector<AclEntry> entries;
  if (length > 0) ParseAcl(bytes, static_cast<size_t>(length), &entries);
  return entries;
}

bool UserMay(const HostUser& user, const struct stat& file, const std::vector<AclEntry>& acl,
             unsigned wanted) {
  if (user.uid == 0) return true;  // the super-user's own rights are the run's
  if (!acl.empty()) return AclGrants(user, file, acl, wanted);
  return (TripleOf(user, file) & wanted) == wanted;
}

bool UserMayOpen(const HostUser& user, int descriptor, unsigned wanted) {
  struct stat file;
  if (fstat(descriptor, &file) != 0) return false;
  return UserMay(user, file, AclOf(descriptor), wanted);
}

mode_t ModeWithoutAcl(mode_t mode, const std::vector<AclEntry>& acl) {
  unsigned mask = 7;
  unsigned group = (mode >> 3) & 7;
  bool masked = false;
  for (const AclEntry& entry : acl) {
    if (entry.tag == kAclMask) {
      mask = entry.permissions & 7;
      masked = true;
    }
    if (entry.tag == kAclGroupObject) group = entry.permissions & 7;
  }
  // Without a mask the mode's group bits are already the group entry's.
  if (!masked) return mode;
  // With mode 0660, mask 6 and a group entry of 4, the group bits become 4 & 6 = 4, giving 0640.
  return static_cast<mode_t>((mode & ~static_cast<mode_t>(070)) | ((group & mask) << 3));
}

}  // namespace dos
