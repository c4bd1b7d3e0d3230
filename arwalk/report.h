// The lister's console messages and the end of a run that a failure it
// handles brings: its message, then the halt with exit code 1, so that a
// scheduler can tell a failed run from a finished list (exit code 0).
#pragma once

#include <cstddef>
#include <cstdint>

namespace arwalk {

/// The exit code of every failure the lister handles with a message.
inline constexpr uint8_t kHandledFailure = 1;

/// Writes `text` and a line end to the console.
void WriteConsoleLine(const char* text);

/// Writes `message` and a line end, then halts with kHandledFailure.
[[noreturn]] void StopWith(const char* message);

/// Writes `before`, then `name` between double quotes, then `after` and a
/// line end; then halts with kHandledFailure.
[[noreturn]] void StopNaming(const char* before, const char* name, size_t length,
                             const char* after);

/// As StopNaming for the name of a file; on the host the message is
/// followed by the line of diagnostics naming the file's host path and the
/// reason its last call failed, or `reason` when the host tells none.
[[noreturn]] void StopNamingFile(const char* before, const char* name, size_t length,
                                 const char* after, const char* reason = "");

}  // namespace arwalk
