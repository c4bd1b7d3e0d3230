// Another user's rights as the kernel would judge them: permission bits,
// groups and access ACLs, over a table of files; and the ACL attribute's
// format read as the kernel writes it.
#include "dos/host/host_rights.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace dos {
namespace {

// The file under test belongs to 1000:100, and 2000 with group 200 has no tie to it. None of the
// ids is 0, since uid 0 is the super-user's own case.
constexpr uid_t kOwner = 1000;
constexpr gid_t kOwningGroup = 100;
constexpr uid_t kOther = 2000;
constexpr gid_t kOtherGroup = 200;

// Owner and group are fixed, so two files in the tables differ by their permission bits alone.
struct stat FileOf(mode_t mode) {
  struct stat file = {};
  file.st_mode = S_IFREG | mode;
  file.st_uid = kOwner;
  file.st_gid = kOwningGroup;
  return file;
}

// The groups are taken exactly as given: a case that wants its user in the owning group has to
// list kOwningGroup, even for the owner.
HostUser User(uid_t uid, std::vector<gid_t> groups) {
  HostUser user;
  user.uid = uid;
  user.groups = std::move(groups);
  user.name = std::to_string(uid);
  return user;
}

// Builds a full ACL in the order user object, named users, group object, named groups, mask,
// other. The named entries may come mixed, as each pass picks out one tag; an entry of another tag
// is dropped. The owner's entry is fixed at rw-. Acl({{kAclUser, 4, kOther}}, 0, 4) gives five
// entries: 6 for the owner, 4 for user 2000, 0 for the group, mask 4 and other 0.
std::vector<AclEntry> Acl(std::vector<AclEntry> named, uint16_t group, uint16_t mask,
                          uint16_t other = 0) {
  std::vector<AclEntry> acl = {{kAclUserObject, 6, 0}};
  for (const AclEntry& entry : named) {
    if (entry.tag == kAclUser) acl.push_back(entry);
  }
  acl.push_back({kAclGroupObject, group, 0});
  for (const AclEntry& entry : named) {
    if (entry.tag == kAclGroup) acl.push_back(entry);
  }
  acl.push_back({kAclMask, mask, 0});
  acl.push_back({kAclOther, other, 0});
  return acl;
}

TEST(HostRightsTest, AUserMayWhatBitsGroupsAndAclGrant) {
  // An empty acl leaves the decision to the mode bits. With one, named users, named groups and the
  // owning group are cut by the mask: entry 6 under mask 4 leaves 4, so a write is refused. The
  // first class that matches decides, which is why a member of group 200 with entry 4 may not
  // write although other is 6, while a user in no listed group may.
  const struct {
    const char* name;
    mode_t mode;
    std::vector<AclEntry> acl;
    HostUser user;
    unsigned wanted;
    bool may;
  } cases[] = {
      {"the owner by the owner's bits", 0600, {}, User(kOwner, {}), kMayWrite, true},
      {"the owner not by the group's bits",
       0060,
       {},
       User(kOwner, {kOwningGroup}),
       kMayRead,
       false},
      {"a member by the group's bits", 0640, {}, User(kOther, {kOwningGroup}), kMayRead, true},
      {"a member, no write in the group's bits",
       0640,
       {},
       User(kOther, {kOwningGroup}),
       kMayWrite,
       false},
      {"a stranger by the others' bits", 0604, {}, User(kOther, {kOtherGroup}), kMayRead, true},
      {"a stranger, none in the others' bits",
       0660,
       {},
       User(kOther, {kOtherGroup}),
       kMayRead,
       false},
      {"read and search both wanted, one granted",
       0004,
       {},
       User(kOther, {}),
       kMayRead | kMaySearch,
       false},
      {"a named user under the mask", 0640, Acl({{kAclUser, 4, kOther}}, 0, 4), User(kOther, {}),
       kMayRead, true},
      {"a named user beyond the mask", 0600, Acl({{kAclUser, 6, kOther}}, 0, 4), User(kOther, {}),
       kMayWrite, false},
      {"a named user's entry wins over the others'", 0604, Acl({{kAclUser, 0, kOther}}, 0, 4),
       User(kOther, {}), kMayRead, false},
      {"a named group a member is in", 0640, Acl({{kAclGroup, 6, kOtherGroup}}, 0, 6),
       User(kOther, {kOtherGroup}), kMayWrite, true},
      {"a group entry that grants too little keeps others' from counting", 0606,
       Acl({{kAclGroup, 4, kOtherGroup}}, 0, 6, 6), User(kOther, {kOtherGroup}), kMayWrite, false},
      {"others' entry for one in no group of the ACL", 0606,
       Acl({{kAclGroup, 4, kOtherGroup}}, 0, 6, 6), User(kOther, {}), kMayWrite, true},
      {"the owning group's entry under the mask", 0640, Acl({}, 6, 4), User(kOther, {kOwningGroup}),
       kMayWrite, false},
      {"the super-user", 0000, {}, User(0, {}), kMayWrite, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UserMay(c.user, FileOf(c.mode), c.acl, c.wanted), c.may);
  }
}

// After a four-byte version come entries of eight bytes, all little-endian: two for the tag, two
// for the permissions, four for the id. FE FF 00 00 is thus 65534, and entries that name nobody
// carry an id of all ones.
TEST(HostRightsTest, TheAclAttributeIsReadAsTheKernelWritesIt) {
  const uint8_t bytes[] = {2,    0, 0, 0,                           // version
                           1,    0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF,   // user::rw-
                           2,    0, 4, 0, 0xFE, 0xFF, 0,    0,      // user:65534:r--
                           4,    0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,   // group::---
                           0x10, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF,   // mask::r--
                           0x20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};  // other::---
  std::vector<AclEntry> entries;
  ASSERT_TRUE(ParseAcl(bytes, sizeof bytes, &entries));
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[1].tag, kAclUser);
  EXPECT_EQ(entries[1].permissions, 4);
  EXPECT_EQ(entries[1].id, 65534u);
  EXPECT_EQ(entries[3].tag, kAclMask);
  // A wrong version, a cut entry, nothing: no ACL.
  uint8_t other[sizeof bytes];
  // A copy that differs in the version alone, so nothing else can be the cause of the refusal.
  std::copy(bytes, bytes + sizeof bytes, other);
  other[0] = 1;
  EXPECT_FALSE(ParseAcl(other, sizeof other, &entries));
  // The vector still held the five entries of the good parse, so this shows that a refused
  // attribute empties it.
  EXPECT_TRUE(entries.empty());
  // 44 bytes less 3 leave 37 after the version, which is four entries and a piece of a fifth.
  EXPECT_FALSE(ParseAcl(bytes, sizeof bytes - 3, &entries));
  EXPECT_FALSE(ParseAcl(bytes, 0, &entries));
}

// While a file has an ACL, the group digit of its mode is the mask. The digit expected here is the
// group entry cut by the mask, and a named user's entry adds nothing to it.
TEST(HostRightsTest, WithoutItsAclAFileShowsItsGroupsEntryNeverTheMask) {
  // mode 0640 with group::--- and mask::r--: the group gets nothing.
  EXPECT_EQ(ModeWithoutAcl(0640, Acl({{kAclUser, 4, kOther}}, 0, 4)), 0600u);
  // group::rw- under mask::r--: read only.
  EXPECT_EQ(ModeWithoutAcl(0640, Acl({}, 6, 4)), 0640u);
  // The digit comes from the ACL, not from the mode: 6 under mask 4 gives 4, although the mode
  // says 6.
  EXPECT_EQ(ModeWithoutAcl(0660, Acl({}, 6, 4)), 0640u);
  // No ACL, no mask: the mode as it is.
  EXPECT_EQ(ModeWithoutAcl(0664, {}), 0664u);
}

}  // namespace
}  // namespace dos
