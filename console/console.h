// The PC text console as both programs use it: characters written at the
// cursor in the current text attribute, CR and LF acting, a write in the
// last column moving to the next row, scrolling at the bottom, one key read
// without echo, and Ctrl-Break noticed after each write and at a key read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_output.h"
#include "console/screen.h"

namespace console {

/// Starts the console over `output`: the model is an 80 x 25 screen of
/// blanks in 07 (only the cells of that screen are cleared, and only when
/// the model was used before), the output sets its size and cursor, the window is the whole screen, the
/// current attribute becomes that of the cell under the cursor with the
/// blink bit cleared (07 on a host terminal), and Ctrl-Break checking is
/// on. Registers the console's closing and its Ctrl-Break handler with the
/// run time. Calling it again starts afresh over the new output. The
/// output is activated at the first write, cursor move or query, or key
/// read.
void StartConsole(ConsoleOutput& output);

/// The screen model, for tests that assert on cells and cursor.
const Screen& CurrentScreen();

uint8_t TextAttr();
void SetTextAttr(uint8_t attribute);

/// Writes the bytes at the cursor in the current attribute. CR, LF, BEL and
/// BS act as on the PC; every other byte is a glyph. Ctrl-Break is checked
/// once the bytes are shown.
void WriteBytes(const char* bytes, size_t count);
void WriteText(const char* text);  // NUL-terminated constant
/// Writes the bytes at the cursor in the current attribute, each one a
/// glyph, none acting (art holds glyphs in every code but the few it acts
/// on itself). Ctrl-Break is checked once the bytes are shown.
void WriteGlyphs(const char* bytes, size_t count);

/// The video BIOS's intensity toggle: with it set, the blink bit of an
/// attribute written from now on means a bright background (iCE colours);
/// cleared (at start), the cells blink.
void SetBrightBackgrounds(bool bright);
/// Writes CR LF.
void WriteLineEnd();

/// From GatherWrites to ShowGathered the writes and cursor moves are
/// shown together, in as few writes to the device as its output's buffer
/// allows, instead of each as it is made; what they put on the screen, and
/// the break after each write, are the same. A key read, the break and the
/// console's closing show what was gathered.
void GatherWrites();
void ShowGathered();

/// Moves the cursor to a column and row counted from 1; a position off the
/// screen is ignored.
void GotoXY(uint8_t column, uint8_t row);
uint8_t WhereX();
uint8_t WhereY();

/// Waits for one key, without echo; an extended key gives 0, then its scan
/// code on the next call. Ctrl-C ends the program as Ctrl-Break does.
uint8_t ReadKey();

/// Flushes and restores the terminal; the halt sequence calls it. Later
/// writes still reach the model but no output.
void CloseConsole();

}  // namespace console
