// Whole-run timings of the lister. Every iteration starts the built program
// as a child in a session of its own, with standard input, output and error
// on /dev/null (so the console falls back to standard error and never waits
// on a terminal), and waits for it to end. Beside the time of a run each
// benchmark reports the child's peak resident memory from wait4().
//
// The runs, in the order they execute:
//   /bin/true                      the floor of starting any process
//   arwalk                         the usage screen
//   arwalk OUT, empty FAREAS.DAT   a run that reaches the output file
//   /bin/cat FAREAS.DAT            the floor of reading the 65536-area table
//   arwalk OUT                     the 65536 areas with no lists
//   MatchWildcard in-process       the matcher alone on the pairs of the next run
//   arwalk OUT /I:inc /X:exc       the 65536 areas against 1000 + 1000 entries
//
// The last run is compared with the one without lists: the difference,
// spread over every (area, entry) test it makes, is the cost of one test
// inside the program, to be set beside the matcher's own time per call.
//
// The fixtures are built once from the record layouts in a mkdtemp
// directory and removed when the runs are over.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "arwalk/wildcard.h"
#include "tools/board_records.h"

namespace {

constexpr size_t kAreaCount = 65536;
constexpr size_t kEntriesPerList = 1000;
constexpr size_t kMaxMatchName = 18;
// Names of the sample the matcher is timed on, taken across the whole table.
constexpr size_t kSampleNames = 256;

// ---------------------------------------------------------------------------
// Area names and list entries

const char* const kBoardWords[] = {
    "PC",       "DOS",       "WIN",      "OS2",     "AMIGA",   "MAC",   "UNIX",       "C64",
    "ATARI",    "NEW",       "OLD",      "SYSOP",   "HAM",     "ADULT", "DOOR",       "MISC",
    "GAMES",    "UTILS",     "GRAPHICS", "SOUND",   "MUSIC",   "TEXT",  "COMM",       "PROGRAMMING",
    "BUSINESS", "EDUCATION", "ARCADE",   "UPLOADS", "DISK",    "FONTS", "VIRUS SCAN", "ARCHIVERS",
    "EDITORS",  "NETWORK",   "DEMOS",    "CLIPART", "SCIENCE", "HOBBY", "NEWS",       "PATCHES",
};
constexpr size_t kPrefixCount = 16;  // the first 16 words are platforms and audiences
constexpr size_t kWordCount = sizeof kBoardWords / sizeof kBoardWords[0];
constexpr size_t kCategoryCount = kWordCount - kPrefixCount;

// Words an operator might put in a list that no generated name holds.
const char* const kForeignWords[] = {
    "QUAKE", "BBS",   "ZIP",    "ANSI",  "VGA",  "MIDI", "RIP",    "FIDO",    "QWK",   "TAGLINE",
    "NODES", "SHARE", "WINDOZ", "LINUX", "NEXT", "KIDS", "SPORTS", "WEATHER", "HUMOR", "RECIPES",
};
constexpr size_t kForeignCount = sizeof kForeignWords / sizeof kForeignWords[0];

std::string CutTo(std::string text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

/// The MatchName of area `index`: a platform, a category and now and then a
/// volume number, as "PC-GAMES3" or "AMIGA PROGRAMMING".
std::string AreaMatchName(size_t index) {
  static const char* const kSeparators[] = {"", " ", "-"};
  size_t prefix = index % kPrefixCount;
  size_t category = (index / kPrefixCount) % kCategoryCount;
  size_t volume = (index / (kPrefixCount * kCategoryCount)) % 11;
  std::string name = kBoardWords[prefix];
  name += kSeparators[index % 3];
  name += kBoardWords[kPrefixCount + category];
  if (volume > 0) name += std::to_string(volume);
  return CutTo(name, kMaxMatchName);
}

/// The Directory of area `index`, as a DOS board stores it.
std::string AreaDirectory(size_t index) {
  std::string category = kBoardWords[kPrefixCount + (index / kPrefixCount) % kCategoryCount];
  category.erase(std::remove(category.begin(), category.end(), ' '), category.end());
  char number[8];
  std::snprintf(number, sizeof number, "%05zu", index);
  return "D:\\FILES\\" + CutTo(category, 8) + "\\" + number + "\\";
}

/// Candidate list entry `k`: the shapes of entries operators write, each
/// holding a word that no area name holds, so that few of them select.
std::string CandidateEntry(size_t k) {
  std::string known = kBoardWords[(k / 11) % kWordCount];
  std::string foreign = kForeignWords[(k / (11 * kWordCount)) % kForeignCount];
  switch (k % 11) {
    case 0:
      return "*" + foreign;
    case 1:
      return foreign + "*";
    case 2:
      return known + "*" + foreign;
    case 3:
      return "*" + known + "*" + foreign;
    case 4:
      return "[A-M]*" + foreign;
    case 5:
      return known + "??" + foreign;
    case 6:
      return "?" + known + "*" + foreign;
    case 7:
      return "*[0-9]" + foreign;
    case 8:
      return known + "[!A-Z]" + foreign;
    case 9:
      return "#:" + std::to_string(kAreaCount + k);  // a number no area has
    default:
      return known + "-" + foreign + "*";
  }
}

bool MatchesAny(const std::string& entry, const std::set<std::string>& names) {
  for (const std::string& name : names) {
    if (arwalk::MatchWildcard(name.data(), name.size(), entry.data(), entry.size())) return true;
  }
  return false;
}

struct Lists {
  std::vector<std::string> include;  // 999 entries that select nothing, then "*"
  std::vector<std::string> exclude;  // 1000 entries that select nothing
};

/// Takes distinct candidates that match no area name, so that every area is
/// tested against every entry of both lists: include entries first.
Lists MakeLists() {
  std::set<std::string> names;
  for (size_t i = 0; i < kAreaCount; ++i) names.insert(AreaMatchName(i));
  std::set<std::string> taken;
  Lists lists;
  for (size_t k = 0; lists.exclude.size() < kEntriesPerList; ++k) {
    std::string entry = CutTo(CandidateEntry(k), 20);
    if (!taken.insert(entry).second || MatchesAny(entry, names)) continue;
    if (lists.include.size() < kEntriesPerList - 1) {
      lists.include.push_back(entry);
    } else {
      lists.exclude.push_back(entry);
    }
  }
  lists.include.push_back("*");
  return lists;
}

// ---------------------------------------------------------------------------
// Fixture files

std::string ListText(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text += entry + "\r\n";
  return text;
}

std::string AreaTable(size_t count) {
  std::string table;
  table.reserve(count * board_records::kAreaSize);
  for (size_t i = 0; i < count; ++i) {
    table += board_records::AreaRecord(AreaMatchName(i), AreaDirectory(i));
  }
  return table;
}

/// The size of the list written for the table: one line per area.
size_t ListSizeOf(size_t count) {
  size_t size = 0;
  for (size_t i = 0; i < count; ++i) size += AreaDirectory(i).size() + 2;
  return size;
}

class Fixtures {
 public:
  bool Create(const Lists& lists) {
    char pattern[] = "/tmp/arwalk_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    root_ = pattern;
    return MakeBoard("empty", 0) && MakeBoard("full", kAreaCount) &&
           MakeFile(IncludePath(), ListText(lists.include)) &&
           MakeFile(ExcludePath(), ListText(lists.exclude)) && MakeDirectory(OutputDirectory());
  }

  /// Removes what Create made, newest first, then the root.
  void Remove() {
    for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
      if (made->isDirectory) {
        rmdir(made->path.c_str());
      } else {
        unlink(made->path.c_str());
      }
    }
    made_.clear();
    if (!root_.empty()) rmdir(root_.c_str());
    root_.clear();
  }

  /// The directory holding CONFIG.TG of a board, for TELEGARD.
  std::string BoardPath(const char* board) const { return root_ + "/" + board; }
  std::string AreaTablePath(const char* board) const {
    return BoardPath(board) + "/data/FAREAS.DAT";
  }
  std::string IncludePath() const { return root_ + "/INCLUDE.LST"; }
  std::string ExcludePath() const { return root_ + "/EXCLUDE.LST"; }
  std::string OutputDirectory() const { return root_ + "/out"; }

 private:
  struct Made {
    std::string path;
    bool isDirectory;
  };

  bool MakeBoard(const char* board, size_t areaCount) {
    std::string dataDirectory = BoardPath(board) + "/data/";
    return MakeDirectory(BoardPath(board)) && MakeDirectory(dataDirectory) &&
           MakeFile(BoardPath(board) + "/CONFIG.TG", board_records::ConfigRecord(dataDirectory)) &&
           MakeFile(AreaTablePath(board), AreaTable(areaCount));
  }

  bool MakeDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0) return false;
    made_.push_back({path, true});
    return true;
  }

  bool MakeFile(const std::string& path, const std::string& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    made_.push_back({path, false});
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
      if (written <= 0) break;
      done += static_cast<size_t>(written);
    }
    return close(fd) == 0 && done == bytes.size();
  }

  std::string root_;
  std::vector<Made> made_;
};

