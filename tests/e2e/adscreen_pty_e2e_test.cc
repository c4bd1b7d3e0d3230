// The built adscreen on a pseudo-terminal of the test's own, run as a
// shell runs a foreground job: its own session's terminal, its own process
// group in the foreground, a parent that waits for it and reports stops.
// The test sends the signals a user's terminal and system send, and reads
// the terminal's modes on the way.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "gtest/gtest.h"
#include "tests/common/pseudo_terminal.h"
#include "tests/e2e/program_runner.h"

namespace e2e {
namespace {

constexpr int kPollMilliseconds = 10;
constexpr char kPrompt[] = "Press Any Key";

long MillisecondsNow() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// In the job's parent, a small shell: reports the job's process id, then
// each stop ("S") and its end ("E" and the exit code, or "K" and the
// signal) on `reportFd`.
[[noreturn]] void RunJobParent(const char* slaveName, const char* program, int reportFd,
                               bool ignoreHangup) {
  setsid();
  const int slave = open(slaveName, O_RDWR);  // the session's terminal from now on
  if (slave < 0) _exit(120);
  signal(SIGTTOU, SIG_IGN);
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    // As a shell's job, the program starts once the terminal is its own:
    // otherwise it may look for its mode before the parent has handed it
    // the foreground, and leave the terminal as it found it.
    for (int waited = 0; tcgetpgrp(slave) != getpgrp() && waited < 10000; ++waited) usleep(1000);
    signal(SIGTTOU, SIG_DFL);
    if (ignoreHangup) signal(SIGHUP, SIG_IGN);  // as nohup starts it; kept across exec
    test_support::ExecOnTerminal(slave, program);
  }
  setpgid(job, job);
  tcsetpgrp(slave, job);
  dprintf(reportFd, "P%d\n", static_cast<int>(job));
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) _exit(121);
    if (WIFSTOPPED(status)) {
      dprintf(reportFd, "S\n");
    } else if (WIFEXITED(status)) {
      dprintf(reportFd, "E%d\n", WEXITSTATUS(status));
      _exit(0);
    } else if (WIFSIGNALED(status)) {
      dprintf(reportFd, "K%d\n", WTERMSIG(status));
      _exit(0);
    }
  }
}

class AdscreenJobTest : public ::testing::Test {
 protected:
  // Started with SIGHUP ignored, as nohup starts a program.
  bool ignoreHangup_ = false;

  void SetUp() override {
    std::string slaveName;
    ASSERT_TRUE(test_support::OpenPseudoTerminal(&master_, &slaveName));
    watch_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY);  // to read the modes through
    ASSERT_GE(watch_, 0);
    ASSERT_EQ(tcgetattr(watch_, &shellMode_), 0);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    parent_ = fork();
    ASSERT_GE(parent_, 0);
    if (parent_ == 0) {
      close(report[0]);
      RunJobParent(slaveName.c_str(), ADSCREEN_PATH, report[1], ignoreHangup_);
    }
    close(report[1]);
    report_ = report[0];
    const std::string started = NextReport();
    ASSERT_EQ(started.substr(0, 1), "P") << started;
    job_ = atoi(started.c_str() + 1);
  }

  void TearDown() override {
    if (job_ > 0) kill(job_, SIGKILL);
    if (parent_ > 0) {
      kill(parent_, SIGKILL);
      waitpid(parent_, nullptr, 0);
    }
    for (int fd : {master_, watch_, report_}) {
      if (fd >= 0) close(fd);
    }
  }

  // Reads what the program draws, answering its cursor query as a
  // terminal would, until `text` has been drawn; false after the time
  // limit.
  bool WaitForDrawn(const std::string& text) {
    const long deadline = MillisecondsNow() + kTimeLimitSeconds * 1000;
    while (drawn_.find(text) == std::string::npos) {
      const long left = deadline - MillisecondsNow();
      pollfd waiting = {master_, POLLIN, 0};
      if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) <= 0) return false;
      char chunk[4096];
      const ssize_t got = read(master_, chunk, sizeof chunk);
      if (got <= 0) return false;
      drawn_.append(chunk, got);
      if (!answered_ && drawn_.find("\x1b[6n") != std::string::npos) {
        answered_ = true;
        Type("\x1b[1;1R");
      }
    }
    return true;
  }

  // The parent's next report, or "" after the time limit.
  std::string NextReport() {
    std::string line;
    const long deadline = MillisecondsNow() + kTimeLimitSeconds * 1000;
    for (;;) {
      const long left = deadline - MillisecondsNow();
      pollfd waiting = {report_, POLLIN, 0};
      if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) <= 0) return "";
      char c = 0;
      if (read(report_, &c, 1) != 1) return "";
      if (c == '\n') return line;
      line += c;
    }
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  termios Mode() const {
    termios mode = {};
    EXPECT_EQ(tcgetattr(watch_, &mode), 0);
    return mode;
  }

  // Polls the modes until echo and line editing are off (`programs`) or
  // back as the shell had them; false after the time limit.
  bool WaitForMode(bool programs) const {
    for (int waited = 0; waited < kTimeLimitSeconds * 1000; waited += kPollMilliseconds) {
      const termios mode = Mode();
      if (programs ? (mode.c_lflag & (ECHO | ICANON)) == 0 : IsShellMode(mode)) return true;
      usleep(kPollMilliseconds * 1000);
    }
    return false;
  }

  // The job's line of /proc/PID/stat (its state is the third field).
  std::string JobState() const {
    const std::string path = "/proc/" + std::to_string(job_) + "/stat";
    std::string line;
    if (FILE* file = fopen(path.c_str(), "r")) {
      char buffer[256] = {};
      line.assign(buffer, fread(buffer, 1, sizeof buffer - 1, file));
      fclose(file);
    }
    return line;
  }

  bool IsShellMode(const termios& mode) const {
    return mode.c_lflag == shellMode_.c_lflag && mode.c_iflag == shellMode_.c_iflag &&
           mode.c_oflag == shellMode_.c_oflag;
  }

  int master_ = -1;
  int watch_ = -1;
  int report_ = -1;
  pid_t parent_ = -1;
  pid_t job_ = -1;
  termios shellMode_ = {};
  std::string drawn_;
  bool answered_ = false;
};

