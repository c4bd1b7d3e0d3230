// A file the program makes on the host, beside the one it is for: under
// a temporary name of its own in the directory held open (host_places),
// then put in the old file's place with its owner, bits, ACL and
// extended attributes (host_attributes); and a scratch file outside every
// directory the program writes, and the disk space a file will need.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "dos/host/host_places.h"

namespace dos {

/// A new file in `directory`, mode 0600, opened for reading and writing
/// and locked exclusively, under a fresh name of 8.3 form in `*leaf`
/// ("AW" and six random letters or digits, extension ".$$$"). Files of
/// that form that belong to this user, hold no lock and were last changed
/// before `runStart` are left over from killed runs and removed first.
/// -1, with the status in `*status`, when none can be made; else its
/// status, read once it was locked, in `*opened`.
int CreateTemporaryFile(int directory, const struct timespec& runStart, std::string* leaf,
                        uint16_t* status, struct stat* opened);

/// Whether `name` has the form of CreateTemporaryFile's names.
bool IsTemporaryName(const std::string& name);

/// Gives the open file `descriptor` the owner (where the host lets us),
/// permission bits, extended attributes and ACL of the regular file `to`
/// of `directory` (read from `replacedDescriptor`, the open old list, -1
/// for none, whose identity `replacedIdentity` gives where it is known),
/// or, where there is none, the bits of a new file under the
/// process's umask; writes it through to the disk and renames `from` over
/// `to`. The descriptor stays open. Status 5 and `*nameTaken` when `from`
/// no longer holds the file before the rename, or `to` does not hold it
/// after: the names are then left as they are.
[[nodiscard]] uint16_t ReplaceInPlace(int directory, int descriptor, const std::string& from,
                                      const std::string& to, int replacedDescriptor,
                                      const FileIdentity* replacedIdentity, bool* nameTaken);

/// An unnamed file for the program's own use under TMPDIR (or /tmp),
/// gone when it is closed; -1 when none can be made.
int CreateScratchFile();

/// Reserves the blocks for `descriptor` to grow to `length` bytes without
/// changing its length: status 0 when they are there, or when the file
/// system cannot reserve; a write fault when the disk lacks the room.
[[nodiscard]] uint16_t ReserveSpace(int descriptor, uint32_t length);

}  // namespace dos
