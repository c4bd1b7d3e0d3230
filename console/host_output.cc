// The choice of output on a host: the controlling terminal when one can be
// opened and the program runs in its foreground, else plain text on
// standard error. A job started in the background (`arwalk list &`) must
// not take the terminal's modes from the shell, and would be stopped by
// the terminal if it tried.

#include "console/host_output.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "console/plain_output.h"
#include "console/terminal_output.h"

namespace console {

namespace {

int OpenForegroundTerminal() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && tcgetpgrp(fd) != getpgrp()) {
    close(fd);
    fd = -1;
  }
  return fd;
}

// The locale's character set is the part of its name after a dot, up to
// a modifier ("de_DE.UTF-8@euro"); "C.UTF-8" and "en_US.utf8" both name
// UTF-8.
bool NamesUtf8(const char* locale) {
  const char* dot = locale;
  while (*dot != '\0' && *dot != '.') ++dot;
  if (*dot == '\0') return false;
  const char* set = dot + 1;
  size_t length = 0;
  while (set[length] != '\0' && set[length] != '@') ++length;
  return (length == 5 && strncasecmp(set, "utf-8", 5) == 0) ||
         (length == 4 && strncasecmp(set, "utf8", 4) == 0);
}

// Names of terminals without colour, which are sent no escape sequence.
constexpr const char* kColourlessTerminals[] = {"dumb", "unknown", "vt52", "tty33", "lpr"};

// Stands for the host's output until the program first uses the screen,
// then hands every call to it, begun on the screen as it stands.
class OutputChosenAtFirstUse final : public ConsoleOutput {
 public:
  constexpr OutputChosenAtFirstUse() = default;
  void Choose(GlyphChoice choice) { choice_ = choice; }

  void Begin(Screen&) override {}
  void Activate(Screen& screen) override {
    if (chosen_ == nullptr) {
      chosen_ = &HostOutput(choice_);
      chosen_->Begin(screen);
    }
    chosen_->Activate(screen);
  }
  void FollowSize(Screen& screen) override {
    if (chosen_ != nullptr) chosen_->FollowSize(screen);
  }
  void CellWritten(const Screen& screen, uint8_t row, uint8_t column) override {
    if (chosen_ != nullptr) chosen_->CellWritten(screen, row, column);
  }
  void RunWritten(const Screen& screen, uint8_t row, uint8_t column, uint8_t count) override {
    if (chosen_ != nullptr) chosen_->RunWritten(screen, row, column, count);
  }
  void CursorMoved(const Screen& screen) override {
    if (chosen_ != nullptr) chosen_->CursorMoved(screen);
  }
  void ScrolledUp(const Screen& screen, uint8_t attribute) override {
    if (chosen_ != nullptr) chosen_->ScrolledUp(screen, attribute);
  }
  void Flush() override {
    if (chosen_ != nullptr) chosen_->Flush();
  }
  uint8_t ReadKey(uint8_t* pendingScan) override {
    return chosen_ != nullptr ? chosen_->ReadKey(pendingScan) : kEnterKey;
  }
  void DiscardKeys() override {
    if (chosen_ != nullptr) chosen_->DiscardKeys();
  }
  void End() override {
    if (chosen_ != nullptr) chosen_->End();
  }

 private:
  GlyphChoice choice_ = GlyphChoice::kLocale;
  ConsoleOutput* chosen_ = nullptr;
};

// Made before the program starts, not at its first call: a function's
// static would cost its guard's page a read and then a write.
constinit OutputChosenAtFirstUse deferredOutput;

}  // namespace

GlyphEncoding ChosenGlyphEncoding(GlyphChoice choice) {
  if (choice == GlyphChoice::kUtf8) return GlyphEncoding::kUtf8;
  if (choice == GlyphChoice::kCp437) return GlyphEncoding::kCp437;
  static const char* const kLocaleSettings[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* name : kLocaleSettings) {
    const char* value = getenv(name);
    if (value != nullptr && value[0] != '\0') {
      return NamesUtf8(value) ? GlyphEncoding::kUtf8 : GlyphEncoding::kCp437;
    }
  }
  return GlyphEncoding::kCp437;  // the C locale
}

bool ColoursRefused() {
  const char* refusal = getenv("NO_COLOR");
  return refusal != nullptr && refusal[0] != '\0';
}

bool TerminalTakesNoColour() {
  if (ColoursRefused()) return true;
  const char* term = getenv("TERM");
  if (term == nullptr || term[0] == '\0') return true;
  for (const char* name : kColourlessTerminals) {
    if (strcasecmp(term, name) == 0) return true;
  }
  const size_t length = strlen(term);
  return length > 5 && strcasecmp(term + length - 5, "-mono") == 0;
}

ConsoleOutput& HostOutput(GlyphChoice choice) {
  static const int terminalFd = OpenForegroundTerminal();
  static const GlyphEncoding glyphs = ChosenGlyphEncoding(choice);
  if (terminalFd >= 0) {
    static TerminalOutput terminal(terminalFd, terminalFd, glyphs, TerminalTakesNoColour());
    return terminal;
  }
  static PlainOutput plain(STDERR_FILENO, glyphs);
  return plain;
}

ConsoleOutput& HostOutputAtFirstUse(GlyphChoice choice) {
  deferredOutput.Choose(choice);
  return deferredOutput;
}

}  // namespace console
