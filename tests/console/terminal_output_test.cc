// The terminal renderer driven through the console: keys and terminal
// replies come in on a pseudo-terminal, the drawing goes out on a pipe so
// that the test reads exactly what the terminal would be sent.

#include "console/terminal_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

#include "console/console.h"
#include "dos/host/host_signals.h"
#include "rt/halt.h"
#include "rt/runtime.h"
#include "tests/common/run_to_halt.h"
#include "tests/console/pseudo_terminal.h"
#include "tests/fake_dos/fake_dos.h"

namespace {

constexpr int kReadStartLimitMs = 5000;

class TerminalOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::HostSignals::Take();  // the handlers' owner, as in the programs
    rt::StartRunTime(dos_, 1024);
    ASSERT_TRUE(terminal_.Open());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    drawn_ = fds[0];
    drawing_ = fds[1];
    ASSERT_EQ(fcntl(drawn_, F_SETFL, O_NONBLOCK), 0);
  }

  void TearDown() override {
    console::CloseConsole();
    for (int fd : {drawn_, drawing_}) {
      if (fd >= 0) close(fd);
    }
  }

  void Type(const std::string& bytes) { terminal_.Type(bytes); }

  termios Mode() const {
    termios mode = {};
    EXPECT_EQ(tcgetattr(terminal_.Slave(), &mode), 0);
    return mode;
  }

  // Types `bytes` once the console reads a key: typed earlier, a Ctrl-C
  // would be taken by the line discipline as an interrupt, not as a byte.
  // When the read has not begun in time the case fails, and an ordinary
  // key ends the read all the same, so the test cannot hang.
  std::thread TypeDuringKeyRead(const std::string& bytes) {
    return std::thread([this, bytes] {
      for (int waited = 0; waited < kReadStartLimitMs; ++waited) {
        termios mode = {};
        if (tcgetattr(terminal_.Slave(), &mode) == 0 && (mode.c_lflag & ISIG) == 0) {
          Type(bytes);
          return;
        }
        usleep(1000);
      }
      ADD_FAILURE() << "the key read did not begin within " << kReadStartLimitMs << " ms";
      Type("x");
    });
  }

  // Starts the console with `typed` waiting on the terminal; the terminal
  // is not used yet.
  void StartIdle(const std::string& typed = "",
                 console::GlyphEncoding glyphs = console::GlyphEncoding::kUtf8,
                 bool textOnly = false) {
    Type(typed);
    output_.emplace(terminal_.Slave(), drawing_, glyphs, textOnly);
    console::StartConsole(*output_);
  }

  // The user's terminal: once the query comes, it sends `reply` (nothing
  // when it is empty). What was drawn up to the query is kept in
  // `*before`. Runs while the console waits for the answer.
  std::thread AnswerTheQuery(const std::string& reply, std::string* before) {
    return std::thread([this, reply, before] {
      const std::string query = "\x1b[6n";
      for (int waited = 0; waited < kReadStartLimitMs; ++waited) {
        char chunk[512];
        const ssize_t got = read(drawn_, chunk, sizeof chunk);
        if (got > 0) before->append(chunk, got);
        if (before->size() >= query.size() &&
            before->compare(before->size() - query.size(), query.size(), query) == 0) {
          Type(reply);
          return;
        }
        if (got <= 0) usleep(1000);
      }
      ADD_FAILURE() << "the terminal was not asked where its cursor is";
    });
  }

  // Starts the console and has it take the terminal, which is asked where
  // the cursor is and answers `reply`.
  void Start(const std::string& reply,
             console::GlyphEncoding glyphs = console::GlyphEncoding::kUtf8) {
    StartIdle("", glyphs);
    std::string asked;
    std::thread terminal = AnswerTheQuery(reply, &asked);
    (void)console::WhereX();
    terminal.join();
    EXPECT_EQ(asked, "\x1b[6n");
    EXPECT_EQ(Drawn(), "");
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
  console_test::PseudoTerminal terminal_;
  int drawn_ = -1;
  int drawing_ = -1;
  std::optional<console::TerminalOutput> output_;
};

TEST_F(TerminalOutputTest, TheTerminalIsLeftAloneUntilTheFirstWrite) {
  terminal_.SetRows(30);
  const termios before = Mode();
  StartIdle();
  console::SetTextAttr(0x1E);
  EXPECT_EQ(Drawn(), "");
  EXPECT_EQ(Mode().c_lflag, before.c_lflag);
  std::string asked;
  std::thread terminal = AnswerTheQuery("\x1b[7;12R", &asked);
  Write("a");
  terminal.join();
  EXPECT_EQ(asked, "\x1b[6n");
  EXPECT_EQ(Drawn(), "\x1b[0;93;44ma");
  EXPECT_EQ(console::CurrentScreen().rows, 30);
  EXPECT_EQ(console::WhereY(), 7);
  EXPECT_EQ(console::WhereX(), 13);
}

