/*
 * Checks how text is cut at separators and how it is made fit to show on a terminal, by comparing
 * exact results over tables of inputs.
 */
#include "dos/host/host_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dos {
namespace {

struct SplitCase {
  std::string text;
  std::string separators;
  std::vector<std::string> pieces;
};

// Each character of the separators cuts by itself, and there is one piece more than there are
// cuts: "a;;b;" has three and gives four pieces.
TEST(HostTextTest, SplitAtKeepsEveryPieceInOrder) {
  const SplitCase kCases[] = {
      {"", ";", {""}},
      {"C=/a", ";", {"C=/a"}},
      {"a;;b;", ";", {"a", "", "b", ""}},
      {":/bin:", ":", {"", "/bin", ""}},
      {"OUT /A\t/X:x", " \t", {"OUT", "/A", "/X:x"}},
  };
  for (const SplitCase& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitAt(c.text, c.separators), c.pieces);
  }
}

struct PrintableCase {
  std::string text;
  std::string shown;
};

TEST(HostTextTest, PrintableEscapesWhatATerminalWouldAct) {
  // The length given with the NUL case keeps the bytes after the NUL. Literals are split where a
  // hex escape would swallow the letters that follow.
  const PrintableCase kCases[] = {
      {"C=/srv/bbs", "C=/srv/bbs"},
      {"X\x1b[2J\x1b[31m", "X\\x1b[2J\\x1b[31m"},
      {std::string("a\0b\r\n\x7f", 6), "a\\x00b\\x0d\\x0a\\x7f"},
      // UTF-8 stays, but not its C1 controls (U+009B is a CSI).
      {"/srv/B\xc3\xbc" "cher", "/srv/B\xc3\xbc" "cher"},
      {"\xe2\x82\xac", "\xe2\x82\xac"},
      {"a\xc2\x9b" "2J", "a\\xc2\\x9b2J"},
      // Bytes that are no UTF-8 are each escaped.
      {"a\x9b" "2J", "a\\x9b2J"},
      {"\xc3", "\\xc3"},
      {"\xc3(", "\\xc3("},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xf0\x9f\x98", "\\xf0\\x9f\\x98"},
  };
  for (const PrintableCase& c : kCases) {
    // Traces the escaped form, as the raw text would send its control bytes to the terminal.
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Printable(c.text), c.shown);
  }
  EXPECT_EQ(Quoted("a\tb"), "\"a\\x09b\"");
}

}  // namespace
}  // namespace dos