TEST_F(AdscreenJobTest, AKeyEndsItWithZeroAndTheModesAreAsBefore) {
  ASSERT_TRUE(WaitForDrawn(kPrompt));
  EXPECT_TRUE(WaitForMode(true));
  Type("x");
  EXPECT_EQ(NextReport(), "E0");
  job_ = -1;
  EXPECT_TRUE(IsShellMode(Mode()));
}

// SIGTERM and SIGHUP end it as they end any program, with the terminal
// put back first.
TEST_F(AdscreenJobTest, EndingSignalsPutTheTerminalBack) {
  ASSERT_TRUE(WaitForDrawn(kPrompt));
  ASSERT_TRUE(WaitForMode(true));
  ASSERT_EQ(kill(job_, SIGTERM), 0);
  EXPECT_EQ(NextReport(), "K" + std::to_string(SIGTERM));
  job_ = -1;
  EXPECT_TRUE(IsShellMode(Mode()));
  EXPECT_TRUE(WaitForDrawn("\x1b[0m"));  // the colours too
}

TEST_F(AdscreenJobTest, AHangupPutsTheTerminalBack) {
  ASSERT_TRUE(WaitForDrawn(kPrompt));
  ASSERT_TRUE(WaitForMode(true));
  ASSERT_EQ(kill(job_, SIGHUP), 0);
  EXPECT_EQ(NextReport(), "K" + std::to_string(SIGHUP));
  job_ = -1;
  EXPECT_TRUE(IsShellMode(Mode()));
}

// Ctrl-Z: stopped, the shell has its terminal as it left it; continued
// (fg), the program's modes are set again and it still waits for its key.
TEST_F(AdscreenJobTest, AStopGivesTheTerminalBackAndAContinueTakesItAgain) {
  ASSERT_TRUE(WaitForDrawn(kPrompt));
  ASSERT_TRUE(WaitForMode(true));
  ASSERT_EQ(kill(job_, SIGTSTP), 0);
  ASSERT_EQ(NextReport(), "S");
  EXPECT_TRUE(IsShellMode(Mode()));
  ASSERT_EQ(kill(job_, SIGCONT), 0);
  EXPECT_TRUE(WaitForMode(true)) << "local modes " << std::hex << Mode().c_lflag << ", job "
                                 << JobState();
  Type("x");
  EXPECT_EQ(NextReport(), "E0");
  job_ = -1;
  EXPECT_TRUE(IsShellMode(Mode()));
}

// At the key read Ctrl-C is read as a key, not taken by the terminal as
// an interrupt; the program writes "^C" below the prompt.
TEST_F(AdscreenJobTest, CtrlCAtTheWaitEndsItWith255) {
  ASSERT_TRUE(WaitForDrawn(kPrompt));
  bool reading = false;
  for (int waited = 0; waited < kTimeLimitSeconds * 1000 && !reading; waited += kPollMilliseconds) {
    reading = (Mode().c_lflag & ISIG) == 0;
    if (!reading) usleep(kPollMilliseconds * 1000);
  }
  ASSERT_TRUE(reading);
  Type("\x03");
  EXPECT_EQ(NextReport(), "E255");
  job_ = -1;
  EXPECT_TRUE(WaitForDrawn("\x1b[0m"));
  const size_t prompt = drawn_.find(kPrompt);
  ASSERT_NE(prompt, std::string::npos);
  const size_t caret = drawn_.find("^C", prompt);
  ASSERT_NE(caret, std::string::npos);
  EXPECT_NE(drawn_.substr(prompt, caret - prompt).find('\n'), std::string::npos);
  EXPECT_TRUE(IsShellMode(Mode()));
}

// Keys typed ahead: the first ends the wait, and what follows it is the
// shell's, given back to the terminal when the program ends.
TEST_F(AdscreenJobTest, KeysTypedAheadBeyondTheFirstReachTheShell) {
  Type("qecho typed\n");
  ASSERT_TRUE(WaitForDrawn(kPrompt));
  EXPECT_EQ(NextReport(), "E0");
  job_ = -1;
  // What the shell would read next, in its own mode.
  ASSERT_TRUE(IsShellMode(Mode()));
  pollfd waiting = {watch_, POLLIN, 0};
  ASSERT_GT(poll(&waiting, 1, kTimeLimitSeconds * 1000), 0);
  char line[64] = {};
  const ssize_t got = read(watch_, line, sizeof line - 1);
  EXPECT_EQ(std::string(line, got > 0 ? got : 0), "echo typed\n");
}

class AdscreenUnderNohupTest : public AdscreenJobTest {
 protected:
  void SetUp() override {
    ignoreHangup_ = true;
    AdscreenJobTest::SetUp();
  }
};

// A hangup that nohup ignores stays ignored while the terminal is held:
// the program still waits for its key.
TEST_F(AdscreenUnderNohupTest, AnIgnoredHangupStaysIgnored) {
  ASSERT_TRUE(WaitForDrawn(kPrompt));
  ASSERT_TRUE(WaitForMode(true));
  ASSERT_EQ(kill(job_, SIGHUP), 0);
  Type("x");
  EXPECT_EQ(NextReport(), "E0");
  job_ = -1;
  EXPECT_TRUE(IsShellMode(Mode()));
}

}  // namespace
}  // namespace e2e
