// Whole-run timings of the lister. Every iteration starts a built program
// as a child in a session of its own, with standard input, output and error
// on /dev/null (so the console falls back to standard error and never waits
// on a terminal), and waits for it to end. Beside the time of a run each
// benchmark reports the child's peak resident memory from wait4(), which
// for a child of this benchmark is at least the benchmark's own size; the
// start-up runs also report their true peak (peak_rss_KiB), the median of
// runs made through bench/peak_rss, a parent of a few pages.
//
// The runs, in the order they execute, each set beside a floor run earlier
// in the same run of the binary:
//   /bin/true                      the floor of starting any process
//   arwalk                         the usage screen (over /bin/true)
//   arwalk --help                  the help text (over /bin/true)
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
#include <malloc.h>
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

#include "arwalk/lists/wildcard.h"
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
// The cliffs: boards and lists an adversary of the automaton would choose,
// whose states outgrow any memory (sets that tell the names' last few
// characters apart), or with an entry it cannot read. Each is set beside
// the run without lists on its own board.

enum class CliffBoard { kSpeedCheck, kCapitals, kLongNames, kRandomBytes };

struct CliffRow {
  const char* name;
  CliffBoard board;
  size_t entries;  // of each list
};

const CliffRow kCliffRows[] = {
    // `*[!X]?????[\x01-\x1F]`, the letter and the run of `?` varied.
    {"cliff_tail_set", CliffBoard::kSpeedCheck, 1000},
    // `*[!X][!Y][!Z][\x01-\x1F]*` after `[A-Z`, a set that never closes.
    {"cliff_bad_entry", CliffBoard::kSpeedCheck, 1000},
    // `*[!X][!Y][!Z][\x01-\x1F]*` on names of 8 to 17 random capitals.
    {"cliff_capitals", CliffBoard::kCapitals, 1000},
    // `*[!X][!Y][!Z][\x80-\xFF]*` on names of 255 capitals.
    {"cliff_long_names", CliffBoard::kLongNames, 1000},
    // `*[!c]???[!d][\x01-\x1F]` on names of 1 to 17 random bytes 32 to 255.
    {"cliff_random_bytes", CliffBoard::kRandomBytes, 450},
    // `*[!X]?????[#$%&]`: the first row with a set of printable characters
    // at the end, which no name of the board holds but which the automaton
    // cannot tell from the name's characters before it runs: its states
    // fill its memory and are made again.
    {"cliff_printable", CliffBoard::kSpeedCheck, 1000},
};

const char* CliffBoardName(CliffBoard board) {
  switch (board) {
    case CliffBoard::kSpeedCheck:
      return "areas_65536";
    case CliffBoard::kCapitals:
      return "capitals_65536";
    case CliffBoard::kLongNames:
      return "long_names_65536";
    case CliffBoard::kRandomBytes:
      return "random_bytes_65536";
  }
  return "";
}

/// A byte from 32 to 255 that upper-casing leaves as it is and that does
/// not close a set.
char CliffByte(areawalk_test::SplitMix64& random) {
  for (;;) {
    const char c = static_cast<char>(32 + random.Below(224));
    if (!(c >= 'a' && c <= 'z') && c != ']') return c;
  }
}

char Capital(areawalk_test::SplitMix64& random) {
  return static_cast<char>('A' + random.Below(26));
}

std::string CliffEntry(const CliffRow& row, size_t k, areawalk_test::SplitMix64& random) {
  const std::string control = "[\x01-\x1F]";
  if (row.board == CliffBoard::kRandomBytes) {
    return std::string("*[!") + CliffByte(random) + "]???[!" + CliffByte(random) + "]" + control;
  }
  if (std::string(row.name) == "cliff_tail_set" || std::string(row.name) == "cliff_printable") {
    return std::string("*[!") + static_cast<char>('A' + k % 26) + "]" +
           std::string(1 + (k / 26) % 10, '?') +
           (std::string(row.name) == "cliff_printable" ? "[#$%&]" : control);
  }
  std::string entry = "*";
  for (int n = 0; n < 3; ++n) entry += std::string("[!") + Capital(random) + "]";
  return entry + (row.board == CliffBoard::kLongNames ? "[\x80-\xFF]*" : control + "*");
}

