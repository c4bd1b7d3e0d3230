// ANSI art of the tests' own, each file small and about one thing: a
// sequence, the wrap rule, a SAUCE case. Built here from the SAUCE
// record's layout, beside the real art the ansilove project ships
// (tests/data/ansilove/).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

/// The fields of a SAUCE record (version 00) as the tests set them.
struct Sauce {
  std::string title = "Test art";
  std::string author = "adscreen tests";
  std::string group = "Damson Alley";
  std::string date = "20270104";
  uint32_t fileSize = 0xFFFFFFFF;  // all ones: the bytes before the Ctrl-Z
  uint8_t dataType = 1;            // character
  uint8_t fileType = 1;            // ANSi
  uint16_t width = 80;             // TInfo1
  uint16_t rows = 0;               // TInfo2
  uint8_t comments = 0;
  uint8_t flags = 0;
  std::string font = "IBM VGA";
  bool zeroPadded = false;  // text fields padded with NULs, not spaces
};

inline std::string SauceField(const std::string& text, size_t size, bool zeros) {
  std::string field = text.substr(0, size);
  field.resize(size, zeros ? '\0' : ' ');
  return field;
}

inline std::string LittleEndian(uint32_t value, size_t bytes) {
  std::string text;
  for (size_t i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
  return text;
}

/// The 128 bytes of the record for art of `artSize` bytes.
inline std::string SauceRecord(const Sauce& sauce, size_t artSize) {
  std::string record = "SAUCE00";
  record += SauceField(sauce.title, 35, sauce.zeroPadded);
  record += SauceField(sauce.author, 20, sauce.zeroPadded);
  record += SauceField(sauce.group, 20, sauce.zeroPadded);
  record += SauceField(sauce.date, 8, false);
  record += LittleEndian(
      sauce.fileSize == 0xFFFFFFFF ? static_cast<uint32_t>(artSize) : sauce.fileSize, 4);
  record += static_cast<char>(sauce.dataType);
  record += static_cast<char>(sauce.fileType);
  record += LittleEndian(sauce.width, 2);
  record += LittleEndian(sauce.rows, 2);
  record += LittleEndian(0, 2) + LittleEndian(0, 2);
  record += static_cast<char>(sauce.comments);
  record += static_cast<char>(sauce.flags);
  record += SauceField(sauce.font, 22, true);
  return record;
}

/// `art`, a Ctrl-Z and the record.
inline std::string WithSauce(const std::string& art, const Sauce& sauce = Sauce()) {
  return art + '\x1A' + SauceRecord(sauce, art.size());
}

struct ArtFile {
  const char* name;
  std::string bytes;
  /// ansilove reads it as adscreen does: its picture of the original and
  /// of adscreen's export are compared, with -S, and without it when
  /// `plainToo` (all but the art wider than 80 columns, which ansilove
  /// draws at 80 without -S, the original's rows wrapped otherwise than
  /// the export's).
  bool ansiloveReadsIt;
  bool plainToo;
};

inline std::string Repeated(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

/// The tests' own art.
inline std::vector<ArtFile> OwnArtFiles() {
  const std::string colours =
      "\x1b[30;47mblack\x1b[31;40m red \x1b[32mgreen \x1b[33myellow \x1b[34mblue "
      "\x1b[35mmagenta \x1b[36mcyan \x1b[37mgrey\r\n"
      "\x1b[41m red \x1b[42m green \x1b[43m yellow \x1b[44m blue \x1b[45m magenta "
      "\x1b[46m cyan \x1b[47;30m grey \x1b[0m\r\n"
      "\x1b[1;31mbright red\x1b[0m \x1b[1;34;43mbright blue on yellow\x1b[0m "
      "\x1b[5;32mblinking\x1b[0m\r\n"
      "\x1b[7;36mreversed cyan\x1b[27m not reversed \x1b[1;7;32;44mbright reversed\x1b[0m";
  Sauce ice;
  ice.flags = 0x01;
  const std::string blinking =
      "\x1b[5;41m red behind \x1b[0m \x1b[1;5;33;44m bright on blue \x1b[0m\r\n"
      "\x1b[5;47;30m grey behind black \x1b[0m plain";
  Sauce forty;
  forty.width = 40;
  Sauce wide;
  wide.width = 132;
  Sauce comments;
  comments.comments = 2;
  comments.flags = 0x14;  // 9-pixel letters, square pixels
  const std::string commentBlock = "COMNT" + SauceField("First line of the comment", 64, false) +
                                   SauceField("Second line", 64, false);
  const std::string commented = "\x1b[1;36mart with a comment block\x1b[0m\r\n";
  Sauce noWidth;
  noWidth.width = 0;
  return {
      {"sgr-colours.ans", WithSauce(colours), true, true},
      {"cursor-position.ans",
       "\x1b[3;10Hthree-ten\x1b[1;1Hhome\x1b[5;70fhvp\x1b[Hagain\x1b[;20Hsemicolon"
       "\x1b[6Hsix\r\n",
       true, true},
      {"cursor-up-down.ans",
       "one\r\ntwo\r\nthree\x1b[2Aup two\x1b[Bdown one\x1b[A\x1b[A\x1b[Atop\x1b[4Bfar below\r\n",
       true, true},
      {"cursor-forward-back.ans",
       "a\x1b[10Cb\x1b[3Dc\x1b[Dd\x1b[Ce\x1b[60Cend\r\n\x1b[79CZ\r\n", true, true},
      {"save-restore.ans",
       "start\x1b[s\r\n\r\nbelow\x1b[umiddle\x1b[3;5H\x1b[sX\x1b[1;1H\x1b[uY\r\n", true, true},
      {"clear-screen.ans",
       "junk junk junk\r\nmore junk\r\n\x1b[2J\x1b[32mfresh\r\n\x1b[0mafter the clear\r\n", true,
       true},
      {"skipped-modes.ans",
       "\x1b[?7hwrap mode\x1b[?33h iCE mode \x1b[=7h\x1b[?7lend\r\n", true, true},
      {"wrap-at-the-last-column.ans",
       WithSauce(Repeated("#", 80) + "wrapped on\r\n" + Repeated("=", 80) +
                 "\r\nafter a blank row\r\n"),
       true, true},
      {"glyphs-and-nul.ans",
       "\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x7f smileys\r\n\x1b[44m" +
           std::string(2, '\0') + " blanks in blue\x1b[0m\r\n",
       true, true},
      {"tab-stops.ans", WithSauce("\tat eight\r\n\t\tat sixteen\r\nabcdefgh\tat sixteen\r\n"),
       true, true},
      {"ice-colours.ans", WithSauce(blinking, ice), true, true},
      {"blink-without-ice.ans", WithSauce(blinking), true, true},
      {"width-40.ans",
       WithSauce(Repeated("#", 40) + "next row\r\n" + Repeated("=", 40) + "\r\nafter a blank row\r\n",
                 forty),
       true, true},
      {"width-132.ans",
       WithSauce(Repeated("0123456789", 13) + "ab" + "\x1b[1;33mon the second row\x1b[0m\r\n" +
                     "\x1b[120Cfar right\r\n",
                 wide),
       true, false},
      {"comment-block.ans",
       commented + '\x1A' + commentBlock + SauceRecord(comments, commented.size()), true, true},
      {"sauce-without-width.ans", WithSauce("\x1b[1;32mno width in the record\x1b[0m\r\n", noWidth),
       true, true},
  };
}

}  // namespace test_support
