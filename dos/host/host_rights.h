// What another local user could do with a file on the host: open it for
// reading or writing, make a file in a directory, pass through one. A
// symbolic link that user made is followed by a run only where that user
// could go himself, so that nobody makes a run do what he could not.
//
// The rights are judged as the kernel judges them for that user's own
// process: the permission bits of owner, group and others, the groups the
// user belongs to (the account's primary group and every group that lists
// it), and a POSIX access ACL where the file has one, read from its
// system.posix_acl_access attribute.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

/// The rights asked for, as the bits of a permission triple.
inline constexpr unsigned kMayRead = 4;
inline constexpr unsigned kMayWrite = 2;
inline constexpr unsigned kMaySearch = 1;

/// A user, with the groups the kernel would give that user's processes.
struct HostUser {
  uid_t uid = 0;
  std::vector<gid_t> groups;
  /// The account's name, or the number where the user has none.
  std::string name;
};

/// The user `uid`, its groups looked up in the account database; a user
/// the database does not know belongs to no group.
HostUser UserOf(uid_t uid);

/// One entry of a POSIX access ACL.
struct AclEntry {
  uint16_t tag = 0;
  uint16_t permissions = 0;
  uint32_t id = 0;
};

/// The tags of the entries, as the kernel stores them.
inline constexpr uint16_t kAclUserObject = 0x01;
inline constexpr uint16_t kAclUser = 0x02;
inline constexpr uint16_t kAclGroupObject = 0x04;
inline constexpr uint16_t kAclGroup = 0x08;
inline constexpr uint16_t kAclMask = 0x10;
inline constexpr uint16_t kAclOther = 0x20;

/// Parses the value of system.posix_acl_access (a version word, 2, then
/// entries of tag, permissions and id, little-endian). False for anything
/// else, `*entries` then empty.
bool ParseAcl(const uint8_t* bytes, size_t length, std::vector<AclEntry>* entries);

/// The access ACL of the open file `descriptor` (one opened with O_PATH
/// too); empty where it has none, or where none can be read.
std::vector<AclEntry> AclOf(int descriptor);

/// Whether `user` may have every right of `wanted` on a file of status
/// `file` and access ACL `acl` (empty: the permission bits alone).
bool UserMay(const HostUser& user, const struct stat& file, const std::vector<AclEntry>& acl,
             unsigned wanted);

/// The same for the open file `descriptor`, its ACL read from it.
bool UserMayOpen(const HostUser& user, int descriptor, unsigned wanted);

/// The permission bits a file of mode `mode` and access ACL `acl` shows
/// for its owning group where the ACL itself is lost: the group entry as
/// the mask limits it, never the mask alone (which the mode's group bits
/// show while an ACL is there).
mode_t ModeWithoutAcl(mode_t mode, const std::vector<AclEntry>& acl);

}  // namespace dos
