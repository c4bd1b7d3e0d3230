// Files kept in a directory that other users share, on the host: a name
// is walked once, component by component, into an open directory and a
// last component, every symbolic link on the way followed only where the
// kernel's protected_symlinks rule would follow it, and a link of another
// user (neither this one nor the super-user) only on a way that user could
// go himself (host_rights); later steps work on
// that directory and on open files (openat with O_NOFOLLOW, fstat,
// fchown, fchmod, renameat), so a name swapped for a link meanwhile
// leads nowhere else.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "dos/dos_services.h"
#include "dos/host/host_rights.h"

namespace dos {

/// The rule of fs.protected_symlinks: a link in a directory that is both
/// sticky and world-writable is followed only by its owner, or when it
/// belongs to the directory's owner.
bool LinkMayBeFollowed(const struct stat& directory, const struct stat& link, uid_t follower);

/// A symbolic link of another user on the way to a file, and its owner.
struct ForeignLink {
  HostUser owner;
  std::string path;
};

/// An open directory and the name of a file in it.
struct HostPlace {
  int directory = -1;
  std::string leaf;
  /// The links of other users the way took: the file at the leaf is
  /// theirs to reach only as they could reach it themselves.
  std::vector<ForeignLink> foreignLinks;
  /// Why a link was not followed, in the operator's words.
  std::string refusal;
};

/// Walks `hostPath` (absolute, or relative to the current directory) into
/// `*place`, the directory open for the *at calls (the caller closes it).
/// Every link on the way is followed, the last one too when
/// `followLast`, where LinkMayBeFollowed allows, and after a link of
/// another user only through directories that user may pass; a refused
/// link gives status 5, kProtectedLink in `*refusal` and the reason in
/// place->refusal. The leaf need not exist.
[[nodiscard]] uint16_t ResolveHostPlace(const std::string& hostPath, bool followLast,
                                        HostPlace* place, Refusal* refusal);

/// Whether the owner of every foreign link of `place` may have `wanted`
/// (kMayRead, kMayWrite) on the open file `descriptor`; the reason in
/// place->refusal when one may not.
bool ForeignLinksMayOpen(HostPlace* place, int descriptor, unsigned wanted);

/// Whether the owner of every foreign link of `place` may write the file
/// at its leaf, or, where there is none, make one in its directory; the
/// reason in place->refusal when one may not.
bool ForeignLinksMayWriteAt(HostPlace* place);

/// Opens `hostPath` only when no symbolic link lies on the way (-1 with
/// errno ELOOP when one does, ENOSYS where the host cannot tell).
int OpenWithoutLinks(const std::string& hostPath, int flags, mode_t permissions);

/// Opens the file `leaf` of `directory` without following a link there
/// (-1 with errno set, ELOOP for a link).
int OpenInPlace(int directory, const std::string& leaf, int flags, mode_t permissions);

/// Whether the directory holding `hostPath`, or one above it, may be
/// written by a group or by every user; the reason in `*why`.
bool SharedPlace(const std::string& hostPath, std::string* why);

/// Whether `leaf` of `directory`, not followed, is the open file.
bool PlaceHoldsFile(int directory, const std::string& leaf, int descriptor);
/// What tells an open file from every other: its device and inode, which
/// stay as they are while it is open.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

inline FileIdentity IdentityOf(const struct stat& status) {
  return FileIdentity{status.st_dev, status.st_ino};
}

/// The same for the open file of `identity`, as a status of it read since
/// it was opened gives it.
bool PlaceHoldsFile(int directory, const std::string& leaf, const FileIdentity& identity);

}  // namespace dos
