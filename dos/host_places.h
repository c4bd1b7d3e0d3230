// Files kept in a directory that other users share, on the host: a name
// is walked once, component by component, into an open directory and a
// last component, every symbolic link on the way followed only where the
// kernel's protected_symlinks rule would follow it; later steps work on
// that directory and on open files (openat with O_NOFOLLOW, fstat,
// fchown, fchmod, renameat), so a name swapped for a link meanwhile
// leads nowhere else.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "dos/dos_services.h"

namespace dos {

/// The rule of fs.protected_symlinks: a link in a directory that is both
/// sticky and world-writable is followed only by its owner, or when it
/// belongs to the directory's owner.
bool LinkMayBeFollowed(const struct stat& directory, const struct stat& link, uid_t follower);

/// An open directory and the name of a file in it.
struct HostPlace {
  int directory = -1;
  std::string leaf;
};

/// Walks `hostPath` (absolute, or relative to the current directory) into
/// `*place`, the directory open for the *at calls (the caller closes it).
/// Every link on the way is followed, the last one too when
/// `followLast`, where LinkMayBeFollowed allows; a refused link gives
/// status 5 and kProtectedLink in `*refusal`. The leaf need not exist.
[[nodiscard]] uint16_t ResolveHostPlace(const std::string& hostPath, bool followLast,
                                        HostPlace* place, Refusal* refusal);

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

/// Gives the open file `descriptor` the owner (where the host lets us)
/// and permission bits of the regular file `to` of `directory`, or, where
/// there is none, those of a new file under `fileMask`; writes it through
/// to the disk and renames `from` over `to`. The descriptor stays open.
[[nodiscard]] uint16_t ReplaceInPlace(int directory, int descriptor, const std::string& from,
                                      const std::string& to, mode_t fileMask);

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
