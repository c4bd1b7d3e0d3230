// The choice of output on a host: the controlling terminal when one can be
// opened and the program runs in its foreground, else plain text on
// standard error. A job started in the background (`arwalk list &`) must
// not take the terminal's modes from the shell, and would be stopped by
// the terminal if it tried.

#include "console/host_output.h"

#include <fcntl.h>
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

}  // namespace

ConsoleOutput& HostOutput() {
  static const int terminalFd = OpenForegroundTerminal();
  if (terminalFd >= 0) {
    static TerminalOutput terminal(terminalFd, terminalFd);
    return terminal;
  }
  static PlainOutput plain(STDERR_FILENO);
  return plain;
}

}  // namespace console
