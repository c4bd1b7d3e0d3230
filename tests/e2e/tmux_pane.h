// A real terminal for the end-to-end tests: a private tmux server with one
// pane (80 x 25 unless a test asks for another size), whose rows the tests read back with
// capture-pane, with and without their colours.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

/// The rows of a capture, split at its line ends.
std::vector<std::string> SplitRows(const std::string& text);

/// Counts the characters of UTF-8 text (each glyph one screen column).
size_t Columns(const std::string& text);

/// One screen cell as capture-pane -e gives it back.
struct Cell {
  std::string glyph;
  int foreground = -1;  // SGR code 30-37 or 90-97; -1 default
  int background = -1;  // SGR code 40-47 or 100-107; -1 default
  bool blink = false;
};

/// The rows of capture-pane -p -e as cells with their colours; the
/// colours carry on from row to row as tmux writes them.
std::vector<std::vector<Cell>> ParseColouredRows(const std::string& text);

/// A private tmux server with one pane (80 x 25 unless told), its socket at `socket`
/// (inside the test's temporary directory, so nothing is left behind);
/// the server is killed when the object goes.
class TmuxPane {
 public:
  TmuxPane(const std::string& tmux, const std::string& socket) : tmux_(tmux), socket_(socket) {}
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  /// Starts the server with `shellCommand` as the pane's command, on a
  /// pane `columns` wide and `rows` high.
  bool Start(const std::string& shellCommand, int columns = 80, int rows = 25);

  /// The pane's rows; with `colours`, with the SGR sequences of its cells.
  std::string Capture(bool colours = false);

  /// Polls the pane until a row reads `row`; false after the time limit.
  bool WaitForRow(const std::string& row);

  /// Polls the pane until a row begins with `start`; false after the time
  /// limit.
  bool WaitForRowStart(const std::string& start);

  /// Types into the pane: tmux key names ("Up", "C-c", "Enter"), or with
  /// `literally` the characters themselves.
  bool SendKeys(const std::vector<std::string>& keys, bool literally = false);

  /// The pane's terminal device (/dev/pts/N).
  std::string TerminalDevice();

 private:
  struct Result {
    int exitCode;
    std::string output;
  };
  Result Tmux(std::vector<std::string> arguments);

  std::string tmux_;
  std::string socket_;
  bool started_ = false;
  pid_t serverPid_ = -1;
};

}  // namespace e2e
