// The lister's run state as values: the run settings the command line
// parses into, which the main routine owns and hands to the steps that
// read them; and the shared line buffer, the working buffers taken from
// the pool and the output file, which the steps share. (The include and
// exclude lists are values of the area filter's type, the counts of the
// scan's; the main routine owns those too.)
#pragma once

#include <cstdint>

#include "rt/counted_string.h"
#include "rt/memory_pool.h"
#include "rt/text_file.h"

namespace arwalk {

/// Longest value an option stores.
inline constexpr uint8_t kMaxOptionValue = 100;

inline constexpr uint16_t kOutputBufferSize = 32768;
#if defined(AREAWALK_REAL_MODE)
// On DOS the buffer the list files, the header and the area table are
// read through is half as large: the program then runs in 16 KB less
// conventional memory, and a read of 16 KB costs DOS no more per byte
// than one of 32 KB. What a run reads and writes does not change, only
// how many reads it takes.
inline constexpr uint16_t kListBufferSize = 16384;
#else
inline constexpr uint16_t kListBufferSize = 32768;
#endif

/// What the command line asks of the run, filled by ParseCommandLine.
struct RunSettings {
  rt::String255 OutputName;
  rt::String255 HeaderName;
  rt::String255 IncludeName;
  rt::String255 ExcludeName;
  bool AppendMode = false;
  /// Set when the output name on the command line is longer than a name
  /// can be; the list is then refused rather than written under a cut name.
  bool OutputNameTooLong = false;
  /// Set when the list was named with --output=: the operator's own host
  /// path, which may be a FIFO or a device to write to.
  bool OutputByOption = false;

  // The host's own ways in, set by the long options.
  /// --output=-: the list goes to standard output.
  bool OutputToStandard = false;
  /// --explain: a line of the decision about every area, and no list.
  bool ExplainMode = false;
  /// --host-paths: the list names host directories, with LF line ends.
  bool HostPathsMode = false;
  /// --verbose: the run ends with a line of counts on standard error.
  bool VerboseMode = false;
  /// --check: the lists' entries that select no area reported, no list.
  bool CheckMode = false;
  /// --json: the table of --explain as one JSON object, no list.
  bool JsonMode = false;
  /// --dosbox-conf= or --dosemu-conf= given: the drive map is (partly) an
  /// emulator's, and --verbose shows it.
  bool EmulatorDrivesNamed = false;
  /// Names the board stores go out in UTF-8 (the locale's character set is
  /// UTF-8) rather than as the code page 437 bytes they are; the host's
  /// start-up asks for it.
  bool NamesInUtf8 = false;
};

/// Serves in turn for the argument under examination, for every line read
/// from a list file or the header file, and for the MatchName the scan
/// copies out of a record.
inline rt::String255 LineBuffer;

// Working buffers, taken from the pool by the main routine for each run.
inline rt::Block OutputBuffer;
inline rt::Block ListBuffer;

/// The run's lines; the list keeper opens and commits it.
inline rt::TextFile OutputFile;

}  // namespace arwalk
