// What keeping the old list costs a whole run: the 65536 areas without
// lists, written to a list that exists, by an earlier build of arwalk and
// by this one, side by side in one run, alternating run by run so that
// both see the same machine. The earlier build is named by ARWALK_BEFORE
// (a path to its arwalk); without it only this build is timed.
// ARWALK_AFTER, when set, stands for this build (to compare two others).
//
// Each run replaces the list (the new list is written beside it and takes
// its place), and again appending with /A (the lines are gathered beside it
// and appended under a lock at the end), the list cut back to its old size
// between runs outside the timing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/board_records.h"

namespace {

constexpr size_t kAreaCount = 65536;

std::string DosName(const std::string& hostPath) {
  std::string name = "C:" + hostPath;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && whole;
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

class Board {
 public:
  bool Create() {
    char pattern[] = "/tmp/list_keeping_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    root_ = pattern;
    if (mkdir((root_ + "/data").c_str(), 0777) != 0) return false;
    std::string table;
    table.reserve(kAreaCount * board_records::kAreaSize);
    for (size_t i = 0; i < kAreaCount; ++i) {
      table += board_records::AreaRecord("AREA" + std::to_string(i),
                                         "C:\\FILES\\AREA" + std::to_string(i) + "\\");
    }
    return WriteFile(root_ + "/CONFIG.TG", board_records::ConfigRecord(DosName(root_ + "/data/"))) &&
           WriteFile(root_ + "/data/FAREAS.DAT", table) && WriteFile(List(), "OLD\r\n");
  }
  ~Board() {
    if (!root_.empty()) nftw(root_.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }
  const std::string& Root() const { return root_; }
  std::string List() const { return root_ + "/areas.lst"; }

 private:
  std::string root_;
};

Board* board = nullptr;

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// Seconds of one run of `program` on the board, standard streams on
/// /dev/null; negative when it did not end with exit code 0. `*cpu` gets
/// the child's processor seconds (user and system), which the machine's
/// load disturbs less than the wall time.
double TimeOneRun(const std::string& program, bool append, double* cpu) {
  std::string telegard = "TELEGARD=" + DosName(board->Root());
  std::string list = "areas.lst";
  std::string appendOption = "/A";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), list.data()};
  if (append) argv.push_back(appendOption.data());
  argv.push_back(nullptr);
  char* envp[] = {telegard.data(), nullptr};
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(126);
    if (setsid() < 0 || chdir(board->Root().c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp);
    _exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  double seconds = Now() - start;
  *cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

/// Runs of the earlier build and of this one, one after the other each
/// iteration; the time reported is this build's, and the ratio of the two
/// means is a counter.
void TimeSideBySide(benchmark::State& state, bool append) {
  const char* before = std::getenv("ARWALK_BEFORE");
  double beforeTotal = 0;
  double afterTotal = 0;
  double beforeCpu = 0;
  double afterCpu = 0;
  for (auto _ : state) {
    if (truncate(board->List().c_str(), 5) != 0) {
      state.SkipWithError("cannot reset the list");
      return;
    }
    if (before != nullptr) {
      double cpu = 0;
      double seconds = TimeOneRun(before, append, &cpu);
      if (seconds < 0) {
        state.SkipWithError("the earlier build did not exit with code 0");
        return;
      }
      beforeTotal += seconds;
      beforeCpu += cpu;
      if (truncate(board->List().c_str(), 5) != 0) return;
    }
    const char* after = std::getenv("ARWALK_AFTER");
    double cpu = 0;
    double seconds = TimeOneRun(after != nullptr ? after : ARWALK_PATH, append, &cpu);
    if (seconds < 0) {
      state.SkipWithError("this build did not exit with code 0");
      return;
    }
    afterTotal += seconds;
    afterCpu += cpu;
    state.SetIterationTime(seconds);
  }
  double runs = static_cast<double>(state.iterations());
  state.counters["this_ms"] = afterTotal / runs * 1e3;
  state.counters["this_cpu_ms"] = afterCpu / runs * 1e3;
  if (before != nullptr && beforeTotal > 0) {
    state.counters["before_ms"] = beforeTotal / runs * 1e3;
    state.counters["this_vs_before"] = afterTotal / beforeTotal;
    state.counters["before_cpu_ms"] = beforeCpu / runs * 1e3;
    if (beforeCpu > 0) state.counters["cpu_vs_before"] = afterCpu / beforeCpu;
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Board fixture;
  if (!fixture.Create()) {
    std::fprintf(stderr, "list_keeping_bench: cannot build the board\n");
    return 1;
  }
  board = &fixture;
  if (std::getenv("ARWALK_BEFORE") == nullptr) {
    std::fprintf(stderr, "list_keeping_bench: ARWALK_BEFORE not set; timing this build alone\n");
  }
  benchmark::RegisterBenchmark("Run/arwalk_65536_replacing_the_list",
                               [](benchmark::State& state) { TimeSideBySide(state, false); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Run/arwalk_65536_appending_to_the_list",
                               [](benchmark::State& state) { TimeSideBySide(state, true); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  board = nullptr;
  return 0;
}