TEST_F(TerminalOutputTest, ACloseBeforeAnyUseSendsNothing) {
  const termios before = Mode();
  StartIdle();
  console::CloseConsole();
  EXPECT_EQ(Drawn(), "");
  EXPECT_EQ(Mode().c_lflag, before.c_lflag);
}

// A key typed ahead waits for the program's key read; the terminal is not
// asked, since its answer would come behind the key. The cursor is taken
// to be at the start of the bottom row.
TEST_F(TerminalOutputTest, WithAKeyWaitingTheCursorIsNotAsked) {
  terminal_.SetRows(24);
  StartIdle("k");
  ASSERT_TRUE(terminal_.InputLeft(5000));
  Write("a");
  EXPECT_EQ(Drawn(), "\x1b[24;1H\x1b[0;37;40ma");
  EXPECT_EQ(console::ReadKey(), 'k');
}

TEST_F(TerminalOutputTest, KeysTypedAroundTheReplyAreKeptForTheKeyRead) {
  terminal_.SetRows(25);
  StartIdle();
  std::string asked;
  std::thread terminal = AnswerTheQuery("ab\x1b[3;4Rc", &asked);
  Write("z");
  terminal.join();
  EXPECT_EQ(console::CurrentScreen().cursorRow, 2);
  EXPECT_EQ(console::CurrentScreen().cursorColumn, 4);
  EXPECT_EQ(console::ReadKey(), 'a');
  EXPECT_EQ(console::ReadKey(), 'b');
  EXPECT_EQ(console::ReadKey(), 'c');
}

// No answer in time: the cursor is placed on the bottom row; the answer
// that comes later never counts as a key.
TEST_F(TerminalOutputTest, ALateReplyIsDroppedAndNeverReadAsAKey) {
  terminal_.SetRows(24);
  StartIdle();
  Write("a");  // asks, and gives up after the time limit
  EXPECT_EQ(Drawn(), "\x1b[6n\x1b[24;1H\x1b[0;37;40ma");
  Type("\x1b[5;1Rq");
  EXPECT_EQ(console::ReadKey(), 'q');
}

TEST_F(TerminalOutputTest, ALateReplyAtTheEndIsTakenOffTheTerminal) {
  StartIdle();
  Write("a");
  Type("\x1b[5;1R");
  console::CloseConsole();
  EXPECT_FALSE(terminal_.InputLeft());
}

TEST_F(TerminalOutputTest, SgrIsSentOnlyWhenTheAttributeChanges) {
  terminal_.SetRows(25);
  Start("\x1b[1;1R");
  Write("ab");
  EXPECT_EQ(Drawn(), "\x1b[0;37;40mab");
  console::SetTextAttr(0x1E);
  Write("c");
  EXPECT_EQ(Drawn(), "\x1b[93;44mc");
  Write("d");
  EXPECT_EQ(Drawn(), "d");
}

// PC colours become ANSI colours (red and blue change places, bright
// foregrounds are 90 to 97, blink is 5); after the first, each sequence
// holds only the parts that change.
TEST_F(TerminalOutputTest, ColoursChangeByTheirPartsOnly) {
  struct Case {
    uint8_t attribute;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"},  // light grey on black, from a reset
      {0x1E, "\x1b[93;44m"},    // yellow on blue
      {0x4C, "\x1b[91;41m"},    // light red on red
      {0x79, "\x1b[94;47m"},    // light blue on light grey
      {0x30, "\x1b[30;46m"},    // black on cyan
      {0x62, "\x1b[32;43m"},    // green on brown
      {0x6D, "\x1b[95m"},       // light magenta on brown
      {0x0D, "\x1b[40m"},       // light magenta on black
      {0x87, "\x1b[37;5m"},     // blinking light grey on black
      {0x07, "\x1b[25m"},       // steady again
      {0x8F, "\x1b[97;5m"},     // blinking bright white
  };
  terminal_.SetRows(25);
  Start("\x1b[1;1R");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.attribute});
    console::SetTextAttr(c.attribute);
    Write("x");
    EXPECT_EQ(Drawn(), std::string(c.sgr) + "x");
  }
}

TEST_F(TerminalOutputTest, AFirstBlinkingAttributeIsSentInFull) {
  terminal_.SetRows(25);
  Start("\x1b[1;1R");
  console::SetTextAttr(0xC1);
  Write("x");
  EXPECT_EQ(Drawn(), "\x1b[0;34;41;5mx");
}

