// The attributes a list keeps when a new file takes its place: its
// extended attributes (user., security., trusted.) and its access ACL,
// copied from the open old file to the open new one, and a mode that the
// ACL's mask never widens.
#pragma once

#include <sys/types.h>

namespace dos {

/// Copies the extended attributes and the access ACL of the open file
/// `from` to the open file `to`, as far as the host lets this user set
/// them; an ACL `to` has from its directory's default ACL goes where
/// `from` has none. Returns the permission bits `to` is to get for
/// `mode`, `from`'s: the same where the ACL was copied or there is none,
/// else the owning group's bits narrowed to what its ACL entry grants.
mode_t CopyAttributes(int from, int to, mode_t mode);

}  // namespace dos
