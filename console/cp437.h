// The glyphs of the PC's character set (code page 437) as Unicode, for
// outputs that show the screen as UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

/// Longest UTF-8 form of a glyph: every one lies in the Basic Multilingual
/// Plane.
inline constexpr size_t kMaxGlyphUtf8 = 3;

/// How a terminal is sent the glyphs: as UTF-8, or as the PC's own bytes
/// (a terminal that speaks code page 437, or a locale that is not UTF-8).
enum class GlyphEncoding : uint8_t { kUtf8, kCp437 };

/// What a terminal that takes code page 437 is sent for a byte it would
/// act on as a control (0x00-0x1F, 0x7F): program data never reaches the
/// terminal as a control.
inline constexpr char kControlStandIn = '?';

/// The Unicode code point of the glyph the PC draws for `byte`.
uint16_t Cp437Glyph(uint8_t byte);

/// Puts the UTF-8 form of the glyph for `byte` into `out` (room for
/// kMaxGlyphUtf8 bytes) and returns its length.
size_t EncodeCp437Utf8(uint8_t byte, char* out);

/// Puts the form of the glyph for `byte` in `encoding` into `out` (room for
/// kMaxGlyphUtf8 bytes) and returns its length: the UTF-8 form, or the byte
/// itself (kControlStandIn for a control byte).
size_t EncodeGlyph(uint8_t byte, GlyphEncoding encoding, char* out);

/// The byte whose glyph is the Unicode character `codePoint`, for text
/// that comes as UTF-8: ASCII as itself, every other character as the
/// byte the PC draws it with. False when code page 437 has no such glyph.
bool Cp437Of(uint32_t codePoint, uint8_t* byte);

}  // namespace console
