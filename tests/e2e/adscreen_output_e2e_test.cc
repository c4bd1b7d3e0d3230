// The built adscreen's other outputs: the glyphs in the locale's encoding
// (or as --cp437 and --utf8 force), text alone for a terminal without
// colour, and the .ANS file as ansilove renders it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "adscreen/adscreen.h"
#include "adscreen/command_line.h"
#include "console/console.h"
#include "console/memory_output.h"
#include "gtest/gtest.h"
#include "rt/runtime.h"
#include "tests/common/pseudo_terminal.h"
#include "tests/common/run_to_halt.h"
#include "tests/dos/temp_tree.h"
#include "tests/e2e/program_runner.h"
#include "tests/fake_dos/fake_dos.h"

namespace e2e {
namespace {

struct TerminalRun {
  int exitCode = -1;
  std::string drawn;  // every byte the program sent to its terminal
};

// adscreen with `arguments` and `environment` as the job of a terminal of
// its own, with a key typed ahead, so that the wait ends at once and the
// terminal is not asked where its cursor is.
TerminalRun RunOnTerminal(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment) {
  TerminalRun run;
  int master = -1;
  std::string slaveName;
  if (!test_support::OpenPseudoTerminal(&master, &slaveName)) return run;
  std::vector<std::string> words = {ADSCREEN_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment;
  variables.push_back("PATH=/usr/bin:/bin");
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  // The test holds the slave side open for the whole run, so that the key
  // typed ahead waits there whatever the order of the two processes.
  const int hold = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  if (hold < 0 || write(master, "x", 1) != 1) return run;
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);  // the controlling terminal
    if (slave < 0) _exit(120);
    for (int descriptor = 0; descriptor < 3; ++descriptor) dup2(slave, descriptor);
    execve(ADSCREEN_PATH, argv.data(), envp.data());
    _exit(127);
  }
  bool ended = false;
  for (int waited = 0; waited < kTimeLimitSeconds * 1000;) {
    pollfd ready = {master, POLLIN, 0};
    if (poll(&ready, 1, ended ? 0 : 50) > 0) {
      char chunk[4096];
      const ssize_t got = read(master, chunk, sizeof chunk);
      if (got > 0) run.drawn.append(chunk, static_cast<size_t>(got));
      continue;
    }
    if (ended) break;  // all that was drawn has been read
    waited += 50;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      ended = true;
    }
  }
  if (!ended) kill(child, SIGKILL), waitpid(child, nullptr, 0);
  close(hold);
  close(master);
  return run;
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The glyphs as UTF-8 in a UTF-8 locale, as code page 437 otherwise, as
// the options force either; TERM=dumb and NO_COLOR get no escape byte at
// all.
TEST(AdscreenGlyphsTest, TheLocaleOrAnOptionChoosesTheBytesAndDumbGetsNoEscape) {
  const std::string fullBlock437 = "\xDB";
  const std::string fullBlockUtf8 = "\xE2\x96\x88";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    bool utf8;
    bool escapes;
  };
  const Case cases[] = {
      {"the C locale", {}, {"TERM=xterm", "LANG=C"}, false, true},
      {"no locale at all", {}, {"TERM=xterm"}, false, true},
      {"a UTF-8 locale", {}, {"TERM=xterm", "LC_ALL=en_US.utf8", "LANG=C"}, true, true},
      {"--cp437 in a UTF-8 locale", {"--cp437"}, {"TERM=xterm", "LANG=C.UTF-8"}, false, true},
      {"--utf8 in the C locale", {"--utf8"}, {"TERM=xterm", "LANG=C"}, true, true},
      {"TERM=dumb", {}, {"TERM=dumb", "LANG=C.UTF-8"}, true, false},
      // NO_COLOR refuses colours as no-color.org has it: set and not empty.
      {"NO_COLOR", {}, {"TERM=xterm", "LANG=C.UTF-8", "NO_COLOR=1"}, true, false},
      {"NO_COLOR empty", {}, {"TERM=xterm", "LANG=C.UTF-8", "NO_COLOR="}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalRun run = RunOnTerminal(c.arguments, c.environment);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Holds(run.drawn, "Press Any Key"));
    EXPECT_EQ(Holds(run.drawn, fullBlockUtf8), c.utf8);
    EXPECT_EQ(Holds(run.drawn, fullBlock437), !c.utf8);
    EXPECT_EQ(Holds(run.drawn, "\x1b"), c.escapes);
  }
}

