// The terminal renderer driven through the console: keys and terminal
// replies come in on a pseudo-terminal, the drawing goes out on a pipe so
// that the test reads exactly what the terminal would be sent.

#include "console/terminal_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "console/console.h"
#include "dos/fake_dos.h"
#include "rt/runtime.h"

namespace {

class TerminalOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::StartRunTime(dos_, 1024);
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    termios mode = {};
    ASSERT_EQ(tcgetattr(slave_, &mode), 0);
    cfmakeraw(&mode);  // the reply typed in below must not be echoed or held for a line
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &mode), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    drawn_ = fds[0];
    drawing_ = fds[1];
    ASSERT_EQ(fcntl(drawn_, F_SETFL, O_NONBLOCK), 0);
  }

  void TearDown() override {
    console::CloseConsole();
    for (int fd : {master_, slave_, drawn_, drawing_}) {
      if (fd >= 0) close(fd);
    }
  }

  void SetRows(unsigned short rows) {
    winsize size = {};
    size.ws_row = rows;
    size.ws_col = 80;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

  // What the user's terminal sends: a key, or its answer to a query.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Types `bytes` once the console reads a key: typed earlier, a Ctrl-C
  // would be taken by the line discipline as an interrupt, not as a byte.
  std::thread TypeDuringKeyRead(const std::string& bytes) {
    return std::thread([this, bytes] {
      for (int attempt = 0; attempt < 5000; ++attempt) {
        termios mode = {};
        if (tcgetattr(slave_, &mode) == 0 && (mode.c_lflag & ISIG) == 0) break;
        usleep(1000);
      }
      Type(bytes);
    });
  }

  // Starts the console on a terminal that answers the cursor query with
  // `reply` (nothing when it is empty).
  void Start(const std::string& reply) {
    Type(reply);
    terminal_.emplace(slave_, drawing_);
    console::StartConsole(*terminal_);
  }

  // Everything drawn since the last call.
  std::string Drawn() {
    std::string text;
    char chunk[512];
    ssize_t got;
    while ((got = read(drawn_, chunk, sizeof chunk)) > 0) text.append(chunk, got);
    return text;
  }

  static void Write(const std::string& bytes) { console::WriteBytes(bytes.data(), bytes.size()); }

  dos::FakeDos dos_;
  int master_ = -1;
  int slave_ = -1;
  int drawn_ = -1;
  int drawing_ = -1;
  std::optional<console::TerminalOutput> terminal_;
};

TEST_F(TerminalOutputTest, StartAsksForTheCursorAndTakesTheHeight) {
  SetRows(30);
  Start("\x1b[7;12R");
  EXPECT_EQ(Drawn(), "\x1b[6n");
  EXPECT_EQ(console::CurrentScreen().rows, 30);
  EXPECT_EQ(console::WhereY(), 7);
  EXPECT_EQ(console::WhereX(), 12);
  EXPECT_EQ(console::TextAttr(), 0x07);
}

TEST_F(TerminalOutputTest, WithoutAReplyTheCursorIsPlacedOnTheBottomRow) {
  SetRows(24);
  Start("\x1b[7;12x");
  EXPECT_EQ(console::WhereY(), 24);
  EXPECT_EQ(console::WhereX(), 1);
  Drawn();
  Write("a");
  EXPECT_EQ(Drawn(), "\x1b[24;1H\x1b[0;37;40ma");
}

TEST_F(TerminalOutputTest, SgrIsSentOnlyWhenTheAttributeChanges) {
  SetRows(25);
  Start("\x1b[1;1R");
  Drawn();
  Write("ab");
  EXPECT_EQ(Drawn(), "\x1b[0;37;40mab");
  console::SetTextAttr(0x1E);
  Write("c");
  EXPECT_EQ(Drawn(), "\x1b[0;93;44mc");
  Write("d");
  EXPECT_EQ(Drawn(), "d");
}

TEST_F(TerminalOutputTest, PcColoursBecomeAnsiColours) {
  struct Case {
    uint8_t attribute;
    const char* sgr;
  };
  const Case cases[] = {
      {0x1E, "\x1b[0;93;44m"},    // yellow on blue
      {0x4C, "\x1b[0;91;41m"},    // light red on red
      {0x79, "\x1b[0;94;47m"},    // light blue on light grey
      {0x30, "\x1b[0;30;46m"},    // black on cyan
      {0x62, "\x1b[0;32;43m"},    // green on brown
      {0x0D, "\x1b[0;95;40m"},    // light magenta on black
      {0x87, "\x1b[0;37;40;5m"},  // blinking light grey on black
  };
  SetRows(25);
  Start("\x1b[1;1R");
  Drawn();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.attribute});
    console::SetTextAttr(c.attribute);
    Write("x");
    EXPECT_EQ(Drawn(), std::string(c.sgr) + "x");
  }
}

