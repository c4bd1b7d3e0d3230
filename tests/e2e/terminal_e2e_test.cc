// The built arwalk on a real terminal: a private tmux server with one
// 80 x 25 pane runs the program as the pane's command, and the test reads
// back what the pane shows (capture-pane), with and without its colours.
// A command typed ahead while arwalk runs must reach the shell.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tests/dos/temp_tree.h"
#include "tests/e2e/program_runner.h"
#include "tests/e2e/tmux_pane.h"

namespace e2e {
namespace {

constexpr int kPollMilliseconds = 50;
constexpr char kLastUsageRow[] = "    /X:<file> Exclude the directories listed in <file>";

// SGR colours as the console sends them: PC colour 15 is bright white on
// black, 9 light blue, 14 yellow.
constexpr int kBrightWhite = 97;
constexpr int kLightBlue = 94;
constexpr int kYellow = 93;
constexpr int kBlackBackground = 40;

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

std::string Repeated(const std::string& glyph, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += glyph;
  return text;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmux_ = FindProgram("tmux");
    if (tmux_.empty()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_FALSE(tree_.Root().empty());
  }

  /// The pane's command: arwalk with no arguments in the temporary
  /// directory; once it has ended, the file "ended" is made, and a pause
  /// keeps the pane (and no prompt) on show.
  std::string ArwalkCommand(const std::string& redirection = "") const {
    return "cd " + Quoted(tree_.Root()) +
           " && env -i TERM=xterm-256color LANG=C.UTF-8 PATH=" + kDefaultSearchPath + " " + Quoted(ARWALK_PATH) +
           redirection + "; : > ended; sleep 30";
  }

  /// Polls until arwalk in the pane has ended; false after the time limit.
  bool WaitUntilEnded() const {
    struct stat status;
    for (int waited = 0; waited < kTimeLimitSeconds * 1000; waited += kPollMilliseconds) {
      if (stat(tree_.Path("ended").c_str(), &status) == 0) return true;
      usleep(kPollMilliseconds * 1000);
    }
    return false;
  }

  std::string tmux_;
  dos::TempTree tree_;
};

/// The screen rows of the banner and the usage text, from the top.
std::vector<std::string> ExpectedRows() {
  return {
      "┌" + Repeated("─", 77) + "┐ ",
      "│" + std::string(32, ' ') + "AREAWALK v1.00" + std::string(31, ' ') + "│█",
      "",  // the notice row, whose text is the program's own: checked by its frame
      "└" + Repeated("─", 77) + "┘█",
      " " + Repeated("▀", 79),
      "",
      "■ Syntax  - ARWALK.EXE <output file> [options]",
      "",
      "    /A        Append to file instead of overwriting",
      "    /O:<file> Include <file> at the beginning of the list",
      "    /I:<file> Include the directories listed in <file>",
      kLastUsageRow,
  };
}

TEST_F(TerminalTest, BannerAndUsageOnScreen) {
  TmuxPane pane(tmux_, tree_.Path("tmux.socket"));
  ASSERT_TRUE(pane.Start(ArwalkCommand()));
  ASSERT_TRUE(WaitUntilEnded()) << pane.Capture();
  ASSERT_TRUE(pane.WaitForRow(kLastUsageRow)) << pane.Capture();

  std::vector<std::string> shown = SplitRows(pane.Capture());
  std::vector<std::string> expected = ExpectedRows();
  ASSERT_GE(shown.size(), expected.size());
  for (size_t row = 0; row < expected.size(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row + 1));
    if (row == 2) {
      EXPECT_THAT(shown[row], testing::StartsWith("│ "));
      EXPECT_THAT(shown[row], testing::EndsWith("│█"));
      EXPECT_EQ(Columns(shown[row]), 80u);
    } else {
      EXPECT_EQ(shown[row], expected[row]);
    }
  }
  for (size_t row = expected.size(); row < shown.size(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row + 1));
    EXPECT_EQ(shown[row], "");
  }
}

