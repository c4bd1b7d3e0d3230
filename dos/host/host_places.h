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

/// A new file in `directory`, mode 0600, opened for reading and writing
/// and locked exclusively, under a fresh name of 8.3 form in `*leaf`
/// ("AW" and six random letters or digits, extension ".$$$"). Files of
/// that form that belong to this user, hold no lock and were last changed
/// before `runStart` are left over from killed runs and removed first.
/// -1, with the status in `*status`, when none can be made.
int CreateTemporaryFile(int directory, const struct timespec& runStart, std::string* leaf,
                        uint16_t* status);

/// Whether `name` has the form of CreateTemporaryFile's names.
bool IsTemporaryName(const std::string& name);

/// Gives the open file `descriptor` the owner (where the host lets us),
/// permission bits, extended attributes and ACL of the regular file `to`
/// of `directory` (read from `replacedDescriptor`, the open old list, -1
/// for none), or, where there is none, the bits of a new file under
/// `fileMask`; writes it through to the disk and renames `from` over
/// `to`. The descriptor stays open. Status 5 and `*nameTaken` when `from`
/// no longer holds the file before the rename, or `to` does not hold it
/// after: the names are then left as they are.
[[nodiscard]] uint16_t ReplaceInPlace(int directory, int descriptor, const std::string& from,
                                      const std::string& to, mode_t fileMask,
                                      int replacedDescriptor, bool* nameTaken);

/// Whether the directory holding `hostPath`, or one above it, may be
/// written by a group or by every user; the reason in `*why`.
bool SharedPlace(const std::string& hostPath, std::string* why);

/// Whether `leaf` of `directory`, not followed, is the open file.
bool PlaceHoldsFile(int directory, const std::string& leaf, int descriptor);

/// An unnamed file for the program's own use under TMPDIR (or /tmp),
/// gone when it is closed; -1 when none can be made.
int CreateScratchFile();

/// Reserves the blocks for `descriptor` to grow to `length` bytes without
/// changing its length: status 0 when they are there, or when the file
/// system cannot reserve; a write fault when the disk lacks the room.
[[nodiscard]] uint16_t ReserveSpace(int descriptor, uint32_t length);

}  // namespace dos