TEST_F(TerminalOutputTest, DataBytesAreSentAsGlyphsNeverAsControls) {
  SetRows(25);
  Start("\x1b[1;1R");
  Drawn();
  Write("a");
  Drawn();
  Write("\x1b[2J\x01\x7F");
  EXPECT_EQ(Drawn(), "\xE2\x86\x90[2J\xE2\x98\xBA\xE2\x8C\x82");
}

TEST_F(TerminalOutputTest, TheLastColumnIsFollowedByAnExplicitLineBreak) {
  SetRows(25);
  Start("\x1b[3;1R");
  Drawn();
  Write(std::string(80, 'x'));
  EXPECT_EQ(Drawn(), "\x1b[0;37;40m" + std::string(80, 'x') + "\r\n");
  Write("y");
  EXPECT_EQ(Drawn(), "y");
}

TEST_F(TerminalOutputTest, ScrollPaintsTheNewRowInTheAttribute) {
  SetRows(25);
  Start("\x1b[25;1R");
  Drawn();
  Write("ab");
  console::SetTextAttr(0x1E);
  Write("\n");
  EXPECT_EQ(Drawn(), "\x1b[0;37;40mab\r\n\x1b[0;93;44m" + std::string(80, ' ') + "\r\x1b[25;3H");
}

TEST_F(TerminalOutputTest, CursorMovesUseCrOrAnAbsoluteMove) {
  SetRows(25);
  Start("\x1b[5;1R");
  Drawn();
  Write("ab\r");
  EXPECT_EQ(Drawn(), "\x1b[0;37;40mab\r");
  console::GotoXY(10, 2);
  EXPECT_EQ(Drawn(), "\x1b[2;10H");
}

TEST_F(TerminalOutputTest, AnEscapeSequenceIsReadAsOneExtendedKey) {
  SetRows(25);
  Start("\x1b[1;1R");
  Type("\x1b[1;5A");
  EXPECT_EQ(console::ReadKey(), 0);
  EXPECT_EQ(console::ReadKey(), 0x48);
  Type("q");
  EXPECT_EQ(console::ReadKey(), 'q');
  Type("\x1b");
  EXPECT_EQ(console::ReadKey(), 0x1B);
}

TEST_F(TerminalOutputTest, CtrlCAtAKeyReadWritesCaretCAndEndsWith255) {
  SetRows(25);
  Start("\x1b[1;1R");
  Drawn();
  std::thread typist = TypeDuringKeyRead("\x03");
  int code = -1;
  try {
    console::ReadKey();
  } catch (const dos::FakeExit& exit) {
    code = exit.code;
  }
  typist.join();
  EXPECT_EQ(code, 255);
  EXPECT_EQ(Drawn(), "\x1b[0;37;40m^C\r\n\x1b[0m");
}

TEST_F(TerminalOutputTest, TheTerminalModeIsChangedWhileRunningAndRestoredAtTheEnd) {
  termios before = {};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  before.c_lflag |= ECHO | ICANON | ISIG;
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &before), 0);
  SetRows(25);
  Start("");
  termios running = {};
  ASSERT_EQ(tcgetattr(slave_, &running), 0);
  EXPECT_EQ(running.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_NE(running.c_lflag & ISIG, 0u);
  console::CloseConsole();
  termios after = {};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  const std::string drawn = Drawn();
  EXPECT_EQ(drawn.substr(drawn.size() - 4), "\x1b[0m");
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
      {"[A", 0x48},
      {"OA", 0x48},
      {"[B", 0x50},
      {"[C", 0x4D},
      {"[D", 0x4B},
      {"[1;5D", 0x4B},
      {"[H", 0x47},
      {"[1~", 0x47},
      {"[F", 0x4F},
      {"[4~", 0x4F},
      {"[5~", 0x49},
      {"[6~", 0x51},
      {"[2~", 0x52},
      {"[3~", 0x53},
      {"[3;2~", 0x53},
      {"OP", 0x3B},
      {"OS", 0x3E},
      {"[11~", 0x3B},
      {"[15~", 0x3F},
      {"[21~", 0x44},
      {"[23~", 0x85},
      {"[24~", 0x86},
      {"[[A", 0x3B},
      {"[[E", 0x3F},
      {"[99~", console::TerminalOutput::kUnknownScan},
      {"x", console::TerminalOutput::kUnknownScan},
      {"[Z", console::TerminalOutput::kUnknownScan},
      {"[2A", console::TerminalOutput::kUnknownScan},
      {"[1$~", console::TerminalOutput::kUnknownScan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.afterEscape);
    EXPECT_EQ(console::ScanCodeOfSequence(c.afterEscape.data(), c.afterEscape.size()), c.scan);
  }
}

}  // namespace
