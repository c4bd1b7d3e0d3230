/*
 * Forks a child, runs a program in it by execve with a prepared identity, directory and streams,
 * and turns what happened into a RunResult. RunProgram builds the argument lists, forks, gathers
 * both pipes until they end or the deadline passes, then reaps the child against that same
 * deadline. BackgroundProcess instead leaves its child running until Stop kills its group. The
 * lock waits poll a file with flock, so a test can tell when such a child has taken or dropped its
 * lock.
 */
#include "tests/e2e/program_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "dos/host/host_text.h"
#include "gtest/gtest.h"

namespace e2e {
namespace {

constexpr int kPollMilliseconds = 20;

// Monotonic, so a change of the wall clock moves no deadline. 12 s and 345678901 ns give 12345.
long MillisecondsNow() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Takes less than 1000, since tv_nsec must stay below one second. A signal may cut the pause
// short; the callers look at the clock again anyway.
void SleepMilliseconds(int milliseconds) {
  timespec pause = {0, milliseconds * 1000000L};
  nanosleep(&pause, nullptr);
}

// Pointers into `words`, null-terminated, as execve wants them; built
// before fork so the child only calls async-signal-safe functions.
std::vector<char*> PointerList(std::vector<std::string>& words) {
  // The pointers hold only while `words` and its strings stay unchanged.
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child after fork: standard input from /dev/null, output and
// error into the pipes, then the program. Never returns.
[[noreturn]] void ExecChild(const ProgramRun& run, int outFd, int errFd, char** argv, char** envp) {
  // Groups go first and the user last: once setuid has given up the super-user's rights, the other
  // two calls would be refused.
  if (run.user != 0 &&
      (setgroups(0, nullptr) != 0 || setgid(run.group) != 0 || setuid(run.user) != 0)) {
    // _exit, not exit: the forked copy must not run the test's exit handlers or flush its buffered
    // output a second time.
    _exit(127);
  }
  if (!run.directory.empty() && chdir(run.directory.c_str()) != 0) _exit(127);
  int nullFd = open("/dev/null", O_RDONLY);
  if (nullFd < 0 || dup2(nullFd, STDIN_FILENO) < 0) _exit(127);
  // dup2 leaves close-on-exec off on the copies, so these survive execve while the pipes' own
  // descriptors close.
  if (dup2(outFd, STDOUT_FILENO) < 0 || dup2(errFd, STDERR_FILENO) < 0) _exit(127);
  if (run.closeStandardError) close(STDERR_FILENO);
  if (run.fileSizeLimit != 0) {
    rlimit limit = {run.fileSizeLimit, run.fileSizeLimit};
    signal(SIGXFSZ, SIG_IGN);  // kept across execve: the write fails instead
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  execve(argv[0], argv, envp);
  _exit(127);
}

// Reads what is there on `fd` into `text`; false at end of file.
bool Drain(int fd, std::string& text) {
  // Takes one chunk of at most 4096 bytes; the rest waits for the caller's next poll.
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    // Nothing to read just now keeps the stream open; any other error counts as its end.
    return got < 0 && errno == EAGAIN;
  }
}

// Collects both streams until both end or the deadline passes; true when
// both ended in time.
bool CollectOutput(const ProgramRun& run, pid_t pid, int outFd, int errFd, long deadline,
                   RunResult& result) {
  pollfd streams[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* texts[2] = {&result.standardOutput, &result.standardError};
  int open = 2;
  bool signalled = false;
  while (open > 0) {
    long left = deadline - MillisecondsNow();
    if (left <= 0) return false;
    if (run.signalWhen && !signalled && run.signalWhen()) {
      kill(pid, run.signalToSend);
      signalled = true;
    }
    // Shortens the wait so that a silent child does not delay the next question to signalWhen:
    // with 9000 ms left and a 20 ms interval, poll waits 20.
    if (run.signalWhen && !signalled && left > run.signalPollMilliseconds) {
      left = run.signalPollMilliseconds;
    }
    int ready = poll(streams, 2, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return false;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      if (!Drain(streams[i].fd, *texts[i])) {
        // poll skips a negative descriptor, so an ended stream no longer wakes the loop.
        streams[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

// Reaps the child, killing it when it has not ended by the deadline.
int ReapBy(pid_t pid, long deadline, bool* killed) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (MillisecondsNow() >= deadline) {
      *killed = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    SleepMilliseconds(kPollMilliseconds);
  }
  return status;
}

// True when a non-blocking flock of `operation` on a fresh open of the
// file fails because someone else holds a conflicting lock.
bool LockRefused(const std::string& path, int operation) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The fresh open competes even with locks held elsewhere in this process. If the lock is
  // granted, the close below drops it again.
  bool refused = flock(fd, operation | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return refused;
}

bool WaitUntilRefused(const std::string& path, int operation) {
  long deadline = MillisecondsNow() + kTimeLimitSeconds * 1000L;
  while (!LockRefused(path, operation)) {
    if (MillisecondsNow() >= deadline) return false;
    SleepMilliseconds(kPollMilliseconds);
  }
  return true;
}

}  // namespace

RunResult RunProgram(const ProgramRun& run, int timeLimitSeconds) {
  RunResult result;
  std::vector<std::string> words = {run.program};
  words.insert(words.end(), run.arguments.begin(), run.arguments.end());
  std::vector<std::string> variables = run.environment;
  std::vector<char*> argv = PointerList(words);
  std::vector<char*> envp = PointerList(variables);

  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: console text goes to stderr
    ExecChild(run, outPipe[1], errPipe[1], argv.data(), envp.data());
  }
  // The parent's write ends must go, or the pipes would never report end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid > 0) {
    fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    long deadline = MillisecondsNow() + timeLimitSeconds * 1000L;
    bool ended = CollectOutput(run, pid, outPipe[0], errPipe[0], deadline, result);
    // When collecting failed, a deadline of 0 has already passed, so a child still running is
    // killed at once. One that has already exited is just reaped, and timedOut stays false.
    int status = ReapBy(pid, ended ? deadline : 0, &result.timedOut);
    // A child whose setup or execve failed shows here as 127.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  close(outPipe[0]);
  close(errPipe[0]);
  return result;
}

std::string FindProgram(const std::string& name) {
  const char* searchPath = getenv("PATH");
  // The first match wins, and empty entries are skipped rather than read as the current directory.
  for (const std::string& entry :
       dos::SplitAt(searchPath != nullptr ? searchPath : kDefaultSearchPath, ":")) {
    std::string candidate = entry + "/" + name;
    if (!entry.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

void SetVariable(std::vector<std::string>& environment, const std::string& name,
                 const std::string& value) {
  // The "=" keeps PATH from matching an entry such as PATHEXT=x.
  std::string prefix = name + "=";
  for (std::string& entry : environment) {
    if (entry.starts_with(prefix)) {
      entry = prefix + value;
      return;
    }
  }
  environment.push_back(prefix + value);
}

ProgramRun ArwalkInTree(const std::string& program, const std::string& directory,
                        const std::string& telegard, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment) {
  ProgramRun run;
  run.program = program;
  run.arguments = arguments;
  run.directory = directory;
  SetVariable(run.environment, "TELEGARD", telegard);
  for (const std::string& entry : environment) {
    // Splits at the first "=", so "A=b=c" sets A to "b=c".
    const size_t equals = entry.find('=');
    SetVariable(run.environment, entry.substr(0, equals), entry.substr(equals + 1));
  }
  return run;
}

RunResult RunToEnd(const ProgramRun& run) {
  RunResult result = RunProgram(run);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.signal, 0);
  return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& command) {
  std::vector<std::string> words = command;
  std::vector<std::string> variables = DefaultEnvironment();
  std::vector<char*> argv = PointerList(words);
  std::vector<char*> envp = PointerList(variables);
  pid_ = fork();
  if (pid_ == 0) {
    // Parent and child both set the group, so it exists whichever runs first.
    setpgid(0, 0);
    int nullFd = open("/dev/null", O_RDWR);
    if (nullFd >= 0) {
      dup2(nullFd, STDIN_FILENO);
      dup2(nullFd, STDOUT_FILENO);
      dup2(nullFd, STDERR_FILENO);
    }
    // execve does not search PATH, so the command's first word must be a path. Started only tells
    // that the fork worked.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Also set here, so a Stop right after the fork finds the group.
  if (pid_ > 0) setpgid(pid_, pid_);
}

void BackgroundProcess::Stop() {
  if (pid_ <= 0) return;
  // The negative number addresses the whole group, including processes the child started. Only the
  // child itself can be reaped here.
  kill(-pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // Makes a second Stop, such as the destructor's, do nothing.
  pid_ = -1;
}

bool WaitUntilLockedExclusively(const std::string& path) {
  // A shared request is refused only by an exclusive holder; the exclusive one below is refused by
  // either kind.
  return WaitUntilRefused(path, LOCK_SH);
}

bool WaitUntilLocked(const std::string& path) {
  return WaitUntilRefused(path, LOCK_EX);
}

bool WaitUntilUnlocked(const std::string& path) {
  long deadline = MillisecondsNow() + kTimeLimitSeconds * 1000L;
  // A file that cannot be opened counts as not refused, so this wait then succeeds at once, while
  // the two above keep polling.
  while (LockRefused(path, LOCK_EX)) {
    if (MillisecondsNow() >= deadline) return false;
    SleepMilliseconds(kPollMilliseconds);
  }
  return true;
}

}  // namespace e2e
