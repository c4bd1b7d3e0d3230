// The glyphs of the PC's character set (code page 437) as Unicode, for
// outputs that show the screen as UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

/// Longest UTF-8 form of a glyph: every one lies in the Basic Multilingual
/// Plane.
inline constexpr size_t kMaxGlyphUtf8 = 3;

/// The Unicode code point of the glyph the PC draws for `byte`.
uint16_t Cp437Glyph(uint8_t byte);

/// Puts the UTF-8 form of the glyph for `byte` into `out` (room for
/// kMaxGlyphUtf8 bytes) and returns its length.
size_t EncodeCp437Utf8(uint8_t byte, char* out);

}  // namespace console
