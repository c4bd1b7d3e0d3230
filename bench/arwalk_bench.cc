// Whole-run timings of the lister. Every iteration starts a built program
// as a child in a session of its own, with standard input, output and error
// on /dev/null (so the console falls back to standard error and never waits
// on a terminal), and waits for it to end. Beside the time of a run each
// benchmark reports the child's peak resident memory from wait4().
//
// The runs, in the order they execute, each set beside a floor run earlier
// in the same run of the binary:
//   /bin/true                      the floor of starting any process
//   arwalk                         the usage screen (over /bin/true)
//   arwalk OUT, empty FAREAS.DAT   a run that reaches the output file (over /bin/true)
//   /bin/cat FAREAS.DAT            the floor of reading the 65536-area table
//   stream_floor FAREAS.DAT OUT    the floor of reading it and writing the list
//   arwalk OUT                     the 65536 areas with no lists (over both floors)
//   MatchWildcard in-process       the matcher alone on the pairs of the next run
//   arwalk OUT /I:inc /X:exc       the 65536 areas against 1000 + 1000 entries,
//   arwalk OUT /X:exc              against 100 exclude entries, and against
//   arwalk OUT /I:inc /X:exc       100 + 100 (each over the run without lists)
//   Growth/...                     0 to 262144 areas, 0 to 1000 entries a list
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
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "arwalk/wildcard.h"
#include "tests/common/board_lists.h"
#include "tests/common/splitmix64.h"
#include "tools/board_records.h"