TEST_F(TerminalTest, BannerAndUsageColours) {
  TmuxPane pane(tmux_, tree_.Path("tmux.socket"));
  ASSERT_TRUE(pane.Start(ArwalkCommand()));
  ASSERT_TRUE(WaitUntilEnded()) << pane.Capture();
  ASSERT_TRUE(pane.WaitForRow(kLastUsageRow)) << pane.Capture();

  std::vector<std::vector<Cell>> rows = ParseColouredRows(pane.Capture(true));
  ASSERT_GE(rows.size(), 12u);
  for (size_t row = 0; row < 5; ++row) {
    SCOPED_TRACE("banner row " + std::to_string(row + 1));
    ASSERT_EQ(rows[row].size(), 80u);
    for (size_t column = 0; column < 80; ++column) {
      SCOPED_TRACE("column " + std::to_string(column + 1));
      EXPECT_EQ(rows[row][column].foreground, kBrightWhite);
      EXPECT_EQ(rows[row][column].background, kBlackBackground);
    }
  }
  const std::vector<Cell>& syntax = rows[6];
  ASSERT_GT(syntax.size(), 2u);
  EXPECT_EQ(syntax[0].glyph, "■");
  EXPECT_EQ(syntax[0].foreground, kLightBlue);
  for (size_t row : {6u, 8u, 9u, 10u, 11u}) {
    for (size_t column = row == 6 ? 1 : 0; column < rows[row].size(); ++column) {
      SCOPED_TRACE("usage row " + std::to_string(row + 1) + " column " +
                   std::to_string(column + 1));
      EXPECT_EQ(rows[row][column].foreground, kYellow);
    }
  }
}

// The console is the terminal itself, as the PC screen was: redirecting
// the program's streams takes none of its text.
TEST_F(TerminalTest, RedirectedStreamsDoNotTakeTheScreen) {
  TmuxPane pane(tmux_, tree_.Path("tmux.socket"));
  ASSERT_TRUE(pane.Start(ArwalkCommand(" > out.txt 2> err.txt")));
  ASSERT_TRUE(WaitUntilEnded()) << pane.Capture();
  ASSERT_TRUE(pane.WaitForRow(kLastUsageRow)) << pane.Capture();

  std::vector<std::string> shown = SplitRows(pane.Capture());
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[1], ExpectedRows()[1]);
  EXPECT_EQ(tree_.ReadFile("out.txt"), "");
  EXPECT_EQ(tree_.ReadFile("err.txt"), "");
}

// A job started in the background must not take the terminal from the
// shell (the terminal would stop it): it writes its text plainly and ends.
TEST_F(TerminalTest, BackgroundJobWritesPlainTextAndEnds) {
  TmuxPane pane(tmux_, tree_.Path("tmux.socket"));
  // Job control (set -m) puts the job in a process group of its own, as
  // an interactive shell does; the paths hold no quotes.
  std::string command = "cd \"" + tree_.Root() + "\" && set -m; env -i PATH=" + kDefaultSearchPath +
                        " \"" + ARWALK_PATH + "\" & wait $!; echo status $? > ended; sleep 30";
  ASSERT_TRUE(pane.Start("bash --norc -c " + Quoted(command)));
  ASSERT_TRUE(WaitUntilEnded()) << pane.Capture();
  EXPECT_EQ(tree_.ReadFile("ended"), "status 0\n");
  EXPECT_TRUE(pane.WaitForRow(kLastUsageRow)) << pane.Capture();
}

// A command typed while arwalk runs waits in the terminal for the shell:
// the console neither flushes nor reads what it does not need. Typed at
// once behind the command that starts arwalk, as a user would: for the
// usage screen, and for a run that finds no board and says so.
TEST_F(TerminalTest, ACommandTypedAheadReachesTheShell) {
  const std::string runs[] = {Quoted(ARWALK_PATH) + " > /dev/null",
                              Quoted(ARWALK_PATH) + " LIST.TXT > /dev/null 2>&1"};
  int run = 0;
  for (const std::string& command : runs) {
    SCOPED_TRACE(command);
    const std::string marker = "typed" + std::to_string(++run);
    TmuxPane pane(tmux_, tree_.Path("tmux" + std::to_string(run) + ".socket"));
    ASSERT_TRUE(pane.Start("cd " + Quoted(tree_.Root()) + " && env -i TERM=xterm-256color LANG=C.UTF-8 PATH=" +
                           kDefaultSearchPath + " PS1='$ ' bash --norc --noprofile -i"));
    ASSERT_TRUE(pane.WaitForRowStart("$ ")) << pane.Capture();
    ASSERT_TRUE(pane.SendKeys({command, "Enter", "touch " + marker, "Enter"}, false));
    struct stat status;
    bool typed = false;
    for (int waited = 0; waited < kTimeLimitSeconds * 1000 && !typed; waited += kPollMilliseconds) {
      typed = stat(tree_.Path(marker).c_str(), &status) == 0;
      if (!typed) usleep(kPollMilliseconds * 1000);
    }
    EXPECT_TRUE(typed) << pane.Capture();
  }
}

}  // namespace
}  // namespace e2e