// The .ANS file with its cells painted by the model, written by the test
// as plainly as can be: every cell with its full SGR, no line ends (the
// viewer wraps at 80), up to the last row that shows something.
std::string PlainAnsOfTheModel() {
  dos::FakeDos dos;
  rt::StartRunTime(dos, 1024);
  adscreen::RunSettings settings;
  settings.mode = adscreen::RunMode::kAns;
  EXPECT_EQ(test_support::RunToHalt([&] { adscreen::RunAdscreen(settings); }), 0);
  const console::Screen& screen = console::CurrentScreen();
  constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int lastRow = -1;
  for (int row = 0; row < screen.rows; ++row) {
    for (int column = 0; column < 80; ++column) {
      const console::Cell& cell = screen.At(row, column);
      if (cell.character != ' ' || cell.attribute != 0x07) lastRow = row;
    }
  }
  std::string ans;
  for (int row = 0; row <= lastRow; ++row) {
    for (int column = 0; column < 80; ++column) {
      const console::Cell& cell = screen.At(row, column);
      ans += "\x1b[0";
      if (cell.attribute & 0x08) ans += ";1";
      if (cell.attribute & 0x80) ans += ";5";
      ans += ";" + std::to_string(30 + kAnsiOfPc[cell.attribute & 7]);
      ans += ";" + std::to_string(40 + kAnsiOfPc[(cell.attribute >> 4) & 7]) + "m";
      ans += static_cast<char>(cell.character);
    }
  }
  return ans + "\x1b[0m";
}

uint32_t BigEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// ansilove takes the file and renders, with its 8-pixel letters, a picture
// 640 pixels wide and 16 a row high, the same picture as the model's
// cells written out plainly.
TEST(AdscreenAnsTest, AnsiloveRendersTheModelsPicture) {
  const std::string ansilove = FindProgram("ansilove");
  if (ansilove.empty()) GTEST_SKIP() << "ansilove is not installed";
  dos::TempTree tree;
  ProgramRun write;
  write.program = ADSCREEN_PATH;
  write.arguments = {"--ans", "--title=Damson Alley BBS", "--author=Sysop"};
  const RunResult written = RunProgram(write);
  ASSERT_EQ(written.exitCode, 0) << written.standardError;
  tree.WriteFile("AD.ANS", written.standardOutput);
  tree.WriteFile("PLAIN.ANS", PlainAnsOfTheModel());
  for (const char* name : {"AD", "PLAIN"}) {
    ProgramRun render;
    render.program = ansilove;
    render.arguments = {"-o", tree.Path(std::string(name) + ".png"),
                        tree.Path(std::string(name) + ".ANS")};
    const RunResult rendered = RunProgram(render);
    ASSERT_EQ(rendered.exitCode, 0) << name << ": " << rendered.standardError;
  }
  const std::string picture = tree.ReadFile("AD.png");
  ASSERT_GT(picture.size(), 24u);
  ASSERT_EQ(picture.substr(1, 3), "PNG");
  // The advertisement's last row that shows something is its 20th.
  EXPECT_EQ(BigEndian(picture, 16), 640u);
  EXPECT_EQ(BigEndian(picture, 20), 20u * 16);
  EXPECT_TRUE(picture == tree.ReadFile("PLAIN.png")) << "the two pictures differ";
}

}  // namespace
}  // namespace e2e
