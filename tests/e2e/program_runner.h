// Running a built program the way a board's scheduler would: in a new
// session with no controlling terminal, in a chosen directory, with an
// environment built from nothing, its standard output and standard error
// captured, and killed when it overruns its time limit. Also a background
// process (a lock holder) that the test ends itself.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

/// A minimal search path for the children: enough for flock and sleep,
/// and holding no CONFIG.TG.
inline constexpr char kDefaultSearchPath[] = "/usr/bin:/bin";

/// The environment a child gets unless its test sets its own: the search
/// path alone. (Built by append: GCC 12 with link-time optimisation warns
/// falsely of an overflow in `std::string("PATH=") + ...`.)
inline std::vector<std::string> DefaultEnvironment() {
  std::string path("PATH=");
  path.append(kDefaultSearchPath);
  return {path};
}

/// Seconds a child may run before it is killed.
inline constexpr int kTimeLimitSeconds = 10;

struct ProgramRun {
  std::string program;
  std::vector<std::string> arguments;
  /// "NAME=value" entries; nothing else is passed on.
  std::vector<std::string> environment = DefaultEnvironment();
  /// The child's working directory; empty keeps the test's.
  std::string directory;
  /// When not 0, the largest file the child may write (RLIMIT_FSIZE), a
  /// disk that is full at that size; SIGXFSZ is ignored, so the write fails.
  uint64_t fileSizeLimit = 0;
  /// Starts the child with standard error closed, as `2>&-` does.
  bool closeStandardError = false;
  /// When not 0, the child runs as this user and group, without the
  /// test's supplementary groups: a test run by the super-user meets the
  /// permissions an operator's own account meets.
  uid_t user = 0;
  gid_t group = 0;
  /// When set, asked every few milliseconds while the child runs; once it
  /// says true, the child gets `signalToSend`.
  std::function<bool()> signalWhen;
  int signalToSend = 0;
  /// How often signalWhen is asked, in milliseconds.
  int signalPollMilliseconds = 20;
};

struct RunResult {
  /// The exit code, or -1 when the child died of a signal or could not start.
  int exitCode = -1;
  /// The signal that ended the child, 0 when it exited.
  int signal = 0;
  bool timedOut = false;
  std::string standardOutput;
  std::string standardError;
};

/// Runs the program to its end or to the time limit, whichever comes first.
RunResult RunProgram(const ProgramRun& run, int timeLimitSeconds = kTimeLimitSeconds);

/// The program `name` along the test's own PATH, or empty.
std::string FindProgram(const std::string& name);

/// Sets (or replaces) NAME in a "NAME=value" environment list.
void SetVariable(std::vector<std::string>& environment, const std::string& name,
                 const std::string& value);

/// A run of `program` (arwalk, or a copy of it) on a test's tree: in
/// `directory`, with TELEGARD set to `telegard`, then each "NAME=value" of
/// `environment` set in its order over the default environment ("NAME="
/// leaves NAME empty).
ProgramRun ArwalkInTree(const std::string& program, const std::string& directory,
                        const std::string& telegard, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment = {});

/// Runs `run` with RunProgram, expecting it to end by itself: neither
/// killed at the time limit nor by a signal.
RunResult RunToEnd(const ProgramRun& run);

/// A child in its own process group, standard streams on /dev/null, that
/// lives until Stop or the destructor ends the whole group: a holder such
/// as `flock -x FILE sleep 30` leaves its lock with the sleep it starts.
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& command);
  ~BackgroundProcess() { Stop(); }
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  /// Kills the process group and reaps the child.
  void Stop();

 private:
  pid_t pid_ = -1;
};

/// Waits up to the time limit until a shared, non-blocking flock on the
/// file fails, i.e. another process really holds it exclusively.
bool WaitUntilLockedExclusively(const std::string& path);

/// Waits up to the time limit until an exclusive, non-blocking flock on
/// the file fails, i.e. another process holds at least a shared lock.
bool WaitUntilLocked(const std::string& path);

/// Waits up to the time limit until no other process holds a lock on the
/// file: a killed holder's children may take a moment to let go.
bool WaitUntilUnlocked(const std::string& path);

}  // namespace e2e
