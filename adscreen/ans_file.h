// --ans: the advertisement as an .ANS file, the form boards trade their
// advertisements in: code-page-437 text with SGR colour sequences and
// CR LF line ends, then Ctrl-Z and a 128-byte SAUCE record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adscreen/ad_file.h"
#include "adscreen/ans_art.h"
#include "dos/dos_services.h"
#include "rt/counted_string.h"

namespace adscreen {

inline constexpr size_t kSauceTitle = 35;
inline constexpr size_t kSauceAuthor = 20;
inline constexpr size_t kSauceGroup = 20;
inline constexpr uint8_t kAnsWidth = 80;

/// What the SAUCE record describes besides the picture itself.
struct SauceFields {
  rt::String255 title;  // code page 437, cut to its field when written
  rt::String255 author;
  rt::String255 group;
  dos::Date date;
};

/// Paints the advertisement's rows (without the prompt) by `paint` into
/// a screen model 80 columns wide, then writes the cells on standard
/// output as an .ANS file with its SAUCE record. False, with nothing
/// written, when the rows do not fit the model's height; `tooTall`, when
/// given, is called at the first row that does not fit, before the rest is
/// painted, and is to end the run (a file of thousands of rows would
/// otherwise scroll the whole model for each of them).
bool WriteAnsFile(void (*paint)(), const SauceFields& fields, void (*tooTall)() = nullptr);

/// Which fields the command line gave, which replace the original's.
struct SauceFieldsGiven {
  bool title = false;
  bool author = false;
  bool group = false;
};

/// Writes the art's cells on standard output as an .ANS file: the cells as
/// they are painted, SGR on change, CR LF after a row that does not fill
/// the width, a Ctrl-Z, and the art's own SAUCE record with the fields the
/// command line gave and the new file size (its comment block is not
/// carried over); art that had none gets one as the built-in one has.
void WriteArtAnsFile(const ArtCanvas& canvas, const SauceInfo& sauce, const SauceFields& fields,
                     const SauceFieldsGiven& given);

/// The SAUCE record (version 00) of an .ANS file of `fileSize` bytes
/// before its Ctrl-Z, `rows` rows of 80 columns, into `record`.
void MakeSauceRecord(const SauceFields& fields, uint32_t fileSize, uint16_t rows,
                     uint8_t record[kSauceSize]);

}  // namespace adscreen
