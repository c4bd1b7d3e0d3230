/*
 * Drives a private tmux server through its command line and turns what tmux prints into rows and
 * cells that tests can compare. Each method of the pane builds an argument list and hands it to
 * Tmux, which runs one short-lived client against the pane's own socket. Start must come first,
 * since it makes the session the other calls talk to and learns the server's pid for the
 * destructor. Keys are only handed over, so a test sends them and then polls with one of the wait
 * methods until the screen shows the effect.
 */
#include "tests/e2e/tmux_pane.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "tests/e2e/program_runner.h"

namespace e2e {
namespace {

constexpr int kPollMilliseconds = 50;

struct Colours {
  int foreground = -1;
  int background = -1;
  bool blink = false;
};

// Applies the parameters of one SGR sequence ("97", "0;40", "38;5;12").
void ApplySgr(const std::string& parameters, Colours& colours) {
  // The loop runs while start <= size, so an empty parameter list still yields one code, 0: a bare
  // "ESC[m" resets just as "ESC[0m" does.
  std::vector<int> codes;
  size_t start = 0;
  while (start <= parameters.size()) {
    size_t end = parameters.find(';', start);
    if (end == std::string::npos) end = parameters.size();
    std::string code = parameters.substr(start, end - start);
    codes.push_back(code.empty() ? 0 : std::stoi(code));
    start = end + 1;
  }
  // Codes apply from left to right: "0;40" first clears everything, then sets background 40 and
  // leaves foreground at -1.
  for (size_t i = 0; i < codes.size(); ++i) {
    int code = codes[i];
    if (code == 0) colours = Colours();
    if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) colours.foreground = code;
    if (code == 39) colours.foreground = -1;
    if (code >= 40 && code <= 47) colours.background = code;
    if (code >= 100 && code <= 107) colours.background = code;  // a bright background
    if (code == 49) colours.background = -1;
    if (code == 5) colours.blink = true;
    if (code == 25) colours.blink = false;
    if (code == 38 || code == 48) {
      // A 256-colour or RGB colour, which the console never sends: kept as
      // 0 so that no check takes it for one of ours; its arguments skipped.
      (code == 38 ? colours.foreground : colours.background) = 0;
      // For "38;5;12" this skips 5 and 12, so that the 5 is not taken for blink; "38;2;r;g;b" has
      // four arguments to skip.
      i += (i + 1 < codes.size() && codes[i + 1] == 2) ? 4 : 2;
    }
  }
}

}  // namespace

std::vector<std::string> SplitRows(const std::string& text) {
  std::vector<std::string> rows;
  size_t start = 0;
  // A line end closes a row and does not open another: "a\nb\n" gives two rows, while
  // ParseColouredRows gives a third, empty one.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    rows.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

size_t Columns(const std::string& text) {
  size_t columns = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted, so the two bytes C3 A9
  // make one column.
  for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
  return columns;
}

std::vector<std::vector<Cell>> ParseColouredRows(const std::string& text) {
  std::vector<std::vector<Cell>> rows(1);
  Colours colours;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      // A sequence runs to its first byte in 0x40-0x7E. Those ending in anything but 'm' are
      // dropped; one cut off by the end of the text ends the loop.
      size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), colours);
      i = end + 1;
    } else {
      // The lead byte tells how many bytes the glyph takes: E2 gives 3.
      size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back(
          {text.substr(i, length), colours.foreground, colours.background, colours.blink});
      i += length;
    }
  }
  return rows;
}

TmuxPane::~TmuxPane() {
  if (!started_) return;
  // Start sets started_ before it runs tmux, so this is tried even after a Start that failed
  // halfway.
  Result killed = Tmux({"kill-server"});
  // Should kill-server not get through, the server goes all the same.
  if (killed.exitCode != 0 && serverPid_ > 0) kill(serverPid_, SIGKILL);
}

bool TmuxPane::Start(const std::string& shellCommand, int columns, int rows) {
  started_ = true;
  if (Tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows),
            shellCommand})
          .exitCode != 0) {
    return false;
  }
  // atoi gives 0 when tmux printed no number, which makes Start fail; the destructor also needs a
  // pid above 0, as kill takes 0 and -1 for whole groups of processes.
  serverPid_ = atoi(Tmux({"display-message", "-p", "#{pid}"}).output.c_str());
  return serverPid_ > 0;
}

std::string TmuxPane::Capture(bool colours) {
  // -N keeps the spaces at the end of a row, so WaitForRow compares them too.
  std::vector<std::string> arguments = {"capture-pane", "-p", "-N"};
  if (colours) arguments.push_back("-e");
  return Tmux(arguments).output;
}

bool TmuxPane::WaitForRow(const std::string& row) {
  // Only the sleeps are added up; the time the captures take comes on top.
  for (int waited = 0; waited < kTimeLimitSeconds * 1000; waited += kPollMilliseconds) {
    for (const std::string& shown : SplitRows(Capture())) {
      if (shown == row) return true;
    }
    usleep(kPollMilliseconds * 1000);
  }
  return false;
}

bool TmuxPane::WaitForRowStart(const std::string& start) {
  for (int waited = 0; waited < kTimeLimitSeconds * 1000; waited += kPollMilliseconds) {
    for (const std::string& shown : SplitRows(Capture())) {
      // A row shorter than `start` compares unequal; an empty `start` matches the first row
      // captured.
      if (shown.compare(0, start.size(), start) == 0) return true;
    }
    usleep(kPollMilliseconds * 1000);
  }
  return false;
}

bool TmuxPane::SendKeys(const std::vector<std::string>& keys, bool literally) {
  std::vector<std::string> arguments = {"send-keys"};
  if (literally) arguments.push_back("-l");
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  return Tmux(arguments).exitCode == 0;
}

std::string TmuxPane::TerminalDevice() {
  std::string device = Tmux({"display-message", "-p", "#{pane_tty}"}).output;
  while (!device.empty() && device.back() == '\n') device.pop_back();
  return device;
}

TmuxPane::Result TmuxPane::Tmux(std::vector<std::string> arguments) {
  ProgramRun run;
  run.program = tmux_;
  // With -f /dev/null the user's own tmux settings cannot change what a test sees.
  run.arguments = {"-S", socket_, "-f", "/dev/null"};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.environment.push_back("LANG=C.UTF-8");
  RunResult result = RunProgram(run);
  // A run that timed out becomes -1, so callers that test for 0 treat it as failed.
  return {result.timedOut ? -1 : result.exitCode, result.standardOutput};
}

}  // namespace e2e
