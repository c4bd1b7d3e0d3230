// Pseudo-terminals for the tests and benches that need a terminal: a pair
// of the test's own, and programs started on one as a user's shell starts
// them. No test framework here, so that the benches can use it too: each
// call says whether it worked.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace test_support {

/// Opens a new pseudo-terminal: its master side into `*master`, the name
/// of its slave side into `*slaveName`. False when the host gives none.
inline bool OpenPseudoTerminal(int* master, std::string* slaveName) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  if (*master < 0) return false;
  if (grantpt(*master) != 0 || unlockpt(*master) != 0 || ptsname(*master) == nullptr) {
    close(*master);
    *master = -1;
    return false;
  }
  *slaveName = ptsname(*master);
  return true;
}

/// Raw mode on the terminal `descriptor`: what is typed is neither echoed
/// nor held for a line.
inline bool MakeRaw(int descriptor) {
  termios mode = {};
  if (tcgetattr(descriptor, &mode) != 0) return false;
  cfmakeraw(&mode);
  return tcsetattr(descriptor, TCSANOW, &mode) == 0;
}

/// The size the terminal reports to the programs on it.
inline bool SetTerminalSize(int master, unsigned short rows, unsigned short columns) {
  winsize size = {};
  size.ws_row = rows;
  size.ws_col = columns;
  return ioctl(master, TIOCSWINSZ, &size) == 0;
}

/// In a child process: runs `program` (with `argument`, when given) with
/// the terminal `slave` as its standard input, output and error and PATH
/// alone in its environment. Never returns; exit code 127 when the program
/// cannot be run.
[[noreturn]] inline void ExecOnTerminal(int slave, const char* program,
                                        const char* argument = nullptr) {
  for (int descriptor = 0; descriptor < 3; ++descriptor) dup2(slave, descriptor);
  char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  // A terminal that takes colours and a UTF-8 locale, as a login shell's.
  char path[] = "PATH=/usr/bin:/bin";
  char term[] = "TERM=xterm";
  char locale[] = "LANG=C.UTF-8";
  char* const envp[] = {path, term, locale, nullptr};
  execve(program, argv, envp);
  _exit(127);
}

/// Starts `program` in a session of its own whose controlling terminal is
/// the slave side `slaveName`, as a login shell's job starts; its process
/// id, or -1 when it cannot be started.
inline pid_t StartOnTerminal(const std::string& slaveName, const char* program,
                             const char* argument = nullptr) {
  const pid_t child = fork();
  if (child != 0) return child;
  setsid();
  const int slave = open(slaveName.c_str(), O_RDWR);  // the session's terminal from now on
  if (slave < 0) _exit(126);
  ExecOnTerminal(slave, program, argument);
}

/// A pseudo-terminal held by the test: it types on the master side what a
/// user or the terminal would send, and the code under test reads the
/// slave side, in raw mode.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    std::string slaveName;
    if (!OpenPseudoTerminal(&master_, &slaveName)) return;
    slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ >= 0 && !MakeRaw(slave_)) {
      close(slave_);
      slave_ = -1;
    }
  }
  ~PseudoTerminal() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Open() const { return master_ >= 0 && slave_ >= 0; }
  int Master() const { return master_; }
  /// The side the code under test reads keys and replies from.
  int Slave() const { return slave_; }

  /// What the user's terminal sends: a key, or its answer to a query.
  bool Type(const std::string& bytes) const {
    return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  /// True when bytes wait on the slave side, unread, or come within
  /// `milliseconds`.
  bool InputLeft(int milliseconds = 0) const {
    pollfd waiting = {slave_, POLLIN, 0};
    return poll(&waiting, 1, milliseconds) > 0;
  }

  bool SetSize(unsigned short rows, unsigned short columns) const {
    return SetTerminalSize(master_, rows, columns);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace test_support
