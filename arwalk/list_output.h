// Keeping the output list. A run never costs the operator the list it
// replaces or extends: without /A the lines go to a new file in the list's
// own directory, which takes the old list's place only when the run has
// ended well; with /A they are gathered the same way and appended only
// then, under an exclusive lock held from the cut at the end-of-file mark
// to the last byte, so that runs appending at once follow one another. A
// failed run removes its new file and leaves the list as it was, byte for
// byte. A device (a FIFO, a terminal) is written directly.
#pragma once

namespace arwalk {

/// The module's start-up step: clears its state and installs, in the
/// exit-procedure slot, the procedure that undoes an unfinished list.
void StartListKeeping();

/// Opens OutputFile for the run's lines. Ends the run with exit code 1:
/// with a message naming the output when it is one of the files the run
/// reads; with "Unable to create output file!" (with /A "Unable to
/// append/create output file!") when it cannot be written, is read-only,
/// or another program holds it locked beyond the sharing retry.
void OpenOutputFile();

/// Closes OutputFile and puts the new lines in place: the new file takes
/// the list's name, or its lines are appended to the list.
void CloseOutputFile();

}  // namespace arwalk
