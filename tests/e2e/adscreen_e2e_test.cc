// The built adscreen on a real terminal: a private tmux server with one
// 80 x 25 pane runs it, and the test reads back what the pane shows, glyph
// and colour of every cell, against the advertisement as the screen model
// paints it; then keys end it, and the test looks at what the shell got.
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "adscreen/adscreen.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/memory_output.h"
#include "gtest/gtest.h"
#include "rt/runtime.h"
#include "tests/common/run_to_halt.h"
#include "tests/dos/temp_tree.h"
#include "tests/e2e/painted_ad.h"
#include "tests/e2e/program_runner.h"
#include "tests/e2e/tmux_pane.h"
#include "tests/fake_dos/fake_dos.h"

namespace e2e {
namespace {

constexpr int kPollMilliseconds = 50;
constexpr int kAdvertisementRows = 22;
const std::string kPromptStart = std::string(34, ' ') + "Press Any Key";

// PC colour numbers to ANSI colour numbers.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// An advertisement of the test's own, in UTF-8: a frame exactly 80
// columns wide, colours, a blank row, a row that is wider than 80 columns
// and a stray backquote.
std::string OwnAdvertisement() {
  std::string top = "`1F\xE2\x95\x94";
  for (int i = 0; i < 78; ++i) top += "\xE2\x95\x90";
  top += "\xE2\x95\x97`07\n";
  return top +
         "`1F\xE2\x95\x91`4E  Harbour Light BBS  `1F\xE2\x95\x91`07 \xE2\x98\xBA two nodes\n"
         "\n"
         "`0B" +
         std::string(90, '~') +
         "`07\n"
         "`8CNew files`07 ` daily\n";
}

std::string Utf8Of(uint8_t character) {
  char glyph[console::kMaxGlyphUtf8];
  return std::string(glyph, console::EncodeCp437Utf8(character, glyph));
}

class AdscreenTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmux_ = FindProgram("tmux");
    if (tmux_.empty()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_FALSE(tree_.Root().empty());
  }

  /// The pane's command: adscreen with `redirection` in the temporary
  /// directory; then its exit status goes to the file "ended", what the
  /// shell can still read from the terminal within a moment to "left"
  /// (whole once it is there), and a pause keeps the pane on show.
  std::string AdscreenCommand(const std::string& redirection = "",
                              const std::string& before = "") const {
    const std::string script =
        before + Quoted(ADSCREEN_PATH) + redirection +
        "; echo \"exit $?\" > ended;"
        " read -r -s -t 0.3 -n 100 rest; printf \"[%s]\" \"$rest\" > left.new;"
        " mv left.new left;"
        " sleep 30";
    return "cd " + Quoted(tree_.Root()) +
           " && env -i TERM=xterm-256color LANG=C.UTF-8 PATH=" + kDefaultSearchPath +
           " bash --norc --noprofile -c " + Quoted(script);
  }

  /// Polls until `name` exists in the temporary directory; false after the
  /// time limit.
  bool WaitForFile(const std::string& name) const {
    struct stat status;
    for (int waited = 0; waited < kTimeLimitSeconds * 1000; waited += kPollMilliseconds) {
      if (stat(tree_.Path(name).c_str(), &status) == 0) return true;
      usleep(kPollMilliseconds * 1000);
    }
    return false;
  }

  bool Exists(const std::string& name) const {
    struct stat status;
    return stat(tree_.Path(name).c_str(), &status) == 0;
  }