// ---------------------------------------------------------------------------
// Running a child

/// A program with its arguments and its whole environment, held in the
/// form execve takes.
class Command {
 public:
  Command(std::vector<std::string> words, std::vector<std::string> environment,
          std::string directory = "/")
      : words_(std::move(words)),
        environment_(std::move(environment)),
        directory_(std::move(directory)) {
    for (std::string& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
    for (std::string& setting : environment_) envp_.push_back(setting.data());
    envp_.push_back(nullptr);
  }
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  const char* Path() const { return words_[0].c_str(); }
  /// The directory the child starts in.
  const char* Directory() const { return directory_.c_str(); }
  char* const* Argv() const { return argv_.data(); }
  char* const* Envp() const { return envp_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<std::string> environment_;
  std::string directory_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

struct RunResult {
  bool exitedWithZero = false;
  long maxRssKiB = 0;
  double seconds = 0;
};

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// In the child: standard files on /dev/null, a session of its own (so no
/// controlling terminal), the command's directory, then the program. Only
/// async-signal-safe calls, since the parent may hold locks.
[[noreturn]] void ExecInChild(const Command& command) {
  int null = open("/dev/null", O_RDWR);
  if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(126);
  if (null > 2) close(null);
  if (setsid() < 0 || chdir(command.Directory()) != 0) _exit(126);
  execve(command.Path(), command.Argv(), command.Envp());
  _exit(127);
}

/// Runs the command to its end. fork() rather than posix_spawn: a vfork-style
/// spawn execs from the parent's address space, and Linux carries that
/// space's peak into the child's ru_maxrss, so every child would report the
/// size of this benchmark. A forked copy holds only the parent's private
/// pages, which are few when the child execs.
RunResult RunToEnd(const Command& command) {
  RunResult result;
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) ExecInChild(command);
  if (pid > 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      result.exitedWithZero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      result.maxRssKiB = usage.ru_maxrss;
    }
  }
  result.seconds = Now() - start;
  return result;
}

/// Mean seconds of one run, by benchmark, from the latest measurement, so
/// later benchmarks can set themselves beside earlier ones.
std::map<std::string, double>& MeanSeconds() {
  static std::map<std::string, double> means;
  return means;
}

bool Measured(const std::string& key) {
  return MeanSeconds().count(key) != 0;
}

/// Times whole runs of the command and reports the largest peak memory of
/// its children.
void TimeRuns(benchmark::State& state, const Command& command, const std::string& key) {
  long peakKiB = 0;
  double total = 0;
  for (auto _ : state) {
    RunResult run = RunToEnd(command);
    if (!run.exitedWithZero) {
      state.SkipWithError("the child did not exit with code 0");
      return;
    }
    peakKiB = std::max(peakKiB, run.maxRssKiB);
    total += run.seconds;
  }
  state.counters["maxrss_KiB"] = static_cast<double>(peakKiB);
  MeanSeconds()[key] = total / static_cast<double>(state.iterations());
}

/// Adds the ratio of this run to an earlier one, when that one has run.
void ReportRatio(benchmark::State& state, const std::string& key, const std::string& base,
                 const char* counter) {
  if (state.error_occurred() || !Measured(key) || !Measured(base)) return;
  state.counters[counter] = MeanSeconds()[key] / MeanSeconds()[base];
}

/// Mean seconds of `runs` runs, for a baseline that was filtered out.
double MeanOfRuns(const Command& command, int runs) {
  double total = 0;
  for (int i = 0; i < runs; ++i) total += RunToEnd(command).seconds;
  return total / runs;
}

// ---------------------------------------------------------------------------
// The matcher alone

/// The pairs the matcher is timed on: a spread of area names, each against
/// every entry of both lists in the order the program tests them.
struct MatcherSample {
  std::vector<std::string> names;
  std::vector<std::string> entries;
};

MatcherSample MakeMatcherSample(const Lists& lists) {
  MatcherSample sample;
  for (size_t k = 0; k < kSampleNames; ++k) {
    // An odd step visits the table out of its generation order.
    sample.names.push_back(AreaMatchName((k * 40503) % kAreaCount));
  }
  sample.entries = lists.include;
  sample.entries.insert(sample.entries.end(), lists.exclude.begin(), lists.exclude.end());
  return sample;
}

void TimeMatcher(benchmark::State& state, const MatcherSample& sample) {
  double start = Now();
  for (auto _ : state) {
    for (const std::string& name : sample.names) {
      for (const std::string& entry : sample.entries) {
        benchmark::DoNotOptimize(
            arwalk::MatchWildcard(name.data(), name.size(), entry.data(), entry.size()));
      }
    }
  }
  double calls = static_cast<double>(state.iterations()) *
                 static_cast<double>(sample.names.size() * sample.entries.size());
  double perCall = (Now() - start) / calls;
  MeanSeconds()["matcher_call"] = perCall;
  state.counters["ns_per_call"] = perCall * 1e9;
  state.SetItemsProcessed(static_cast<int64_t>(calls));
}

// ---------------------------------------------------------------------------
// Registration

std::vector<std::string> BoardEnvironment(const Fixtures& fixtures, const char* board) {
  return {"TELEGARD=" + fixtures.BoardPath(board), "PATH=/usr/bin:/bin"};
}

// The output list is named relative to the child's directory: a host path
// would begin with "/" and be read as an option.
constexpr char kOutputName[] = "AREAS.LST";

struct Commands {
  explicit Commands(const Fixtures& f)
      : processFloor({"/bin/true"}, {}),
        usage({ARWALK_PATH}, BoardEnvironment(f, "empty")),
        emptyTable({ARWALK_PATH, kOutputName}, BoardEnvironment(f, "empty"), f.OutputDirectory()),
        readFloor({"/bin/cat", f.AreaTablePath("full")}, {}),
        fullTable({ARWALK_PATH, kOutputName}, BoardEnvironment(f, "full"), f.OutputDirectory()),
        filtered({ARWALK_PATH, kOutputName, "/I:" + f.IncludePath(), "/X:" + f.ExcludePath()},
                 BoardEnvironment(f, "full"), f.OutputDirectory()) {}
  Command processFloor;
  Command usage;
  Command emptyTable;
  Command readFloor;
  Command fullTable;
  Command filtered;
};

std::string OutputPath(const Fixtures& fixtures) {
  return fixtures.OutputDirectory() + "/" + kOutputName;
}

size_t FileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : SIZE_MAX;
}

