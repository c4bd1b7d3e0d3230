// A pseudo-terminal for the console's host tests: the test types on the
// master side what a user or the terminal would send, and the console
// reads it from the slave side in raw mode.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace console_test {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    termios mode = {};
    if (slave_ < 0 || tcgetattr(slave_, &mode) != 0) return;
    cfmakeraw(&mode);  // what is typed below must not be echoed or held for a line
    tcsetattr(slave_, TCSANOW, &mode);
  }
  ~PseudoTerminal() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Open() const { return master_ >= 0 && slave_ >= 0; }
  int Master() const { return master_; }
  /// The side the console reads keys and replies from.
  int Slave() const { return slave_; }

  /// What the user's terminal sends: a key, or its answer to a query.
  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  /// True when bytes wait on the slave side, unread by the console, or
  /// come within `milliseconds`.
  bool InputLeft(int milliseconds = 0) const {
    pollfd waiting = {slave_, POLLIN, 0};
    return poll(&waiting, 1, milliseconds) > 0;
  }

  void SetRows(unsigned short rows) const { SetSize(rows, 80); }

  void SetSize(unsigned short rows, unsigned short columns) const {
    winsize size = {};
    size.ws_row = rows;
    size.ws_col = columns;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace console_test
