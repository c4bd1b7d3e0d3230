// The choice of output on a host: the controlling terminal when one can be
// opened, else plain text on standard error.

#include <fcntl.h>
#include <unistd.h>

#include "console/console.h"
#include "console/plain_output.h"
#include "console/terminal_output.h"

namespace console {

ConsoleOutput& HostOutput() {
  static const int terminalFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminalFd >= 0) {
    static TerminalOutput terminal(terminalFd, terminalFd);
    return terminal;
  }
  static PlainOutput plain(STDERR_FILENO);
  return plain;
}

}  // namespace console