// With the intensity toggle set (iCE colours) the blink bit is a bright
// background, 100 to 107, and nothing blinks; the toggle's change sends the
// colours in full, and put back, blink is blink again.
TEST_F(TerminalOutputTest, BrightBackgroundsTakeTheBlinkBit) {
  terminal_.SetRows(25);
  Start("\x1b[1;1R");
  Write("a");
  Drawn();
  console::SetBrightBackgrounds(true);
  console::SetTextAttr(0xC1);
  Write("x");
  EXPECT_EQ(Drawn(), "\x1b[0;34;101mx");
  console::SetTextAttr(0x41);
  Write("y");
  EXPECT_EQ(Drawn(), "\x1b[41my");
  console::SetBrightBackgrounds(false);
  console::SetTextAttr(0xC1);
  Write("z");
  EXPECT_EQ(Drawn(), "\x1b[0;34;41;5mz");
}

// WriteGlyphs draws every byte, the ones WriteBytes acts on too.
TEST_F(TerminalOutputTest, WriteGlyphsActsOnNoByte) {
  terminal_.SetRows(25);
  Start("\x1b[1;1R");
  Write("a");
  Drawn();
  console::WriteGlyphs("\r\n\x07\x08", 4);
  EXPECT_EQ(Drawn(), "\xE2\x99\xAA\xE2\x97\x99\xE2\x80\xA2\xE2\x97\x98");
  EXPECT_EQ(console::CurrentScreen().cursorColumn, 5);
}

TEST_F(TerminalOutputTest, DataBytesAreSentAsGlyphsNeverAsControls) {
  terminal_.SetRows(25);
  Start("\x1b[1;1R");
  Write("a");
  Drawn();
  Write("\x1b[2J\x01\x7F");
  EXPECT_EQ(Drawn(), "\xE2\x86\x90[2J\xE2\x98\xBA\xE2\x8C\x82");
}

// A terminal that speaks code page 437 gets the PC's bytes, a control
// byte stood in for, so that program data still never acts as a control.
TEST_F(TerminalOutputTest, InCodePage437TheGlyphsAreThePcsBytesAndNoControl) {
  ASSERT_TRUE(terminal_.SetSize(25, 80));
  Start("\x1b[1;1R", console::GlyphEncoding::kCp437);
  Write(
      "\xDB\xB3"
      "a\x1b[2J\x01\x7F\xFF");
  EXPECT_EQ(Drawn(),
            "\x1b[0;37;40m\xDB\xB3"
            "a?[2J??\xFF");
}

// TERM=dumb: text alone. No cursor query, no colour, no cursor move but
// CR and LF, no colour reset at the end; a scroll is a line end.
TEST_F(TerminalOutputTest, ATerminalWithoutColourGetsTextAlone) {
  ASSERT_TRUE(terminal_.SetSize(25, 10));
  StartIdle("", console::GlyphEncoding::kUtf8, true);
  console::SetTextAttr(0x4E);
  Write("ab\r\ncd\r\n\r\n");
  Write(std::string(12, 'x'));
  console::SetTextAttr(0x1E);
  Write("\r\n\xDB");
  console::CloseConsole();
  EXPECT_EQ(Drawn(), "ab\r\ncd\r\n\n" + std::string(10, 'x') + "\r\nxx\r\n\xE2\x96\x88");
  EXPECT_EQ(console::CurrentScreen().At(24, 0).character, 0xDB);
}

TEST_F(TerminalOutputTest, TheLastColumnIsFollowedByAnExplicitLineBreak) {
  terminal_.SetRows(25);
  Start("\x1b[3;1R");
  Write(std::string(80, 'x'));
  EXPECT_EQ(Drawn(), "\x1b[0;37;40m" + std::string(80, 'x') + "\r\n");
  Write("y");
  EXPECT_EQ(Drawn(), "y");
}

// The model is as wide as the terminal; a terminal resized during a key
// wait is taken at the next write, and asked again where its cursor is.
TEST_F(TerminalOutputTest, RowsWrapAtTheTerminalsWidthAndAResizeIsTakenAtTheNextWrite) {
  ASSERT_TRUE(terminal_.SetSize(25, 40));
  Start("\x1b[3;1R");
  Write(std::string(41, 'x'));
  EXPECT_EQ(Drawn(), "\x1b[0;37;40m" + std::string(40, 'x') + "\r\nx");
  ASSERT_TRUE(terminal_.SetSize(30, 60));
  Type("k");
  EXPECT_EQ(console::ReadKey(), 'k');
  std::string asked;
  std::thread terminal = AnswerTheQuery("\x1b[7;1R", &asked);
  Write(std::string(61, 'y'));
  terminal.join();
  EXPECT_EQ(asked, "\x1b[6n");
  EXPECT_EQ(Drawn(), std::string(60, 'y') + "\r\ny");
  EXPECT_EQ(console::CurrentScreen().columns, 60);
  EXPECT_EQ(console::CurrentScreen().rows, 30);
  EXPECT_EQ(console::CurrentScreen().cursorRow, 7);
  Write("z");
  EXPECT_EQ(Drawn(), "z");  // the same size: nothing asked
}

