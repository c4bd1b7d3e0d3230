/*
 * Checks the mapping from code page 437 bytes to Unicode in two forms, the code point and its
 * UTF-8 bytes. Chosen bytes are compared with known values, and a sweep over the bytes from 1 up
 * checks that the glyphs are printable and distinct.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Cp437Test, GlyphsOfControlAndDrawingBytes) {
  struct Case {
    uint8_t byte;
    uint16_t glyph;
  };
  const Case cases[] = {
      {0x00, 0x0020},  // the PC shows 0x00 as a blank
      {0x01, 0x263A}, {0x1B, 0x2190}, {0x41, 0x0041}, {0x7F, 0x2302}, {0x80, 0x00C7},
      {0xB3, 0x2502}, {0xCD, 0x2550}, {0xD5, 0x2552}, {0xDB, 0x2588}, {0xDE, 0x2590},
      {0xF9, 0x2219}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.byte});
    EXPECT_EQ(console::Cp437Glyph(c.byte), c.glyph);
  }
}

TEST(Cp437Test, EveryGlyphIsAPrintableCodePointOfItsOwn) {
  std::set<uint16_t> seen;
  // Starts at 1 because byte 0 shows as a blank and would share 0x20 with the space.
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const uint16_t glyph = console::Cp437Glyph(static_cast<uint8_t>(byte));
    EXPECT_GE(glyph, 0x20);
    EXPECT_FALSE(glyph >= 0x7F && glyph <= 0x9F);  // C1 controls and DEL
    // Surrogates are not characters on their own and have no valid UTF-8 form.
    EXPECT_FALSE(glyph >= 0xD800 && glyph <= 0xDFFF);
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph shared with another byte";
  }
}

TEST(Cp437Test, Utf8FormsOfEachLength) {
  struct Case {
    uint8_t byte;
    std::string utf8;
  };
  const Case cases[] = {
      {'A', "A"}, {0x00, " "}, {0x80, "\xC3\x87"}, {0x1B, "\xE2\x86\x90"}, {0xDB, "\xE2\x96\x88"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.byte});
    char out[console::kMaxGlyphUtf8];
    // The result is taken by its length; no terminating zero is relied on.
    const size_t length = console::EncodeCp437Utf8(c.byte, out);
    EXPECT_EQ(std::string(out, length), c.utf8);
  }
}

}  // namespace