  std::string tmux_;
  dos::TempTree tree_;
};

// Every cell of the pane against the model at the pane's width, painted
// from the top row of a fresh pane and from its bottom row: its glyph, and
// its colours as SGR codes; a cell tmux shows in its default colours is
// one the program left blank.
struct PaneCase {
  const char* name;
  uint8_t columns;
  bool fromTheBottom;
  bool ownFile = false;  // the test's own advertisement instead of the built-in one
};

class AdscreenPaneTest : public AdscreenTerminalTest,
                         public ::testing::WithParamInterface<PaneCase> {};

TEST_P(AdscreenPaneTest, EveryCellAsTheModelPaintsIt) {
  const PaneCase& c = GetParam();
  constexpr uint8_t kPaneRows = 25;
  const std::string file = c.ownFile ? OwnAdvertisement() : "";
  const console::Screen expected =
      PaintedInMemory(c.columns, c.fromTheBottom ? kPaneRows - 1 : 0, file);
  if (c.ownFile) {
    ASSERT_TRUE(tree_.WriteFile("AD.TXT", file));
  }
  TmuxPane pane(tmux_, tree_.Path("tmux.socket"));
  // Line ends bring the shell's cursor to the bottom row first.
  const std::string before = c.fromTheBottom ? "for i in $(seq 30); do echo; done; " : "";
  ASSERT_TRUE(
      pane.Start(AdscreenCommand(c.ownFile ? " AD.TXT" : "", before), c.columns, kPaneRows));
  // The prompt's row as far as the pane shows it on one row.
  const size_t promptShown = c.columns < kPromptStart.size() ? c.columns - 1 : kPromptStart.size();
  ASSERT_TRUE(pane.WaitForRowStart(kPromptStart.substr(0, promptShown))) << pane.Capture();

  const std::vector<std::vector<Cell>> rows = ParseColouredRows(pane.Capture(true));
  ASSERT_GE(rows.size(), size_t{kPaneRows});
  for (uint8_t row = 0; row < kPaneRows; ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row + 1);
    for (uint8_t column = 0; column < c.columns; ++column) {
      SCOPED_TRACE(testing::Message() << "column " << column + 1);
      const console::Cell& cell = expected.At(row, column);
      if (column >= rows[row].size()) {
        EXPECT_EQ(cell.character, ' ');
        continue;
      }
      const Cell& shown = rows[row][column];
      EXPECT_EQ(shown.glyph, Utf8Of(cell.character));
      if (shown.foreground == -1 && shown.background == -1) {
        EXPECT_EQ(cell.character, ' ');
        EXPECT_EQ(cell.attribute, 0x07);
        continue;
      }
      const int foreground = cell.attribute & 0x0F;
      EXPECT_EQ(shown.foreground, (foreground < 8 ? 30 : 90) + kAnsiOfPc[foreground & 7]);
      EXPECT_EQ(shown.background, 40 + kAnsiOfPc[(cell.attribute >> 4) & 7]);
      EXPECT_EQ(shown.blink, (cell.attribute & 0x80) != 0);
    }
  }
  ASSERT_TRUE(pane.SendKeys({"x"}));
  ASSERT_TRUE(WaitForFile("left")) << pane.Capture();
  EXPECT_EQ(tree_.ReadFile("ended"), "exit 0\n");
}

INSTANTIATE_TEST_SUITE_P(Widths, AdscreenPaneTest,
                         ::testing::Values(PaneCase{"Columns40FromTheTop", 40, false},
                                           PaneCase{"Columns40FromTheBottom", 40, true},
                                           PaneCase{"Columns60FromTheTop", 60, false},
                                           PaneCase{"Columns60FromTheBottom", 60, true},
                                           PaneCase{"Columns80FromTheTop", 80, false},
                                           PaneCase{"Columns80FromTheBottom", 80, true},
                                           PaneCase{"Columns132FromTheTop", 132, false},
                                           PaneCase{"Columns132FromTheBottom", 132, true},
                                           PaneCase{"OwnFile40FromTheTop", 40, false, true},
                                           PaneCase{"OwnFile40FromTheBottom", 40, true, true},
                                           PaneCase{"OwnFile60FromTheTop", 60, false, true},
                                           PaneCase{"OwnFile60FromTheBottom", 60, true, true},
                                           PaneCase{"OwnFile80FromTheTop", 80, false, true},
                                           PaneCase{"OwnFile80FromTheBottom", 80, true, true},
                                           PaneCase{"OwnFile132FromTheTop", 132, false, true},
                                           PaneCase{"OwnFile132FromTheBottom", 132, true, true}),
                         [](const ::testing::TestParamInfo<PaneCase>& info) {
                           return std::string(info.param.name);
                         });

// An ordinary key or one that sends a sequence ends the wait with 0, and
// none of its bytes is left for the shell.
class AdscreenKeyTest : public AdscreenTerminalTest,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(AdscreenKeyTest, EndsItWithZeroAndLeavesNothingForTheShell) {
  TmuxPane pane(tmux_, tree_.Path("tmux.socket"));
  ASSERT_TRUE(pane.Start(AdscreenCommand()));
  ASSERT_TRUE(pane.WaitForRowStart(kPromptStart)) << pane.Capture();
  ASSERT_TRUE(pane.SendKeys({GetParam()}));
  ASSERT_TRUE(WaitForFile("left")) << pane.Capture();
  EXPECT_EQ(tree_.ReadFile("ended"), "exit 0\n");
  EXPECT_EQ(tree_.ReadFile("left"), "[]");
}

// tmux's key names; a test's name is the key's without the dash.
INSTANTIATE_TEST_SUITE_P(Keys, AdscreenKeyTest,
                         ::testing::Values("q", "Enter", "Escape", "Up", "F5", "C-Left",
                                           "PageDown"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* c = info.param; *c != '\0'; ++c) {
                             if (*c != '-') name += *c;
                           }
                           return name;
                         });

