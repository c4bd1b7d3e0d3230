#include "dos/host/host_attributes.h"

#include <errno.h>
#include <sys/xattr.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/host/host_rights.h"

namespace dos {
namespace {

constexpr char kAccessAclAttribute[] = "system.posix_acl_access";
// The classes of attributes that belong to the file's content and its
// readers, not to the file system: copied with the list.
constexpr const char* kKeptPrefixes[] = {"user.", "security.", "trusted."};

bool IsKept(const char* name) {
  for (const char* prefix : kKeptPrefixes) {
    if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

// The value of attribute `name` of `descriptor`, false where it has none.
bool ValueOf(int descriptor, const char* name, std::vector<char>* value) {
  for (;;) {
    const ssize_t length = fgetxattr(descriptor, name, nullptr, 0);
    if (length < 0) return false;
    value->resize(static_cast<size_t>(length));
    const ssize_t got = fgetxattr(descriptor, name, value->data(), value->size());
    if (got >= 0) {
      value->resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: asked again
  }
}

// The names of `descriptor`'s attributes, NUL-separated.
std::vector<char> NamesOf(int descriptor) {
  std::vector<char> names;
  for (;;) {
    const ssize_t length = flistxattr(descriptor, nullptr, 0);
    if (length <= 0) return {};
    names.resize(static_cast<size_t>(length));
    const ssize_t got = flistxattr(descriptor, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<size_t>(got));
      return names;
    }
    if (errno != ERANGE) return {};
  }
}

void CopyKeptAttributes(int from, int to) {
  const std::vector<char> names = NamesOf(from);
  std::vector<char> value;
  for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    if (!IsKept(name) || !ValueOf(from, name, &value)) continue;
    (void)fsetxattr(to, name, value.data(), value.size(), 0);  // where this user may
  }
}

}  // namespace

mode_t CopyAttributes(int from, int to, mode_t mode) {
  CopyKeptAttributes(from, to);
  std::vector<char> acl;
  if (!ValueOf(from, kAccessAclAttribute, &acl)) {
    (void)fremovexattr(to, kAccessAclAttribute);
    return mode;
  }
  if (fsetxattr(to, kAccessAclAttribute, acl.data(), acl.size(), 0) == 0) return mode;
  std::vector<AclEntry> entries;
  ParseAcl(reinterpret_cast<const uint8_t*>(acl.data()), acl.size(), &entries);
  return ModeWithoutAcl(mode, entries);
}

}  // namespace dos