/// Runs each command once and checks that it does what it is timed for.
bool CheckCommands(const Commands& commands, const Fixtures& fixtures) {
  const size_t fullList = ListSizeOf(kAreaCount);
  struct Check {
    const Command& command;
    size_t listSize;  // SIZE_MAX: no list is written
    const char* what;
  } checks[] = {
      {commands.processFloor, SIZE_MAX, "/bin/true"},
      {commands.usage, SIZE_MAX, "usage"},
      {commands.emptyTable, 0, "empty table"},
      {commands.readFloor, SIZE_MAX, "cat"},
      {commands.fullTable, fullList, "65536 areas"},
      {commands.filtered, fullList, "65536 areas with lists"},
  };
  for (const Check& check : checks) {
    unlink(OutputPath(fixtures).c_str());
    bool ok = RunToEnd(check.command).exitedWithZero;
    if (ok && check.listSize != SIZE_MAX) ok = FileSize(OutputPath(fixtures)) == check.listSize;
    if (!ok) {
      std::fprintf(stderr, "arwalk_bench: the %s run does not do what it is timed for\n",
                   check.what);
      return false;
    }
  }
  return true;
}

constexpr double kTestsPerArea = 2.0 * kEntriesPerList;

void BM_Filter(benchmark::State& state, const Commands& commands) {
  TimeRuns(state, commands.filtered, "filtered");
  if (state.error_occurred()) return;
  if (!Measured("full")) MeanSeconds()["full"] = MeanOfRuns(commands.fullTable, 10);
  double perTest = (MeanSeconds()["filtered"] - MeanSeconds()["full"]) /
                   (static_cast<double>(kAreaCount) * kTestsPerArea);
  state.counters["ns_per_test"] = perTest * 1e9;
  if (Measured("matcher_call")) {
    state.counters["test_vs_matcher"] = perTest / MeanSeconds()["matcher_call"];
  }
}