TEST_F(AdscreenTerminalTest, CtrlCAtTheWaitShowsCaretCAndEndsWith255) {
  TmuxPane pane(tmux_, tree_.Path("tmux.socket"));
  ASSERT_TRUE(pane.Start(AdscreenCommand()));
  ASSERT_TRUE(pane.WaitForRowStart(kPromptStart)) << pane.Capture();
  ASSERT_TRUE(pane.SendKeys({"C-c"}));
  ASSERT_TRUE(WaitForFile("left")) << pane.Capture();
  EXPECT_EQ(tree_.ReadFile("ended"), "exit 255\n");
  const std::vector<std::string> shown = SplitRows(pane.Capture());
  ASSERT_GT(shown.size(), size_t{kAdvertisementRows});
  EXPECT_EQ(shown[kAdvertisementRows].substr(0, 2), "^C");
}

// The console is the terminal itself: standard output redirected takes
// none of the advertisement.
TEST_F(AdscreenTerminalTest, WithStandardOutputRedirectedTheScreenStillShowsIt) {
  TmuxPane pane(tmux_, tree_.Path("tmux.socket"));
  ASSERT_TRUE(pane.Start(AdscreenCommand(" > out.txt")));
  ASSERT_TRUE(pane.WaitForRowStart(kPromptStart)) << pane.Capture();
  ASSERT_TRUE(pane.SendKeys({"x"}));
  ASSERT_TRUE(WaitForFile("left")) << pane.Capture();
  EXPECT_EQ(tree_.ReadFile("ended"), "exit 0\n");
  EXPECT_EQ(tree_.ReadFile("out.txt"), "");
}

// The key comes from the terminal, whatever standard input is.
TEST_F(AdscreenTerminalTest, WithStandardInputFromDevNullItStillWaitsForAKey) {
  TmuxPane pane(tmux_, tree_.Path("tmux.socket"));
  ASSERT_TRUE(pane.Start(AdscreenCommand(" < /dev/null")));
  ASSERT_TRUE(pane.WaitForRowStart(kPromptStart)) << pane.Capture();
  for (int waited = 0; waited < 300; waited += kPollMilliseconds) {
    ASSERT_FALSE(Exists("ended")) << "ended without a key";
    usleep(kPollMilliseconds * 1000);
  }
  ASSERT_TRUE(pane.SendKeys({"x"}));
  ASSERT_TRUE(WaitForFile("left")) << pane.Capture();
  EXPECT_EQ(tree_.ReadFile("ended"), "exit 0\n");
}

TEST_F(AdscreenTerminalTest, TheTerminalIsPutBackAsItWas) {
  TmuxPane pane(tmux_, tree_.Path("tmux.socket"));
  const std::string script = Quoted(ADSCREEN_PATH) + "; stty -a > mode; : > ended; sleep 30";
  ASSERT_TRUE(pane.Start("cd " + Quoted(tree_.Root()) + " && env -i TERM=xterm-256color PATH=" +
                         kDefaultSearchPath + " bash --norc --noprofile -c " + Quoted(script)));
  ASSERT_TRUE(pane.WaitForRowStart(kPromptStart)) << pane.Capture();
  ASSERT_TRUE(pane.SendKeys({"x"}));
  ASSERT_TRUE(WaitForFile("ended")) << pane.Capture();
  // stty -a lists each setting as a word, "-" in front when it is off.
  std::set<std::string> settings;
  std::istringstream words(tree_.ReadFile("mode"));
  for (std::string word; words >> word;) settings.insert(word);
  for (const char* setting : {"icanon", "echo", "isig", "icrnl", "ixon", "iexten"}) {
    EXPECT_EQ(settings.count(setting), 1u) << setting;
  }
}

// Without a terminal (a scheduler's run, standard streams on /dev/null or
// pipes) the rows go to standard error as plain text and the key read
// returns at once; --version and --help answer on standard output; a word
// that is no option names the advertisement file, and one that cannot be
// read ends the run with its name and why, and 1.
TEST(AdscreenCommandLineTest, OptionsAnswerAndAFileThatCannotBeReadEndsWithOne) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;  // the start of standard output
    std::string error;   // all of standard error, unless it is the painting
    bool painted;        // the rows on standard error
  };
  const Case cases[] = {
      {{"--version"}, 0, std::string("adscreen ") + PROJECT_VERSION_TEXT + "\n", "", false},
      {{"--help"}, 0, "Usage: adscreen", "", false},
      {{"-h"}, 0, "Usage: adscreen", "", false},
      {{}, 0, "", "", true},
      {{"/X:whatever"}, 1, "", "adscreen: /X:whatever: file not found\n", false},
      {{"--colour"}, 1, "", "adscreen: unknown option (see adscreen --help)\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ProgramRun run;
    run.program = ADSCREEN_PATH;
    run.arguments = c.arguments;
    const RunResult result = RunProgram(run);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.standardOutput.substr(0, c.output.size()), c.output);
    if (c.output.empty()) {
      EXPECT_EQ(result.standardOutput, "");
    }
    EXPECT_EQ(result.standardError.find("Press Any Key") != std::string::npos, c.painted);
    if (!c.painted) {
      EXPECT_EQ(result.standardError, c.error);
    }
  }
}

}  // namespace
}  // namespace e2e
