// The command line of adscreen: what to do (paint, check a file, print the
// built-in advertisement's markup, write an .ANS file), the advertisement
// file, the fields of the .ANS file's SAUCE record, and the glyphs the
// terminal takes.
#pragma once

#include <cstdint>

#include "adscreen/ad_file.h"
#include "console/cp437.h"
#include "rt/counted_string.h"

namespace adscreen {

enum class RunMode : uint8_t { kPaint, kCheck, kMarkup, kAns };

/// Whether the glyphs go out as the locale says or as an option forces.
enum class GlyphChoice : uint8_t { kLocale, kCp437, kUtf8 };

struct RunSettings {
  RunMode mode = RunMode::kPaint;
  /// The advertisement file; empty for the built-in advertisement.
  rt::String255 fileName;
  /// --title=, --author=, --group=, as given (cut to their fields later).
  rt::String255 title;
  rt::String255 author;
  rt::String255 group;
  bool titleGiven = false;
  bool authorGiven = false;
  bool groupGiven = false;
  /// --read=ans or --read=markup: how FILE is read, whatever its bytes say.
  ReadAs readAs = ReadAs::kBytesSay;
  GlyphChoice glyphs = GlyphChoice::kLocale;
  /// How text for the user (the --markup file) is encoded: the entry point
  /// sets it from `glyphs` and the locale.
  console::GlyphEncoding textEncoding = console::GlyphEncoding::kCp437;
};

/// Reads the words of the command line (without the program's name) into
/// `*settings`. Returns nullptr, or the message that says what is wrong.
const char* ParseCommandLine(int count, const char* const* words, RunSettings* settings);

}  // namespace adscreen
