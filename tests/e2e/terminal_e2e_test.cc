// The built arwalk on a real terminal: a private tmux server with one
// 80 x 25 pane runs the program as the pane's command, and the test reads
// back what the pane shows (capture-pane), with and without its colours.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tests/dos/temp_tree.h"
#include "tests/e2e/program_runner.h"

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

std::vector<std::string> SplitRows(const std::string& text) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    rows.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

std::string Repeated(const std::string& glyph, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += glyph;
  return text;
}

/// Counts the characters of UTF-8 text (each glyph one screen column).
size_t Columns(const std::string& text) {
  size_t columns = 0;
  for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
  return columns;
}

/// One screen cell as capture-pane -e gives it back.
struct Cell {
  std::string glyph;
  int foreground = -1;  // SGR code 30-37 or 90-97; -1 default
  int background = -1;  // SGR code 40-47; -1 default
};

struct Colours {
  int foreground = -1;
  int background = -1;
};

// Applies the parameters of one SGR sequence ("97", "0;40", "38;5;12").
void ApplySgr(const std::string& parameters, Colours& colours) {
  std::vector<int> codes;
  size_t start = 0;
  while (start <= parameters.size()) {
    size_t end = parameters.find(';', start);
    if (end == std::string::npos) end = parameters.size();
    std::string code = parameters.substr(start, end - start);
    codes.push_back(code.empty() ? 0 : std::stoi(code));
    start = end + 1;
  }
  for (size_t i = 0; i < codes.size(); ++i) {
    int code = codes[i];
    if (code == 0) colours = Colours();
    if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) colours.foreground = code;
    if (code == 39) colours.foreground = -1;
    if (code >= 40 && code <= 47) colours.background = code;
    if (code == 49) colours.background = -1;
    if (code == 38 || code == 48) {
      // A 256-colour or RGB colour, which the console never sends: kept as
      // 0 so that no check takes it for one of ours; its arguments skipped.
      (code == 38 ? colours.foreground : colours.background) = 0;
      i += (i + 1 < codes.size() && codes[i + 1] == 2) ? 4 : 2;
    }
  }
}

/// The rows of capture-pane -p -e as cells with their colours; the
/// colours carry on from row to row as tmux writes them.
std::vector<std::vector<Cell>> ParseColouredRows(const std::string& text) {
  std::vector<std::vector<Cell>> rows(1);
  Colours colours;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), colours);
      i = end + 1;
    } else {
      size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back({text.substr(i, length), colours.foreground, colours.background});
      i += length;
    }
  }
  return rows;
}

/// A private tmux server with one 80 x 25 pane, its socket at `socket`
/// (inside the test's temporary directory, so nothing is left behind);
/// the server is killed when the object goes.
class TmuxPane {
 public:
  TmuxPane(const std::string& tmux, const std::string& socket) : tmux_(tmux), socket_(socket) {}
  ~TmuxPane() {
    if (!started_) return;
    RunResult killed = Tmux({"kill-server"});
    // Should kill-server not get through, the server goes all the same.
    if ((killed.exitCode != 0 || killed.timedOut) && serverPid_ > 0) kill(serverPid_, SIGKILL);
  }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  /// Starts the server with `shellCommand` as the pane's command.
  bool Start(const std::string& shellCommand) {
    started_ = true;
    if (Tmux({"new-session", "-d", "-x", "80", "-y", "25", shellCommand}).exitCode != 0) {
      return false;
    }
    serverPid_ = atoi(Tmux({"display-message", "-p", "#{pid}"}).standardOutput.c_str());
    return serverPid_ > 0;
  }

  /// The pane's rows; with `colours`, with the SGR sequences of its cells.
  std::string Capture(bool colours = false) {
    std::vector<std::string> arguments = {"capture-pane", "-p", "-N"};
    if (colours) arguments.push_back("-e");
    return Tmux(arguments).standardOutput;
  }

  /// Polls the pane until a row reads `row`; false after the time limit.
  bool WaitForRow(const std::string& row) {
    for (int waited = 0; waited < kTimeLimitSeconds * 1000; waited += kPollMilliseconds) {
      for (const std::string& shown : SplitRows(Capture())) {
        if (shown == row) return true;
      }
      usleep(kPollMilliseconds * 1000);
    }
    return false;
  }

 private:
  RunResult Tmux(std::vector<std::string> arguments) {
    ProgramRun run;
    run.program = tmux_;
    run.arguments = {"-S", socket_, "-f", "/dev/null"};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.environment.push_back("LANG=C.UTF-8");
    return RunProgram(run);
  }

  std::string tmux_;
  std::string socket_;
  bool started_ = false;
  pid_t serverPid_ = -1;
};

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
           " && env -i TERM=xterm-256color PATH=" + kDefaultSearchPath + " " + Quoted(ARWALK_PATH) +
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

}  // namespace
}  // namespace e2e