/// The include list ends in an entry that selects every name of these
/// boards (each begins with a byte from 32 on), once it is tried.
Lists MakeCliffLists(const CliffRow& row) {
  areawalk_test::SplitMix64 random(0xC11F'F000 + row.entries + std::string(row.name).size());
  Lists lists;
  const bool bad = std::string(row.name) == "cliff_bad_entry";
  if (bad) {
    lists.include.push_back("[A-Z");
    lists.exclude.push_back("[A-Z");
  }
  for (size_t k = 0; lists.include.size() < row.entries - 1; ++k)
    lists.include.push_back(CliffEntry(row, k, random));
  for (size_t k = 0; lists.exclude.size() < row.entries; ++k)
    lists.exclude.push_back(CliffEntry(row, k, random));
  lists.include.push_back("[ -\xFF]*");
  return lists;
}

/// The table of a cliff's own board: 65536 areas.
std::string CliffTable(CliffBoard board) {
  areawalk_test::SplitMix64 random(0xB0A2'DC11 + static_cast<uint64_t>(board));
  std::string table;
  table.reserve(kAreaCount * board_records::kAreaSize);
  for (size_t i = 0; i < kAreaCount; ++i) {
    std::string name;
    if (board == CliffBoard::kCapitals) {
      for (size_t n = 8 + random.Below(10); n > 0; --n) name += Capital(random);
    } else if (board == CliffBoard::kRandomBytes) {
      for (size_t n = 1 + random.Below(17); n > 0; --n)
        name += static_cast<char>(32 + random.Below(224));
    } else {
      // 255 capitals from offset 42 on: the Directory's length byte and
      // characters (offset 59 on) are capitals too.
      std::string record(board_records::kAreaSize, '\0');
      record[board_records::kMatchNameOffset] = static_cast<char>(255);
      for (size_t n = 0; n < 255; ++n)
        record[board_records::kMatchNameOffset + 1 + n] = Capital(random);
      table += record;
      continue;
    }
    table += board_records::AreaRecord(name, AreaDirectory(i));
  }
  return table;
}

/// The size of the list written for a table: each Directory and a line end.
size_t ListSizeOfTable(const std::string& table) {
  size_t size = 0;
  for (size_t at = 0; at + board_records::kAreaSize <= table.size();
       at += board_records::kAreaSize) {
    size += static_cast<uint8_t>(table[at + board_records::kDirectoryOffset]) + 2;
  }
  return size;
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
  /// The boards, the plain lists of every size, 1000 and 100 entries
  /// of each mix in `mixLists` (in the order of kMixes), and the cliffs'
  /// boards and lists (in the order of kCliffRows).
  bool Create(const Lists& lists, const std::vector<Lists>& mixLists,
              const std::vector<Lists>& cliffLists) {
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
    listSizes_[BoardName(kAreaCount)] = ListSizeOf(kAreaCount);
    for (CliffBoard board :
         {CliffBoard::kCapitals, CliffBoard::kLongNames, CliffBoard::kRandomBytes}) {
      const std::string table = CliffTable(board);
      listSizes_[CliffBoardName(board)] = ListSizeOfTable(table);
      if (!MakeBoardOf(CliffBoardName(board), table)) return false;
    }
    for (size_t r = 0; r < cliffLists.size(); ++r) {
      if (!MakeFile(IncludePath(kCliffRows[r].entries, kCliffRows[r].name),
                    ListText(cliffLists[r].include)) ||
          !MakeFile(ExcludePath(kCliffRows[r].entries, kCliffRows[r].name),
                    ListText(cliffLists[r].exclude))) {
        return false;
      }
    }
    return MakeDirectory(OutputDirectory());
  }

  /// The size of the list written for every area of the board.
  size_t ListSizeOfBoard(const std::string& board) const { return listSizes_.at(board); }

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
    return MakeBoardOf(board, AreaTable(areaCount));
  }

  bool MakeBoardOf(const char* board, const std::string& table) {
    std::string dataDirectory = BoardPath(board) + "/data/";
    return MakeDirectory(BoardPath(board)) && MakeDirectory(dataDirectory) &&
           MakeFile(BoardPath(board) + "/CONFIG.TG", board_records::ConfigRecord(dataDirectory)) &&
           MakeFile(AreaTablePath(board), table);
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
  std::map<std::string, size_t> listSizes_;  // by board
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
}

/// Adds the ratio of this run to an earlier one, when that one has run.
void ReportRatio(benchmark::State& state, const std::string& key, const std::string& base,
                 const char* counter) {
  if (state.error_occurred() || !Measured(key) || !Measured(base)) return;
  state.counters[counter] = MeanSeconds()[key] / MeanSeconds()[base];
}

/// The peak resident memory of one run of the command, in KiB, as
/// bench/peak_rss measures it from a parent of its own; 0 when that failed.
long TruePeakKiB(const Command& command) {
  int report[2];
  if (pipe(report) != 0) return 0;
  // Made before the fork: the child makes only async-signal-safe calls.
  std::string reportFd = std::to_string(report[1]);
  std::vector<char*> argv = {const_cast<char*>(PEAK_RSS_PATH), reportFd.data(),
                             const_cast<char*>(command.Path())};
  for (char* const* word = command.Argv(); *word != nullptr; ++word) argv.push_back(*word);
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(126);
    if (setsid() < 0 || chdir(command.Directory()) != 0) _exit(126);
    execve(PEAK_RSS_PATH, argv.data(), command.Envp());
    _exit(127);
  }
  close(report[1]);
  char text[32] = {};
  ssize_t length = pid > 0 ? read(report[0], text, sizeof text - 1) : -1;
  close(report[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (length <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  return std::strtol(text, nullptr, 10);
}

/// The true peak memories of the start-up runs, by benchmark.
std::map<std::string, long>& TruePeakKiBs() {
  static std::map<std::string, long> peaks;
  return peaks;
}

/// Adds the median true peak of 21 runs of the command (made after the
/// timed ones, so they cost the timing nothing), and how far it lies over
/// the base's when that one has run.
void ReportTruePeak(benchmark::State& state, const Command& command, const std::string& key,
                    const std::string& base) {
  if (state.error_occurred()) return;
  std::vector<long> peaks;
  for (int i = 0; i < 21; ++i) peaks.push_back(TruePeakKiB(command));
  std::sort(peaks.begin(), peaks.end());
  if (peaks.front() == 0) return;
  long median = peaks[peaks.size() / 2];
  TruePeakKiBs()[key] = median;
  state.counters["peak_rss_KiB"] = static_cast<double>(median);
  if (key != base && TruePeakKiBs().count(base) != 0) {
    state.counters["peak_over_true_KiB"] = static_cast<double>(median - TruePeakKiBs()[base]);
  }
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

std::vector<std::string> BoardEnvironment(const Fixtures& fixtures, const std::string& board) {
  return {"TELEGARD=" + fixtures.BoardPath(board.c_str()), "PATH=/usr/bin:/bin"};
}

std::vector<std::string> BoardEnvironment(const Fixtures& fixtures, size_t areas) {
  return BoardEnvironment(fixtures, Fixtures::BoardName(areas));
}

// The output list is named relative to the child's directory: a host path
// would begin with "/" and be read as an option.
constexpr char kOutputName[] = "AREAS.LST";

/// A listing run over the table of `areas`, with include and exclude lists
/// of `includeSize` and `excludeSize` entries (0: not given).
std::vector<std::string> ListingWords(const Fixtures& f, size_t includeSize, size_t excludeSize,
                                      const std::string& mix, const std::string& program) {
  std::vector<std::string> words = {program, kOutputName};
  if (includeSize > 0) words.push_back("/I:" + f.IncludePath(includeSize, mix));
  if (excludeSize > 0) words.push_back("/X:" + f.ExcludePath(excludeSize, mix));
  return words;
}

struct Listing {
  Listing(const Fixtures& f, size_t areas, size_t includeSize, size_t excludeSize,
          const std::string& mix = "", const std::string& program = ARWALK_PATH)
      : areas(areas),
        listSize(ListSizeOf(areas)),
        command(ListingWords(f, includeSize, excludeSize, mix, program), BoardEnvironment(f, areas),
                f.OutputDirectory()) {}
  /// A run over the board of a cliff, with that cliff's lists or none.
  Listing(const Fixtures& f, const CliffRow& row, bool withLists, const std::string& program)
      : areas(kAreaCount),
        listSize(f.ListSizeOfBoard(CliffBoardName(row.board))),
        command(ListingWords(f, withLists ? row.entries : 0, withLists ? row.entries : 0, row.name,
                             program),
                BoardEnvironment(f, CliffBoardName(row.board)), f.OutputDirectory()) {}
  size_t areas;
  size_t listSize;  // of every area of its board
  Command command;
};

/// The runs of the cliffs by one build of the lister: each row with its
/// lists and without them, on its own board.
struct CliffRuns {
  CliffRuns(const Fixtures& f, const std::string& program) {
    for (const CliffRow& row : kCliffRows) {
      withLists.emplace_back(new Listing(f, row, true, program));
      noLists.emplace_back(new Listing(f, row, false, program));
    }
  }
  std::vector<std::unique_ptr<Listing>> withLists;  // by kCliffRows
  std::vector<std::unique_ptr<Listing>> noLists;
};

struct Commands {
  explicit Commands(const Fixtures& f)
      : fixtures(f),
        processFloor({"/bin/true"}, {}),
        usage({ARWALK_PATH}, BoardEnvironment(f, 0)),
        help({ARWALK_PATH, "--help"}, BoardEnvironment(f, 0)),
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
    // Another build of the lister, to set beside this one in the same run.
    if (const char* other = std::getenv("ARWALK_BENCH_OTHER"); other != nullptr && *other != 0) {
      otherProgram = other;
      otherFull.reset(new Listing(f, kAreaCount, 0, 0, "", other));
      otherFiltered.reset(new Listing(f, kAreaCount, kEntriesPerList, kEntriesPerList, "", other));
      for (const MixRun& mix : kMixes) {
        otherMixes.emplace_back(
            new Listing(f, kAreaCount, kEntriesPerList, kEntriesPerList, mix.name, other));
        otherMixes.emplace_back(new Listing(f, kAreaCount, 100, 100, mix.name, other));
      }
      otherCliffs.reset(new CliffRuns(f, other));
    }
  }
  const Fixtures& fixtures;
  Command processFloor;
  Command usage;
  Command help;
  Listing emptyTable;
  Command readFloor;
  Command streamFloor;
  Listing fullTable;
  Listing filtered;
  Listing exclude100;
  Listing filtered100;
  std::vector<std::unique_ptr<Listing>> growth;  // by table size, then list size (0 first)
  std::vector<std::unique_ptr<Listing>> mixes;   // by kMixes, 1000 then 100 entries
  CliffRuns cliffs{fixtures, ARWALK_PATH};
  // The same runs by the build named in ARWALK_BENCH_OTHER, when given.
  std::string otherProgram;
  std::unique_ptr<Listing> otherFull;
  std::unique_ptr<Listing> otherFiltered;
  std::vector<std::unique_ptr<Listing>> otherMixes;
  std::unique_ptr<CliffRuns> otherCliffs;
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
    bool someLeftOut = false;  // the lists may leave some areas out: at most listSize bytes
  };
  std::vector<Check> checks = {
      {commands.processFloor, SIZE_MAX, "/bin/true"},
      {commands.usage, SIZE_MAX, "usage"},
      {commands.help, SIZE_MAX, "--help"},
      {commands.readFloor, SIZE_MAX, "cat"},
      {commands.streamFloor, ListSizeOf(kAreaCount), "stream floor"},
  };
  for (const Listing* listing : {&commands.emptyTable, &commands.fullTable, &commands.filtered,
                                 &commands.exclude100, &commands.filtered100}) {
    checks.push_back({listing->command, listing->listSize, "listing"});
  }
  for (const auto& listing : commands.mixes) {
    checks.push_back({listing->command, listing->listSize, "mix listing"});
  }
  std::vector<const CliffRuns*> cliffRuns = {&commands.cliffs};
  if (commands.otherCliffs) {
    cliffRuns.push_back(commands.otherCliffs.get());
    checks.push_back({commands.otherFull->command, commands.otherFull->listSize, "other listing"});
    for (const auto& listing : commands.otherMixes) {
      checks.push_back({listing->command, listing->listSize, "other mix listing"});
    }
  }
  for (const CliffRuns* runs : cliffRuns) {
    for (size_t r = 0; r < std::size(kCliffRows); ++r) {
      // The other build's slowest rows are checked when they are timed.
      if (runs != &commands.cliffs) break;
      // Names of 18 characters end in the length byte of the Directory (a
      // control character), which most of the speed check's board's cliff
      // lists exclude; the other boards' names hold none.
      checks.push_back({runs->withLists[r]->command, runs->withLists[r]->listSize,
                        std::string(kCliffRows[r].name) + " listing",
                        kCliffRows[r].board == CliffBoard::kSpeedCheck});
      checks.push_back({runs->noLists[r]->command, runs->noLists[r]->listSize,
                        std::string(kCliffRows[r].name) + " listing without lists"});
    }
  }
  for (const auto& listing : commands.growth) {
    checks.push_back({listing->command, ListSizeOf(listing->areas),
                      "growth listing of " + std::to_string(listing->areas) + " areas"});
  }
  for (const Check& check : checks) {
    unlink(OutputPath(fixtures).c_str());
    bool ok = RunToEnd(check.command).exitedWithZero;
    if (ok && check.listSize != SIZE_MAX) {
      const size_t size = FileSize(OutputPath(fixtures));
      ok = check.someLeftOut ? size <= check.listSize : size == check.listSize;
    }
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

/// A run with lists, set beside the run without lists on the same board by
/// the same build (`base`, timed now when it has not run yet).
void TimeAgainst(benchmark::State& state, const Listing& listing, const Listing& base,
                 const std::string& key, const std::string& baseKey) {
  TimeRuns(state, listing.command, key);
  if (state.error_occurred()) return;
  if (!Measured(baseKey)) MeanSeconds()[baseKey] = MeanOfRuns(base.command, 10);
  state.counters["vs_no_lists"] = MeanSeconds()[key] / MeanSeconds()[baseKey];
  state.counters["ns_per_area_of_lists"] =
      (MeanSeconds()[key] - MeanSeconds()[baseKey]) / static_cast<double>(kAreaCount) * 1e9;
}

/// Registers a whole-run benchmark, timed by the wall clock in milliseconds.
template <class Body>
benchmark::internal::Benchmark* RegisterRun(const std::string& name, Body body) {
  return benchmark::RegisterBenchmark(name.c_str(), body)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

/// The cliffs' rows and the runs without lists on their boards (one for the
/// board of the speed check, which is `Run/arwalk_65536`'s).
void RegisterCliffs(const CliffRuns& runs, const std::string& prefix) {
  const std::string keyPrefix = prefix.empty() ? "" : "other_";
  for (size_t r = 0; r < std::size(kCliffRows); ++r) {
    const CliffRow& row = kCliffRows[r];
    const Listing& listing = *runs.withLists[r];
    const Listing& base = *runs.noLists[r];
    const std::string board = CliffBoardName(row.board);
    const std::string baseKey = keyPrefix + "no_lists_" + board;
    if (row.board != CliffBoard::kSpeedCheck || r == 0) {
      RegisterRun(
          prefix + "Run/arwalk_" + board + "_no_lists",
          [&base, baseKey](benchmark::State& state) { TimeRuns(state, base.command, baseKey); });
    }
    const std::string key = keyPrefix + row.name;
    RegisterRun(prefix + "Run/arwalk_65536_" + row.name,
                [&listing, &base, key, baseKey](benchmark::State& state) {
                  TimeAgainst(state, listing, base, key, baseKey);
                });
  }
}

void RegisterRuns(const Commands& commands, const MatcherSample& sample) {
  RegisterRun("Run/true", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.processFloor, "true");
    ReportTruePeak(state, commands.processFloor, "true", "true");
  });
  RegisterRun("Run/arwalk_usage", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.usage, "usage");
    ReportRatio(state, "usage", "true", "vs_true");
    ReportTruePeak(state, commands.usage, "usage", "true");
  });
  RegisterRun("Run/arwalk_help", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.help, "help");
    ReportRatio(state, "help", "true", "vs_true");
    ReportTruePeak(state, commands.help, "help", "true");
  });
  RegisterRun("Run/arwalk_empty_table", [&commands](benchmark::State& state) {
    TimeRuns(state, commands.emptyTable.command, "empty");
    ReportRatio(state, "empty", "true", "vs_true");
    ReportTruePeak(state, commands.emptyTable.command, "empty", "true");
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
  RegisterCliffs(commands.cliffs, "");
  if (commands.otherCliffs) {
    // The other build: its own run without lists is the base of its runs.
    const Commands* all = &commands;
    RegisterRun("Other/Run/arwalk_65536", [all](benchmark::State& state) {
      TimeRuns(state, all->otherFull->command, "other_full");
    });
    RegisterRun("Other/Run/arwalk_65536_include_exclude_1000", [all](benchmark::State& state) {
      TimeAgainst(state, *all->otherFiltered, *all->otherFull, "other_filtered", "other_full");
    });
    for (size_t m = 0; m < std::size(kMixes); ++m) {
      for (size_t k = 0; k < 2; ++k) {
        const Listing& listing = *commands.otherMixes[2 * m + k];
        const std::string key = std::string(kMixes[m].name) + (k == 0 ? "_1000" : "_100");
        RegisterRun("Other/Run/arwalk_65536_" + key, [&listing, all, key](benchmark::State& state) {
          TimeAgainst(state, listing, *all->otherFull, "other_" + key, "other_full");
        });
      }
    }
    RegisterCliffs(*commands.otherCliffs, "Other/");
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
  std::vector<Lists> cliffLists;
  for (const CliffRow& row : kCliffRows) cliffLists.push_back(MakeCliffLists(row));
  Fixtures fixtures;
  if (!fixtures.Create(lists, mixLists, cliffLists)) {
    std::fprintf(stderr, "arwalk_bench: cannot build the fixtures\n");
    fixtures.Remove();
    return 1;
  }
  // The tables were built in memory: the heap they leave free is given
  // back, since a forked child starts from this process's pages and
  // would count them in its peak.
  malloc_trim(0);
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