namespace {

constexpr size_t kAreaCount = 65536;
constexpr size_t kEntriesPerList = 1000;
// The growth curve: table sizes and entries per list.
constexpr size_t kTableSizes[] = {0, 1024, 16384, 65536, 262144};
constexpr size_t kListSizes[] = {1, 10, 100, 1000};
constexpr size_t kLargestTable = 262144;
// Names of the sample the matcher is timed on, taken across the whole table.
constexpr size_t kSampleNames = 256;

// ---------------------------------------------------------------------------
// Area names and list entries

using areawalk_test::AreaDirectory;
using areawalk_test::AreaMatchName;
using areawalk_test::ListMix;

bool MatchesAny(const std::string& entry, const std::set<std::string>& names) {
  for (const std::string& name : names) {
    if (arwalk::MatchWildcard(name.data(), name.size(), entry.data(), entry.size())) return true;
  }
  return false;
}

struct Lists {
  std::vector<std::string> include;  // 999 entries that select nothing, then one that selects all
  std::vector<std::string> exclude;  // 1000 entries that select nothing
};

/// The mixes timed beside the plain one, by the name of their runs.
struct MixRun {
  ListMix mix;
  const char* name;
};
const MixRun kMixes[] = {
    {ListMix::kSetHead, "set_head"},   {ListMix::kOperators, "operators"},
    {ListMix::kStarred, "starred"},    {ListMix::kNegatedRun, "negated_run"},
    {ListMix::kSetsOnly, "sets_only"}, {ListMix::kKnownWords, "known_words"},
    {ListMix::kOpenSets, "open_sets"}, {ListMix::kSpread, "spread"},
};

/// The last entry of every include list: it selects every generated area
/// (each name begins with a letter), but only when it is tried, after
/// every other candidate of the name has failed, so that the include list
/// costs a whole look-up as the exclude list does. "*" and "?*" would be
/// answered by the index at once and leave the include list unmeasured.
constexpr const char* kSelectsAllWhenTried = "[A-Z]*";

/// Takes distinct candidates of the mix that match no area name, so that
/// every area is tested against every entry of both lists: include entries
/// first.
Lists MakeLists(ListMix mix) {
  std::set<std::string> names;
  for (size_t i = 0; i < kAreaCount; ++i) names.insert(AreaMatchName(i));
  std::set<std::string> taken;
  Lists lists;
  areawalk_test::SplitMix64 random(0xB0A2'D000 + static_cast<uint64_t>(mix));
  // A mix of too few distinct entries gives shorter lists rather than no end.
  for (size_t k = 0; lists.exclude.size() < kEntriesPerList && k < 200 * kEntriesPerList; ++k) {
    std::string entry =
        areawalk_test::CutTo(areawalk_test::MixEntry(mix, k, kLargestTable, random), 20);
    if (!taken.insert(entry).second || MatchesAny(entry, names)) continue;
    if (lists.include.size() < kEntriesPerList - 1) {
      lists.include.push_back(entry);
    } else {
      lists.exclude.push_back(entry);
    }
  }
  lists.include.push_back(kSelectsAllWhenTried);
  return lists;
}

/// The first `size` entries of each list, the include list still ending
/// in the entry that lets every area pass it.
Lists FirstEntries(const Lists& lists, size_t size) {
  Lists first;
  first.include.assign(lists.include.begin(), lists.include.begin() + (size - 1));
  first.include.push_back(lists.include.back());
  first.exclude.assign(lists.exclude.begin(), lists.exclude.begin() + size);
  return first;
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
  /// The boards, the plain lists of every size, and 1000 and 100 entries
  /// of each mix in `mixLists` (in the order of kMixes).
  bool Create(const Lists& lists, const std::vector<Lists>& mixLists) {
    char pattern[] = "/tmp/arwalk_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    root_ = pattern;
    for (size_t areas : kTableSizes) {
      if (!MakeBoard(BoardName(areas).c_str(), areas)) return false;
    }
    for (size_t size : kListSizes) {
      Lists first = FirstEntries(lists, size);
      if (!MakeFile(IncludePath(size), ListText(first.include)) ||
          !MakeFile(ExcludePath(size), ListText(first.exclude))) {
        return false;
      }
    }
    for (size_t m = 0; m < mixLists.size(); ++m) {
      for (size_t size : {kEntriesPerList, size_t{100}}) {
        Lists first = FirstEntries(mixLists[m], size);
        if (!MakeFile(IncludePath(size, kMixes[m].name), ListText(first.include)) ||
            !MakeFile(ExcludePath(size, kMixes[m].name), ListText(first.exclude))) {
          return false;
        }
      }
    }
    return MakeDirectory(OutputDirectory());
  }

  static std::string BoardName(size_t areas) { return "areas_" + std::to_string(areas); }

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
  std::string IncludePath(size_t size, const std::string& mix = "") const {
    return root_ + "/INCLUDE" + mix + std::to_string(size) + ".LST";
  }
  std::string ExcludePath(size_t size, const std::string& mix = "") const {
    return root_ + "/EXCLUDE" + mix + std::to_string(size) + ".LST";
  }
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
  double cpuSeconds = 0;  // the child's user and system time
};

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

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
      result.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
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

/// The largest peak memory of a child, by benchmark.
std::map<std::string, long>& PeakKiB() {
  static std::map<std::string, long> peaks;
  return peaks;
}

bool Measured(const std::string& key) {
  return MeanSeconds().count(key) != 0;
}

/// Times whole runs of the command and reports the largest peak memory of
/// its children.
void TimeRuns(benchmark::State& state, const Command& command, const std::string& key) {
  long peakKiB = 0;
  double total = 0;
  double cpu = 0;
  for (auto _ : state) {
    RunResult run = RunToEnd(command);
    if (!run.exitedWithZero) {
      state.SkipWithError("the child did not exit with code 0");
      return;
    }
    peakKiB = std::max(peakKiB, run.maxRssKiB);
    total += run.seconds;
    cpu += run.cpuSeconds;
  }
  state.counters["maxrss_KiB"] = static_cast<double>(peakKiB);
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations()) * 1e3;
  MeanSeconds()[key] = total / static_cast<double>(state.iterations());
  PeakKiB()[key] = peakKiB;
}

/// Adds the ratio of this run to an earlier one, when that one has run.
void ReportRatio(benchmark::State& state, const std::string& key, const std::string& base,
                 const char* counter) {
  if (state.error_occurred() || !Measured(key) || !Measured(base)) return;
  state.counters[counter] = MeanSeconds()[key] / MeanSeconds()[base];
}

/// Adds how much more peak memory this run's children took than an
/// earlier run's.
void ReportMemoryOver(benchmark::State& state, const std::string& key, const std::string& base) {
  if (state.error_occurred() || !Measured(key) || !Measured(base)) return;
  state.counters["rss_over_true_KiB"] = static_cast<double>(PeakKiB()[key] - PeakKiB()[base]);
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

std::vector<std::string> BoardEnvironment(const Fixtures& fixtures, size_t areas) {
  return {"TELEGARD=" + fixtures.BoardPath(Fixtures::BoardName(areas).c_str()),
          "PATH=/usr/bin:/bin"};
}

// The output list is named relative to the child's directory: a host path
// would begin with "/" and be read as an option.
constexpr char kOutputName[] = "AREAS.LST";

/// A listing run over the table of `areas`, with include and exclude lists
/// of `includeSize` and `excludeSize` entries (0: not given).
std::vector<std::string> ListingWords(const Fixtures& f, size_t includeSize, size_t excludeSize,
                                      const std::string& mix) {
  std::vector<std::string> words = {ARWALK_PATH, kOutputName};
  if (includeSize > 0) words.push_back("/I:" + f.IncludePath(includeSize, mix));
  if (excludeSize > 0) words.push_back("/X:" + f.ExcludePath(excludeSize, mix));
  return words;
}

struct Listing {
  Listing(const Fixtures& f, size_t areas, size_t includeSize, size_t excludeSize,
          const std::string& mix = "")
      : areas(areas),
        command(ListingWords(f, includeSize, excludeSize, mix), BoardEnvironment(f, areas),
                f.OutputDirectory()) {}
  size_t areas;
  Command command;
};

struct Commands {
  explicit Commands(const Fixtures& f)
      : processFloor({"/bin/true"}, {}),
        usage({ARWALK_PATH}, BoardEnvironment(f, 0)),
        emptyTable(f, 0, 0, 0),
        readFloor({"/bin/cat", f.AreaTablePath(Fixtures::BoardName(kAreaCount).c_str())}, {}),
        streamFloor({STREAM_FLOOR_PATH, f.AreaTablePath(Fixtures::BoardName(kAreaCount).c_str()),
                     kOutputName},
                    {}, f.OutputDirectory()),
        fullTable(f, kAreaCount, 0, 0),
        filtered(f, kAreaCount, kEntriesPerList, kEntriesPerList),
        exclude100(f, kAreaCount, 0, 100),
        filtered100(f, kAreaCount, 100, 100) {
    for (size_t areas : kTableSizes) {
      growth.emplace_back(new Listing(f, areas, 0, 0));
      for (size_t size : kListSizes) growth.emplace_back(new Listing(f, areas, size, size));
    }
    for (const MixRun& mix : kMixes) {
      mixes.emplace_back(new Listing(f, kAreaCount, kEntriesPerList, kEntriesPerList, mix.name));
      mixes.emplace_back(new Listing(f, kAreaCount, 100, 100, mix.name));
    }
  }
  Command processFloor;
  Command usage;
  Listing emptyTable;
  Command readFloor;
  Command streamFloor;
  Listing fullTable;
  Listing filtered;
  Listing exclude100;
  Listing filtered100;
  std::vector<std::unique_ptr<Listing>> growth;  // by table size, then list size (0 first)
  std::vector<std::unique_ptr<Listing>> mixes;   // by kMixes, 1000 then 100 entries
};

std::string OutputPath(const Fixtures& fixtures) {
  return fixtures.OutputDirectory() + "/" + kOutputName;
}

size_t FileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : SIZE_MAX;
}

/// Runs each command once and checks that it does what it is timed for:
/// every listing run writes every area, the lists keeping none out.
bool CheckCommands(const Commands& commands, const Fixtures& fixtures) {
  struct Check {
    const Command& command;
    size_t listSize;  // SIZE_MAX: no list is written
    std::string what;
  };
  std::vector<Check> checks = {
      {commands.processFloor, SIZE_MAX, "/bin/true"},
      {commands.usage, SIZE_MAX, "usage"},
      {commands.readFloor, SIZE_MAX, "cat"},
      {commands.streamFloor, ListSizeOf(kAreaCount), "stream floor"},
  };
  for (const Listing* listing : {&commands.emptyTable, &commands.fullTable, &commands.filtered,
                                 &commands.exclude100, &commands.filtered100}) {
    checks.push_back({listing->command, ListSizeOf(listing->areas), "listing"});
  }
  for (const auto& listing : commands.mixes) {
    checks.push_back({listing->command, ListSizeOf(listing->areas), "mix listing"});
  }
  for (const auto& listing : commands.growth) {
    checks.push_back({listing->command, ListSizeOf(listing->areas),
                      "growth listing of " + std::to_string(listing->areas) + " areas"});
  }
  for (const Check& check : checks) {
    unlink(OutputPath(fixtures).c_str());
    bool ok = RunToEnd(check.command).exitedWithZero;
    if (ok && check.listSize != SIZE_MAX) ok = FileSize(OutputPath(fixtures)) == check.listSize;
    if (!ok) {
      std::fprintf(stderr, "arwalk_bench: the %s run does not do what it is timed for\n",
                   check.what.c_str());
      return false;
    }
  }
  return true;
}

/// A run with lists, set beside the run without them.
void TimeFiltered(benchmark::State& state, const Listing& listing, const Commands& commands,
                  const std::string& key) {
  TimeRuns(state, listing.command, key);
  if (state.error_occurred()) return;
  if (!Measured("full")) MeanSeconds()["full"] = MeanOfRuns(commands.fullTable.command, 10);
  state.counters["vs_no_lists"] = MeanSeconds()[key] / MeanSeconds()["full"];
  state.counters["ns_per_area_of_lists"] =
      (MeanSeconds()[key] - MeanSeconds()["full"]) / static_cast<double>(kAreaCount) * 1e9;
}

/// Registers a whole-run benchmark, timed by the wall clock in milliseconds.
template <class Body>
benchmark::internal::Benchmark* RegisterRun(const std::string& name, Body body) {
  return benchmark::RegisterBenchmark(name.c_str(), body)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

void RegisterRuns(const Commands& commands, const MatcherSample& sample) {
  RegisterRun("Run/true", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.processFloor, "true");
  });
  RegisterRun("Run/arwalk_usage", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.usage, "usage");
    ReportRatio(state, "usage", "true", "vs_true");
    ReportMemoryOver(state, "usage", "true");
  });
  RegisterRun("Run/arwalk_empty_table", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.emptyTable.command, "empty");
    ReportRatio(state, "empty", "true", "vs_true");
    ReportMemoryOver(state, "empty", "true");
  });
  RegisterRun("Run/cat_table_65536",
              [&commands](benchmark::State& state) { TimeRuns(state, commands.readFloor, "cat"); });
  RegisterRun("Run/stream_floor_65536", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.streamFloor, "floor");
  });
  RegisterRun("Run/arwalk_65536", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.fullTable.command, "full");
    ReportRatio(state, "full", "cat", "vs_cat");
    ReportRatio(state, "full", "floor", "vs_floor");
  });
  benchmark::RegisterBenchmark("InProcess/MatchWildcard_filter_pairs",
                               [&sample](benchmark::State& state) { TimeMatcher(state, sample); })
      ->Unit(benchmark::kMillisecond);
  RegisterRun("Run/arwalk_65536_include_exclude_1000", [&commands](benchmark::State& state) {
    TimeFiltered(state, commands.filtered, commands, "filtered");
  });
  RegisterRun("Run/arwalk_65536_exclude_100", [&commands](benchmark::State& state) {
    TimeFiltered(state, commands.exclude100, commands, "exclude100");
  });
  RegisterRun("Run/arwalk_65536_include_exclude_100", [&commands](benchmark::State& state) {
    TimeFiltered(state, commands.filtered100, commands, "filtered100");
  });
  for (size_t m = 0; m < std::size(kMixes); ++m) {
    for (size_t k = 0; k < 2; ++k) {
      const Listing& listing = *commands.mixes[2 * m + k];
      const std::string key = std::string(kMixes[m].name) + (k == 0 ? "_1000" : "_100");
      RegisterRun("Run/arwalk_65536_" + key, [&listing, &commands, key](benchmark::State& state) {
        TimeFiltered(state, listing, commands, key);
      });
    }
  }
  size_t at = 0;
  for (size_t areas : kTableSizes) {
    for (size_t k = 0; k <= std::size(kListSizes); ++k) {
      const Listing& listing = *commands.growth[at++];
      size_t entries = k == 0 ? 0 : kListSizes[k - 1];
      std::string name =
          "Growth/areas_" + std::to_string(areas) + "/entries_" + std::to_string(entries);
      RegisterRun(name, [&listing, name](benchmark::State& state) {
        TimeRuns(state, listing.command, name);
      });
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Lists lists = MakeLists(ListMix::kPlain);
  std::vector<Lists> mixLists;
  for (const MixRun& mix : kMixes) mixLists.push_back(MakeLists(mix.mix));
  Fixtures fixtures;
  if (!fixtures.Create(lists, mixLists)) {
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
