// The key reader on a pseudo-terminal: escape sequences as one extended
// key, the cursor report told apart from keys in time and late, and keys
// typed ahead kept in their order.

#include "console/key_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/console/pseudo_terminal.h"

namespace {

using console::KeyReader;
using console_test::PseudoTerminal;

constexpr uint8_t kUnknown = KeyReader::kUnknownScan;

TEST(KeyLengthTest, AKeyIsAByteOrAWholeSequence) {
  struct Case {
    std::string bytes;
    size_t length;
    bool complete;
  };
  const Case cases[] = {
      {"a", 1, true},
      {"ab", 1, true},
      {"\x1b", 1, false},       // Esc, or a sequence still coming
      {"\x1b\x1b[A", 1, true},  // Esc, then an arrow
      {"\x1b[A", 3, true},
      {"\x1b[Ax", 3, true},
      {"\x1b[1;5D", 6, true},
      {"\x1b[3~q", 4, true},
      {"\x1b[24;1R", 7, true},
      {"\x1b[1;", 4, false},
      {"\x1bOP", 3, true},
      {"\x1bO", 2, false},
      {"\x1b[[A", 4, true},
      {"\x1b[[", 3, false},
      {"\x1bx", 2, true},       // Alt and a key
      {"\x1b[1\x03", 3, true},  // broken off by a control byte
      {"\x1b[" + std::string(40, '1'), 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    bool complete = false;
    EXPECT_EQ(console::KeyLength(c.bytes.data(), c.bytes.size(), &complete), c.length);
    EXPECT_EQ(complete, c.complete);
  }
}

TEST(CursorReportTest, OnlyTheExactFormIsAccepted) {
  struct Case {
    std::string bytes;
    bool accepted;
    unsigned row;
    unsigned column;
  };
  const Case cases[] = {
      {"\x1b[24;1R", true, 24, 1},   {"\x1b[1;80R", true, 1, 80}, {"\x1b[999;999R", true, 999, 999},
      {"\x1b[24;1", false, 0, 0},    {"\x1b[;1R", false, 0, 0},   {"\x1b[24R", false, 0, 0},
      {"\x1b[24;1;1R", false, 0, 0}, {"[24;1R", false, 0, 0},     {"\x1b[1000;1R", false, 0, 0},
      {"\x1b[0;1R", false, 0, 0},    {"\x1b[2a;1R", false, 0, 0}, {"\x1b[24;1Rx", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    unsigned row = 0;
    unsigned column = 0;
    ASSERT_EQ(console::ParseCursorReport(c.bytes.data(), c.bytes.size(), &row, &column),
              c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
  }
}

TEST(ScanCodeTest, CommonSequencesGiveThePcScanCodes) {
  struct Case {
    std::string afterEscape;
    uint8_t scan;
  };
  const Case cases[] = {
      {"[A", 0x48},    {"OA", 0x48},     {"[B", 0x50},      {"[C", 0x4D},       {"[D", 0x4B},
      {"[1;5D", 0x4B}, {"[H", 0x47},     {"[1~", 0x47},     {"[F", 0x4F},       {"[4~", 0x4F},
      {"[5~", 0x49},   {"[6~", 0x51},    {"[2~", 0x52},     {"[3~", 0x53},      {"[3;2~", 0x53},
      {"OP", 0x3B},    {"OS", 0x3E},     {"[11~", 0x3B},    {"[15~", 0x3F},     {"[21~", 0x44},
      {"[23~", 0x85},  {"[24~", 0x86},   {"[[A", 0x3B},     {"[[E", 0x3F},      {"[99~", kUnknown},
      {"x", kUnknown}, {"[Z", kUnknown}, {"[2A", kUnknown}, {"[1$~", kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.afterEscape);
    EXPECT_EQ(console::ScanCodeOfSequence(c.afterEscape.data(), c.afterEscape.size()), c.scan);
  }
}

class KeyReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(terminal_.Open()); }

  // The keys read until `count` bytes have come, an extended key as 0 and
  // its scan code.
  std::string ReadKeys(size_t count) {
    std::string keys;
    while (keys.size() < count) {
      uint8_t scan = 0;
      const uint8_t key = reader_.ReadKey(&scan);
      keys += static_cast<char>(key);
      if (key == 0) keys += static_cast<char>(scan);
    }
    return keys;
  }

  PseudoTerminal terminal_;
  KeyReader reader_{terminal_.Slave()};
};

TEST_F(KeyReaderTest, SequencesAreReadWholeAsExtendedKeys) {
  struct Case {
    const char* name;
    std::string typed;
    std::string keys;
  };
  const Case cases[] = {
      {"an arrow", "\x1b[A", std::string("\0\x48", 2)},
      {"an arrow with Ctrl, then a letter", "\x1b[1;5Dq", std::string("\0\x4B", 2) + "q"},
      {"Esc alone", "\x1b", "\x1b"},
      {"Esc, then an arrow", "\x1b\x1b[B", std::string("\x1b\0\x50", 3)},
      {"an unknown sequence", "\x1b[Z", std::string("\0", 1) + static_cast<char>(kUnknown)},
      {"plain bytes", "ab\r", "ab\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    terminal_.Type(c.typed);
    EXPECT_EQ(ReadKeys(c.keys.size()), c.keys);
    EXPECT_EQ(reader_.Queued(), 0u);
    EXPECT_FALSE(terminal_.InputLeft());
  }
}

TEST_F(KeyReaderTest, KeysAroundTheCursorReportAreKeptInOrder) {
  terminal_.Type("ab\x1b[7;12R\x1b[Ac");
  unsigned row = 0;
  unsigned column = 0;
  ASSERT_TRUE(reader_.AwaitCursorReport(1000, &row, &column));
  EXPECT_EQ(row, 7u);
  EXPECT_EQ(column, 12u);
  EXPECT_TRUE(reader_.InputPending());
  EXPECT_EQ(ReadKeys(5), std::string("ab\0\x48", 4) + "c");
}

// An answer that comes after the time limit is the answer still, never a
// key: the read drops it and waits for the key after it.
TEST_F(KeyReaderTest, ALateCursorReportIsDroppedByTheKeyRead) {
  unsigned row = 0;
  unsigned column = 0;
  ASSERT_FALSE(reader_.AwaitCursorReport(0, &row, &column));
  terminal_.Type("\x1b[5;1Rq");
  EXPECT_EQ(ReadKeys(1), "q");
}

// With no query awaiting an answer, the same bytes are a key (Shift-F3 on
// xterm sends ESC [ 1 ; 2 R).
TEST_F(KeyReaderTest, AReportFormWithNoQueryIsAKey) {
  terminal_.Type("\x1b[1;2R");
  EXPECT_EQ(ReadKeys(2), std::string("\0\x3D", 2));
}

TEST_F(KeyReaderTest, TheEndDropsALateReportAndLeavesNothingBehind) {
  unsigned row = 0;
  unsigned column = 0;
  ASSERT_FALSE(reader_.AwaitCursorReport(0, &row, &column));
  terminal_.Type("\x1b[5;1R");
  reader_.SettleLateReport(5000);
  EXPECT_EQ(reader_.Queued(), 0u);
  EXPECT_FALSE(terminal_.InputLeft());
}

TEST_F(KeyReaderTest, DiscardThrowsAwayTypedKeys) {
  terminal_.Type("ab\x1b[3;3R");
  unsigned row = 0;
  unsigned column = 0;
  ASSERT_TRUE(reader_.AwaitCursorReport(1000, &row, &column));
  terminal_.Type("cd");
  ASSERT_TRUE(terminal_.InputLeft(5000));  // through the pseudo-terminal before the flush
  reader_.Discard();
  EXPECT_FALSE(reader_.InputPending());
  terminal_.Type("e");
  EXPECT_EQ(ReadKeys(1), "e");
}

}  // namespace