/// Registers a whole-run benchmark, timed by the wall clock in milliseconds.
template <class Body>
benchmark::internal::Benchmark* RegisterRun(const char* name, Body body) {
  return benchmark::RegisterBenchmark(name, body)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void RegisterRuns(const Commands& commands, const MatcherSample& sample) {
  RegisterRun("Run/true", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.processFloor, "true");
  });
  RegisterRun("Run/arwalk_usage", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.usage, "usage");
    ReportRatio(state, "usage", "true", "vs_true");
  });
  RegisterRun("Run/arwalk_empty_table", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.emptyTable, "empty");
  });
  RegisterRun("Run/cat_table_65536",
              [&commands](benchmark::State& state) { TimeRuns(state, commands.readFloor, "cat"); });
  RegisterRun("Run/arwalk_65536", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.fullTable, "full");
    ReportRatio(state, "full", "cat", "vs_cat");
  });
  benchmark::RegisterBenchmark("InProcess/MatchWildcard_filter_pairs",
                               [&sample](benchmark::State& state) { TimeMatcher(state, sample); })
      ->Unit(benchmark::kMillisecond);
  // One run makes 131 million tests and takes seconds: give it a few.
  RegisterRun("Run/arwalk_65536_include_exclude_1000", [&commands](benchmark::State& state) {
    BM_Filter(state, commands);
  })->MinTime(3.0);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Lists lists = MakeLists();
  Fixtures fixtures;
  if (!fixtures.Create(lists)) {
    std::fprintf(stderr, "arwalk_bench: cannot build the fixtures\n");
    fixtures.Remove();
    return 1;
  }
  int status = 1;
  {
    Commands commands(fixtures);
    MatcherSample sample = MakeMatcherSample(lists);
    if (CheckCommands(commands, fixtures)) {
      RegisterRuns(commands, sample);
      benchmark::RunSpecifiedBenchmarks();
      status = 0;
    }
  }
  benchmark::Shutdown();
  unlink(OutputPath(fixtures).c_str());
  fixtures.Remove();
  return status;
}