TEST_F(TerminalOutputTest, ScrollPaintsTheNewRowInTheAttribute) {
  terminal_.SetRows(25);
  Start("\x1b[25;1R");
  Write("ab");
  console::SetTextAttr(0x1E);
  Write("\n");
  EXPECT_EQ(Drawn(), "\x1b[0;37;40mab\r\n\x1b[93;44m" + std::string(80, ' ') + "\r\x1b[25;3H");
}

TEST_F(TerminalOutputTest, CursorMovesUseCrOrAnAbsoluteMove) {
  terminal_.SetRows(25);
  Start("\x1b[5;1R");
  Write("ab\r");
  EXPECT_EQ(Drawn(), "\x1b[0;37;40mab\r");
  console::GotoXY(10, 2);
  EXPECT_EQ(Drawn(), "\x1b[2;10H");
}

TEST_F(TerminalOutputTest, AnEscapeSequenceIsReadAsOneExtendedKey) {
  terminal_.SetRows(25);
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
  terminal_.SetRows(25);
  Start("\x1b[1;1R");
  std::thread typist = TypeDuringKeyRead("\x03");
  const int code = test_support::RunToHalt([] { console::ReadKey(); });
  typist.join();
  EXPECT_EQ(code, 255);
  EXPECT_EQ(Drawn(), "\x1b[0;37;40m^C\r\n\x1b[0m");
}

// Ctrl-C before the program has used the screen: the terminal, still in
// the shell's mode, has echoed "^C" itself, and the console writes its own
// over that one.
TEST_F(TerminalOutputTest, ABreakBeforeTheFirstUseIsWrittenOverTheTerminalsEcho) {
  termios cooked = Mode();
  cooked.c_lflag |= ECHO | ECHOCTL | ICANON | ISIG;
  ASSERT_EQ(tcsetattr(terminal_.Slave(), TCSANOW, &cooked), 0);
  terminal_.SetRows(25);
  StartIdle();
  dos_.RaiseBreak();
  std::string asked;
  std::thread terminal = AnswerTheQuery("\x1b[5;3R", &asked);  // the cursor after the echo
  // Noticed where the file layer notices it, after a transfer.
  const int code = test_support::RunToHalt([] { rt::PollBreak(); });
  terminal.join();
  EXPECT_EQ(code, 255);
  EXPECT_EQ(Drawn(), "\r\x1b[0;37;40m^C\r\n\x1b[0m");
  EXPECT_EQ(console::CurrentScreen().At(4, 0).character, '^');
}

TEST_F(TerminalOutputTest, TheTerminalModeIsChangedWhileRunningAndRestoredAtTheEnd) {
  termios before = Mode();
  before.c_lflag |= ECHO | ICANON | ISIG;
  ASSERT_EQ(tcsetattr(terminal_.Slave(), TCSANOW, &before), 0);
  terminal_.SetRows(25);
  Start("");
  const termios running = Mode();
  EXPECT_EQ(running.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_NE(running.c_lflag & ISIG, 0u);
  console::CloseConsole();
  const termios after = Mode();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(Drawn(), "\x1b[0m");
}

// After a stop the shell has had the terminal in its own mode; on SIGCONT
// the program's mode is set again, and colours and cursor are sent anew.
TEST_F(TerminalOutputTest, AContinueSetsTheProgramsModeAgain) {
  termios cooked = Mode();
  cooked.c_lflag |= ECHO | ICANON | ISIG;
  ASSERT_EQ(tcsetattr(terminal_.Slave(), TCSANOW, &cooked), 0);
  terminal_.SetRows(25);
  Start("\x1b[4;1R");
  Write("a");
  Drawn();
  ASSERT_EQ(tcsetattr(terminal_.Slave(), TCSANOW, &cooked), 0);  // as the shell leaves it
  ASSERT_EQ(raise(SIGCONT), 0);
  EXPECT_EQ(Mode().c_lflag & (ECHO | ICANON), 0u);
  Write("b");
  EXPECT_EQ(Drawn(), "\x1b[4;2H\x1b[0;37;40mb");
  console::CloseConsole();
  EXPECT_EQ(Mode().c_lflag, cooked.c_lflag);
}

}  // namespace
