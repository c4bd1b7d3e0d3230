// The command line of adscreen: what to do (paint, check a file, print the
// built-in advertisement's markup, write an .ANS file, paint for a caller
// on standard input and output), the advertisement file, the fields of
// the .ANS file's SAUCE record, the glyphs the terminal takes, and how
// long a caller's key is waited for.
#pragma once

#include <cstdint>

#include "adscreen/ad_file.h"
#include "console/cp437.h"
#include "rt/counted_string.h"

namespace adscreen {

enum class RunMode : uint8_t { kPaint, kCheck, kMarkup, kAns, kDoor };

/// The longest wait --wait= takes: a day.
inline constexpr int32_t kLongestWaitSeconds = 86400;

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
  /// --wait=SECONDS with --door: how long the caller's key is waited
  /// for; -1 for ever.
  int32_t waitSeconds = -1;
  /// False when colours are refused (NO_COLOR): the entry point sets it.
  bool colours = true;
  /// How text for the user (the --markup file) is encoded: the entry point
  /// sets it from `glyphs` and the locale.
  console::GlyphEncoding textEncoding = console::GlyphEncoding::kCp437;
};

/// Reads the words of the command line (without the program's name) into
/// `*settings`. Returns nullptr, or the message that says what is wrong.
const char* ParseCommandLine(int count, const char* const* words, RunSettings* settings);

}  // namespace adscreen
