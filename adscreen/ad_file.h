// An advertisement file: one row a line in the colour markup, read as the
// board stores its text (code page 437), or as UTF-8 where the whole file
// is valid UTF-8 and holds characters outside ASCII (mapped back to code
// page 437). Lines end at CR LF, CR or LF; a character 26 ends the text,
// as in the board's text files; a UTF-8 file may start with a byte-order
// mark. A line keeps its first 255 characters, as the writer keeps them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/dos_services.h"
#include "rt/counted_string.h"

namespace adscreen {

inline constexpr uint16_t kAdFileBuffer = 512;

/// The most a pipe or FIFO may bring: it is read once, into memory, since
/// it cannot be read a second time.
#ifdef AREAWALK_REAL_MODE
// DOS has no pipe: a device given as the file is read as before.
inline constexpr bool kPipesReadIntoMemory = false;
inline constexpr uint32_t kMaxPipedBytes = 1;
#else
inline constexpr bool kPipesReadIntoMemory = true;
inline constexpr uint32_t kMaxPipedBytes = uint32_t{1} << 20;
#endif

/// The size of a SAUCE record, which ends a file that has one.
inline constexpr size_t kSauceSize = 128;

/// What the file holds: the colour markup, or ANSI art.
enum class AdKind : uint8_t { kMarkup, kArt };

struct AdFile {
  dos::Handle handle = 0;
  bool open = false;
  bool utf8 = false;
  AdKind kind = AdKind::kMarkup;
  /// The file's bytes, all of them, and its last 128 (when it has that many).
  uint32_t size = 0;
  bool hasTail = false;
  uint8_t tail[kSauceSize] = {};
  /// A pipe or FIFO is read from memory, where it was read once.
  bool inMemory = false;
  uint32_t memoryAt = 0;
  uint8_t buffer[kAdFileBuffer] = {};
  uint16_t position = 0;
  uint16_t end = 0;
  bool ended = false;   // no more bytes: the file's end, or a character 26
  uint16_t status = 0;  // the DOS status of a read that failed
};

/// Why a file cannot be painted: a DOS status (`status`, not 0), or a
/// character that code page 437 does not have (`codePoint`) at `line` and
/// `column` (counted from 1, in characters).
struct AdFileFault {
  uint16_t status = 0;
  /// A pipe that brought more than kMaxPipedBytes.
  bool tooLarge = false;
  uint32_t codePoint = 0;
  uint32_t line = 0;
  uint32_t column = 0;
};

/// How the file is to be read: as its bytes say, or as an option forces.
enum class ReadAs : uint8_t { kBytesSay, kMarkup, kArt };

/// Where a character code page 437 lacks was found, for --check, which
/// reports each one and goes on.
using UnmappableReport = void (*)(const AdFileFault& fault);

/// Opens `name` read-only and reads it through to tell what it holds: ANSI
/// art when it has an ESC [ sequence or ends in a SAUCE record (or when
/// `readAs` says so), markup otherwise; for markup a second pass tells its
/// encoding. A pipe or FIFO is read once into memory. Leaves the file
/// ready for its first line or byte. False with `*fault` when it cannot be
/// read, a pipe brings too much, or markup holds a character code page 437
/// does not have (unless `unmappable` is given: it hears of each such
/// character, and the file stays readable, the character read as '?');
/// the file is then closed.
bool OpenAdFile(const rt::String255& name, AdFile& file, AdFileFault* fault,
                ReadAs readAs = ReadAs::kBytesSay, UnmappableReport unmappable = nullptr);

/// The file's next byte as it stands, a character 26 included; false at
/// its end or when a read failed (`file.status` then says why).
bool ReadAdByte(AdFile& file, uint8_t* byte);

/// Puts the file back at its first byte.
bool RewindAdFile(AdFile& file);

/// Reads `count` bytes at `offset` into `to`, then leaves the file at its
/// first byte; false when they cannot all be read.
bool ReadAdBytesAt(AdFile& file, uint32_t offset, uint8_t* to, uint16_t count);

/// The next line as code-page-437 characters, cut to 255; `*fullLength` is
/// the number of characters the whole line held. False at the end of the
/// text, or when a read failed (`file.status` then says why).
bool ReadAdLine(AdFile& file, rt::String255* line, uint32_t* fullLength);

void CloseAdFile(AdFile& file);

/// The UTF-8 sequence that `bytes` (`available` of them) begins with:
/// its length, with its code point in `*codePoint`; 0 when it is not valid
/// UTF-8.
size_t DecodeUtf8(const char* bytes, size_t available, uint32_t* codePoint);

/// The words for a DOS status, for the message that names the file
/// ("file not found", "access denied", ...).
const char* StatusText(uint16_t status);

}  // namespace adscreen
