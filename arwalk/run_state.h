// The lister's module-level state, kept for the whole run: the run
// settings read from the command line, the shared line buffer, the working
// buffers taken from the pool and the output file. (The include and
// exclude lists are the area filter's.)
//
// The state the whole lister shares is named as public names are
// (`OutputName`, `BoardConfig`, `ShareInstalled`); every other file-scope
// variable is in lower camel case (`configFile`, `appendPoint`).
#pragma once

#include <cstdint>

#include "rt/counted_string.h"
#include "rt/memory_pool.h"
#include "rt/text_file.h"

namespace arwalk {

/// Longest value an option stores.
inline constexpr uint8_t kMaxOptionValue = 100;

inline constexpr uint16_t kOutputBufferSize = 32768;
inline constexpr uint16_t kListBufferSize = 32768;

// Run settings.
inline rt::String255 OutputName;
inline rt::String255 HeaderName;
inline rt::String255 IncludeName;
inline rt::String255 ExcludeName;
inline bool AppendMode = false;
/// Set when the output name on the command line is longer than a name can
/// be; the list is then refused rather than written under a cut name.
inline bool OutputNameTooLong = false;
/// Set when the list was named with --output=: the operator's own host
/// path, which may be a FIFO or a device to write to.
inline bool OutputByOption = false;

// The host's own ways in, set by the long options.
/// --output=-: the list goes to standard output.
inline bool OutputToStandard = false;
/// --explain: a line of the decision about every area, and no list.
inline bool ExplainMode = false;
/// --host-paths: the list names host directories, with LF line ends.
inline bool HostPathsMode = false;
/// --verbose: the run ends with a line of counts on standard error.
inline bool VerboseMode = false;
/// --check: the lists' entries that select no area reported, no list.
inline bool CheckMode = false;
/// --json: the table of --explain as one JSON object, no list.
inline bool JsonMode = false;
/// --dosbox-conf= or --dosemu-conf= given: the drive map is (partly) an
/// emulator's, and --verbose shows it.
inline bool EmulatorDrivesNamed = false;
/// Names the board stores go out in UTF-8 (the locale's character set is
/// UTF-8) rather than as the code page 437 bytes they are; the host's
/// start-up sets it.
inline bool NamesInUtf8 = false;

/// Serves in turn for the argument under examination and for every line
/// read from a list file or the header file.
inline rt::String255 LineBuffer;

// Working buffers.
inline rt::Block OutputBuffer;
inline rt::Block ListBuffer;

inline rt::TextFile OutputFile;

/// Sets every item above to its value before a run.
void ResetRunState();

}  // namespace arwalk
