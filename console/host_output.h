// The console's output on a host (Linux): the controlling terminal, or
// plain text on standard error when there is none.
#pragma once

#include "console/console_output.h"
#include "console/cp437.h"

namespace console {

/// Whether the glyphs go out as the locale says, or as UTF-8 or code page
/// 437 whatever it says.
enum class GlyphChoice : uint8_t { kLocale, kUtf8, kCp437 };

/// UTF-8 where the locale's character set is UTF-8 (the first of LC_ALL,
/// LC_CTYPE and LANG that is set and not empty names it), code page 437
/// otherwise, for `choice` kLocale; else the encoding chosen.
GlyphEncoding ChosenGlyphEncoding(GlyphChoice choice);

/// True when the user has refused colours: NO_COLOR is set and not empty,
/// as no-color.org has it (an empty NO_COLOR counts as unset).
bool ColoursRefused();

/// True when the terminal that TERM names takes no escape sequences: TERM
/// unset, empty, "dumb", or a name of one that has no colours; or when
/// colours are refused, which gets the terminal text alone as "dumb" does.
bool TerminalTakesNoColour();

/// The host's output: the controlling terminal when one can be opened and
/// the program runs in its foreground, else standard error as plain text.
/// The glyphs go out as `choice` says; a terminal that takes no colour is
/// sent text alone. Opening the terminal changes nothing on it. The first
/// call decides for the run.
ConsoleOutput& HostOutput(GlyphChoice choice = GlyphChoice::kLocale);

/// HostOutput(choice), chosen only when the program first uses the screen
/// (its Activate): a run that never writes to it (a list written, the
/// help on standard output) neither opens nor asks the terminal. Until
/// then the screen is the 80 x 25 one StartConsole begins on.
ConsoleOutput& HostOutputAtFirstUse(GlyphChoice choice = GlyphChoice::kLocale);

}  // namespace console
