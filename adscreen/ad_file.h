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

struct AdFile {
  dos::Handle handle = 0;
  bool open = false;
  bool utf8 = false;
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
  uint32_t codePoint = 0;
  uint32_t line = 0;
  uint32_t column = 0;
};

/// Opens `name` read-only and reads it once through to tell its encoding;
/// leaves it ready for the first line. False with `*fault` when it cannot
/// be read or holds a character code page 437 does not have; the file is
/// then closed.
bool OpenAdFile(const rt::String255& name, AdFile& file, AdFileFault* fault);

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
