// The built adscreen on ANSI art: the real art the ansilove project ships
// and the tests' own small files. Debian's ansilove, an independent
// renderer, draws adscreen's --ans export exactly as it draws the
// original; a tmux pane shows the art's cells, cut to a narrower pane and
// at the left of a wider one, its last rows above the prompt when it is
// taller; a pipe gives what the file gives; --check finds nothing in the
// shipped art; the SAUCE fields of the command line take printable code
// page 437 only.
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "adscreen/ad_file.h"
#include "adscreen/ans_art.h"
#include "console/cp437.h"
#include "gtest/gtest.h"
#include "rt/counted_string.h"
#include "rt/runtime.h"
#include "tests/common/art_files.h"
#include "tests/dos/temp_tree.h"
#include "tests/e2e/program_runner.h"
#include "tests/e2e/tmux_pane.h"
#include "tests/fake_dos/fake_dos.h"

namespace e2e {
namespace {

constexpr int kPollMilliseconds = 50;
constexpr int kPaneRows = 25;
const std::string kPromptStart = std::string(34, ' ') + "Press Any Key";
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

std::string ReadHostFile(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

// The five pieces of art the ansilove project ships, and the tests' own.
std::vector<test_support::ArtFile> AllArt() {
  const std::string data = std::string(SOURCE_DIR) + "/tests/data/ansilove/";
  std::vector<test_support::ArtFile> art;
  for (const char* name : {"burps/bs-alove.ans", "burps/bs-ansilove.ans", "cleaner/cl!-al02.ans",
                           "cleaner/cl!-al05.ans", "nail/n-silove.ans"}) {
    art.push_back({name, ReadHostFile(data + name), true, true});
    EXPECT_FALSE(art.back().bytes.empty()) << name;
  }
  for (const test_support::ArtFile& own : test_support::OwnArtFiles()) art.push_back(own);
  return art;
}

// A file name without its folder, for the temporary directory.
std::string BaseName(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

RunResult Adscreen(const std::vector<std::string>& arguments,
                   std::vector<std::string> environment = DefaultEnvironment()) {
  ProgramRun run;
  run.program = ADSCREEN_PATH;
  run.arguments = arguments;
  run.environment = environment;
  return RunProgram(run);
}

uint32_t BigEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// ansilove draws adscreen's export of each piece of art as it draws the
// original: the two PNG files hold the same bytes, so the same pixels
// (libgd writes a picture drawn alike byte for byte). With -S it takes
// width, iCE colours, letter spacing and font from the SAUCE record,
// which the export keeps; without it, art 80 columns wide.
TEST(AdscreenArtAnsiloveTest, TheExportDrawsAsTheOriginalPixelForPixel) {
  const std::string ansilove = FindProgram("ansilove");
  if (ansilove.empty()) GTEST_SKIP() << "ansilove is not installed";
  dos::TempTree tree;
  int compared = 0;
  for (const test_support::ArtFile& art : AllArt()) {
    if (!art.ansiloveReadsIt) continue;
    SCOPED_TRACE(art.name);
    const std::string original = BaseName(art.name);
    ASSERT_TRUE(tree.WriteFile(original, art.bytes));
    const RunResult exported = Adscreen({"--ans", tree.Path(original)});
    ASSERT_EQ(exported.exitCode, 0) << exported.standardError;
    ASSERT_TRUE(tree.WriteFile("export.ans", exported.standardOutput));
    std::vector<std::vector<std::string>> optionSets = {{"-S"}};
    if (art.plainToo) optionSets.push_back({});
    for (const std::vector<std::string>& options : optionSets) {
      SCOPED_TRACE(options.empty() ? "plain" : "-S");
      std::string pictures[2];
      const std::string inputs[2] = {original, "export.ans"};
      for (int i = 0; i < 2; ++i) {
        ProgramRun render;
        render.program = ansilove;
        render.arguments = options;
        render.arguments.insert(render.arguments.end(),
                                {"-o", tree.Path("picture.png"), tree.Path(inputs[i])});
        const RunResult rendered = RunProgram(render);
        ASSERT_EQ(rendered.exitCode, 0) << rendered.standardError;
        pictures[i] = tree.ReadFile("picture.png");
        ASSERT_GT(pictures[i].size(), 24u);
        ASSERT_EQ(pictures[i].substr(1, 3), "PNG");
      }
      EXPECT_EQ(BigEndian(pictures[1], 16), BigEndian(pictures[0], 16)) << "width";
      EXPECT_EQ(BigEndian(pictures[1], 20), BigEndian(pictures[0], 20)) << "height";
      EXPECT_TRUE(pictures[0] == pictures[1]) << "the two pictures differ";
      ++compared;
    }
  }
  EXPECT_GE(compared, 30);
}

// The art's cells as adscreen reads them, read in this process from the
// same bytes over the fake DOS.
struct ReadArtResult {
  std::unique_ptr<adscreen::ArtCanvas> canvas = std::make_unique<adscreen::ArtCanvas>();
  adscreen::SauceInfo sauce;
};

ReadArtResult ReadArtInMemory(const std::string& bytes) {
  ReadArtResult result;
  dos::FakeDos dos;
  rt::StartRunTime(dos, 1024);
  dos.AddFile("ART.ANS", bytes);
  adscreen::AdFile file;
  adscreen::AdFileFault fault;
  EXPECT_TRUE(adscreen::OpenAdFile(rt::MakeCounted("ART.ANS"), file, &fault));
  EXPECT_EQ(file.kind, adscreen::AdKind::kArt);
  EXPECT_EQ(adscreen::ReadArt(file, *result.canvas, &result.sauce, nullptr),
            adscreen::ArtRead::kDone);
  adscreen::CloseAdFile(file);
  return result;
}

std::string Utf8Of(uint8_t character) {
  char glyph[console::kMaxGlyphUtf8];
  return std::string(glyph, console::EncodeCp437Utf8(character, glyph));
}

struct PaneCase {
  const char* name;
  int columns;
  bool allArt;  // every file; otherwise the shipped art and the wide and narrow ones
};

class AdscreenArtPaneTest : public ::testing::TestWithParam<PaneCase> {
 protected:
  void SetUp() override {
    tmux_ = FindProgram("tmux");
    if (tmux_.empty()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_FALSE(tree_.Root().empty());
  }

  std::string Command(const std::string& file) const {
    const std::string script = Quoted(ADSCREEN_PATH) + " " + Quoted(file) +
                               "; echo \"exit $?\" > ended.new; mv ended.new ended; sleep 30";
    return "cd " + Quoted(tree_.Root()) + " && env -i TERM=xterm-256color LANG=C.UTF-8 PATH=" +
           kDefaultSearchPath + " bash --norc --noprofile -c " + Quoted(script);
  }

  bool WaitForFile(const std::string& name) const {
    struct stat status;
    for (int waited = 0; waited < kTimeLimitSeconds * 1000; waited += kPollMilliseconds) {
      if (stat(tree_.Path(name).c_str(), &status) == 0) return true;
      usleep(kPollMilliseconds * 1000);
    }
    return false;
  }

  std::string tmux_;
  dos::TempTree tree_;
};

// From the top of a fresh pane: pane row r shows canvas row r, or, for
// art taller than the rows above the prompt and the row its line end goes
// to, its last rows, as if it had scrolled there; each
// cut at the pane's width, at the left of a wider pane; then the prompt.
TEST_P(AdscreenArtPaneTest, ThePaneShowsTheArtsCellsCutAndPlaced) {
  const PaneCase& c = GetParam();
  int panes = 0;
  for (const test_support::ArtFile& art : AllArt()) {
    const std::string name = BaseName(art.name);
    if (!c.allArt && art.name == name && name != "width-132.ans" && name != "width-40.ans")
      continue;
    SCOPED_TRACE(art.name);
    const ReadArtResult read = ReadArtInMemory(art.bytes);
    const adscreen::ArtCanvas& canvas = *read.canvas;
    ASSERT_TRUE(tree_.WriteFile("art.ans", art.bytes));
    unlink(tree_.Path("ended").c_str());
    // A server of its own for each file: one that is going is never asked.
    TmuxPane pane(tmux_, tree_.Path("tmux-" + std::to_string(++panes) + ".socket"));
    ASSERT_TRUE(pane.Start(Command("art.ans"), c.columns, kPaneRows));
    const size_t promptShown =
        c.columns < static_cast<int>(kPromptStart.size()) ? c.columns - 1 : kPromptStart.size();
    ASSERT_TRUE(pane.WaitForRowStart(kPromptStart.substr(0, promptShown))) << pane.Capture();
    const std::vector<std::vector<Cell>> rows = ParseColouredRows(pane.Capture(true));
    ASSERT_GE(rows.size(), size_t{kPaneRows});
    // The prompt (47 columns) wraps on a narrower pane; its line end takes a row more.
    const int promptRows = static_cast<int>(kPromptStart.size()) / c.columns + 2;
    const int above = kPaneRows - promptRows;
    const int first = canvas.rows > above ? canvas.rows - above : 0;
    const int shownRows = canvas.rows - first;
    const int shownColumns = canvas.width < c.columns ? canvas.width : c.columns;
    int mismatches = 0;
    for (int row = 0; row < shownRows && mismatches < 5; ++row) {
      for (int column = 0; column < shownColumns && mismatches < 5; ++column) {
        SCOPED_TRACE(testing::Message() << "row " << row + 1 << ", column " << column + 1);
        const console::Cell& cell = canvas.At(static_cast<uint16_t>(first + row),
                                              static_cast<uint16_t>(column));
        const bool blank = cell.character == ' ' && cell.attribute == 0x07;
        if (column >= static_cast<int>(rows[row].size())) {
          mismatches += !blank;
          EXPECT_TRUE(blank);
          continue;
        }
        const Cell& shown = rows[row][column];
        const int foreground = cell.attribute & 0x0F;
        const int colour = kAnsiOfPc[(cell.attribute >> 4) & 7];
        const bool bit7 = (cell.attribute & 0x80) != 0;
        const bool defaults = shown.foreground == -1 && shown.background == -1;
        const bool same =
            shown.glyph == Utf8Of(cell.character) &&
            (defaults ? blank
                      : shown.foreground == (foreground < 8 ? 30 : 90) + kAnsiOfPc[foreground & 7] &&
                            shown.background == (canvas.ice && bit7 ? 100 : 40) + colour &&
                            shown.blink == (!canvas.ice && bit7));
        EXPECT_TRUE(same) << "shown '" << shown.glyph << "' " << shown.foreground << "/"
                          << shown.background << (shown.blink ? " blinking" : "")
                          << ", the art's 0x" << std::hex << int{cell.character} << " in 0x"
                          << int{cell.attribute};
        mismatches += !same;
      }
    }
    // The prompt follows the art's last row.
    ASSERT_GT(rows.size(), static_cast<size_t>(shownRows));
    std::string promptRow;
    for (const Cell& cell : rows[shownRows]) promptRow += cell.glyph;
    EXPECT_EQ(promptRow.compare(0, promptShown, kPromptStart, 0, promptShown), 0) << promptRow;
    ASSERT_TRUE(pane.SendKeys({"x"}));
    ASSERT_TRUE(WaitForFile("ended")) << pane.Capture();
    EXPECT_EQ(tree_.ReadFile("ended"), "exit 0\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, AdscreenArtPaneTest,
                         ::testing::Values(PaneCase{"Columns80", 80, true},
                                           PaneCase{"Columns40", 40, false},
                                           PaneCase{"Columns132", 132, false}),
                         [](const ::testing::TestParamInfo<PaneCase>& info) {
                           return std::string(info.param.name);
                         });

// A pipe is read once, into memory: what comes through <(...) or
// /dev/stdin is painted and exported as the file is; more than 1 MiB is
// refused.
TEST(AdscreenArtPipeTest, APipeGivesWhatTheFileGivesAndTooMuchIsRefused) {
  dos::TempTree tree;
  const std::vector<test_support::ArtFile> art = AllArt();
  ASSERT_TRUE(tree.WriteFile("art.ans", art[1].bytes));
  ASSERT_TRUE(tree.WriteFile("ad.txt", "`1FHarbour Light`07\r\nrow two\r\n"));
  for (const char* file : {"art.ans", "ad.txt"}) {
    SCOPED_TRACE(file);
    const RunResult direct = Adscreen({"--ans", tree.Path(file)});
    ASSERT_EQ(direct.exitCode, 0) << direct.standardError;
    // Painted without a terminal: the rows as text on standard error.
    const RunResult painted = Adscreen({tree.Path(file)});
    ASSERT_EQ(painted.exitCode, 0);
    ProgramRun paintedFromPipe;
    paintedFromPipe.program = "/bin/bash";
    paintedFromPipe.arguments = {
        "-c", Quoted(ADSCREEN_PATH) + " <(cat " + Quoted(tree.Path(file)) + ")"};
    const RunResult fromPipe = RunProgram(paintedFromPipe);
    EXPECT_EQ(fromPipe.exitCode, 0);
    EXPECT_GT(painted.standardError.size(), 20u);
    EXPECT_TRUE(fromPipe.standardError == painted.standardError) << fromPipe.standardError;
    ProgramRun piped;
    piped.program = "/bin/bash";
    for (const std::string& form :
         {std::string(Quoted(ADSCREEN_PATH) + " --ans <(cat " + Quoted(tree.Path(file)) + ")"),
          std::string("cat " + Quoted(tree.Path(file)) + " | " + Quoted(ADSCREEN_PATH) +
                      " --ans /dev/stdin")}) {
      SCOPED_TRACE(form);
      piped.arguments = {"-c", form};
      const RunResult result = RunProgram(piped);
      EXPECT_EQ(result.exitCode, 0) << result.standardError;
      EXPECT_TRUE(result.standardOutput == direct.standardOutput);
    }
  }
  ProgramRun flood;
  flood.program = "/bin/bash";
  flood.arguments = {"-c", "head -c 1100000 /dev/zero | " + Quoted(ADSCREEN_PATH) +
                               " --ans /dev/stdin"};
  const RunResult refused = RunProgram(flood);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.standardOutput, "");
  EXPECT_EQ(refused.standardError,
            "adscreen: /dev/stdin: more than 1048576 bytes come through the pipe: too many to "
            "show\n");
}

// The shipped art holds nothing a viewer would stumble on: --check says
// nothing and ends with 0 for each file.
TEST(AdscreenArtCheckTest, TheShippedArtPassesWithoutAReport) {
  for (const test_support::ArtFile& art : AllArt()) {
    if (art.name == BaseName(art.name)) continue;  // the tests' own
    SCOPED_TRACE(art.name);
    const RunResult checked =
        Adscreen({"--check", std::string(SOURCE_DIR) + "/tests/data/ansilove/" + art.name});
    EXPECT_EQ(checked.exitCode, 0);
    EXPECT_EQ(checked.standardOutput, "");
    EXPECT_EQ(checked.standardError, "");
  }
}

// --title, --author and --group take printable code page 437 only (from
// UTF-8 in a UTF-8 locale): a control byte, a character the code page
// lacks or a value longer than the field is refused, naming the field.
TEST(AdscreenArtSauceFieldTest, AFieldThatIsNotPrintableCodePage437IsRefused) {
  struct Case {
    const char* name;
    std::string argument;
    std::string locale;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {"an escape in the author", "--author=\x1b]0;PWN\a", "LANG=C.UTF-8", 1,
       "adscreen: --author= holds a control character\n"},
      {"a title of 36 characters", "--title=" + std::string(36, 'T'), "LANG=C.UTF-8", 1,
       "adscreen: --title= is longer than the 35 characters of its field\n"},
      {"a title of 35 characters", "--title=" + std::string(35, 'T'), "LANG=C.UTF-8", 0, ""},
      {"a group of 21 characters", "--group=" + std::string(21, 'g'), "LANG=C", 1,
       "adscreen: --group= is longer than the 20 characters of its field\n"},
      {"a character code page 437 lacks", "--author=\xE2\x82\xAC" "uro", "LANG=C.UTF-8", 1,
       "adscreen: --author= holds U+20AC, which code page 437 lacks\n"},
      {"a character code page 437 has", "--author=caf\xC3\xA9", "LANG=C.UTF-8", 0, ""},
      {"a code page 437 glyph that is a control byte", "--title=\xE2\x98\xBA", "LANG=C.UTF-8", 1,
       "adscreen: --title= holds a control character\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> environment = DefaultEnvironment();
    environment.push_back(c.locale);
    const RunResult result = Adscreen({"--ans", c.argument}, environment);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.standardError, c.message);
    if (c.exitCode != 0) {
      EXPECT_EQ(result.standardOutput, "");
    }
  }
}

}  // namespace
}  // namespace e2e
