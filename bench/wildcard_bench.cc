// Speed of the wildcard matcher. On list entries against area names, the
// matcher is timed beside glibc fnmatch(3) and beside a plain byte compare of
// the two strings, the least any match can cost. The worst case the matcher
// allows, a star retried at every text position, is timed over text and
// pattern length with a complexity fit, to show that its work grows with the
// product of the two lengths and no faster.
#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "arwalk/lists/wildcard.h"
#include "rt/counted_string.h"

namespace {

// Entries of the kind an operator puts in an include or exclude list.
const char* const kEntries[] = {
    "*GAMES", "UTIL*", "[A-M]*",  "*[0-9]", "DISK??",  "#:12",      "PCGAMES",
    "*UTIL*", "WIN*",  "[!A-Z]*", "?????",  "UPLOADS", "*-ARCADE*", "SYSOP*",
};

// Area names of up to 18 characters.
const char* const kNames[] = {
    "PCGAMES",       "UTILITIES",   "DISK12",    "WINDOWS UTILS",  "GAMES-ARCADE",
    "SOUND & MUSIC", "UPLOADS",     "DISK1",     "TELEGARD UTILS", "OS/2 PROGRAMS",
    "ADULT GAMES",   "PROGRAMMING", "GRAPHICS",  "COMMUNICATIONS", "NEW FILES",
    "SYSOP ONLY",    "DOOR GAMES",  "HAM RADIO", "0-DAY UPLOADS",  "MISC. DOS UTILS",
};

struct Pair {
  rt::CountedString<255> name;  // the area's MatchName
  rt::CountedString<20> entry;  // the list entry
  std::string nameText;         // NUL-terminated copies for fnmatch
  std::string entryText;
};

const std::vector<Pair>& RealisticPairs() {
  static const std::vector<Pair> pairs = [] {
    std::vector<Pair> all;
    for (const char* entry : kEntries) {
      for (const char* name : kNames) {
        Pair pair;
        pair.name = rt::MakeCounted<255>(name);
        pair.entry = rt::MakeCounted<20>(entry);
        pair.nameText = name;
        pair.entryText = entry;
        all.push_back(pair);
      }
    }
    return all;
  }();
  return pairs;
}

/// Reports the time of one call besides the time of a pass over all pairs.
void CountCalls(benchmark::State& state, size_t callsPerIteration) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * callsPerIteration));
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(callsPerIteration),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Realistic_MatchWildcard(benchmark::State& state) {
  const std::vector<Pair>& pairs = RealisticPairs();
  for (auto _ : state) {
    for (const Pair& pair : pairs) {
      benchmark::DoNotOptimize(arwalk::MatchWildcard(pair.name, pair.entry));
    }
  }
  CountCalls(state, pairs.size());
}
BENCHMARK(BM_Realistic_MatchWildcard);

void BM_Realistic_Fnmatch(benchmark::State& state) {
  const std::vector<Pair>& pairs = RealisticPairs();
  for (auto _ : state) {
    for (const Pair& pair : pairs) {
      benchmark::DoNotOptimize(fnmatch(pair.entryText.c_str(), pair.nameText.c_str(), 0));
    }
  }
  CountCalls(state, pairs.size());
}
BENCHMARK(BM_Realistic_Fnmatch);

void BM_Realistic_PlainCompare(benchmark::State& state) {
  const std::vector<Pair>& pairs = RealisticPairs();
  for (auto _ : state) {
    for (const Pair& pair : pairs) {
      benchmark::DoNotOptimize(
          pair.name.Length() == pair.entry.Length() &&
          std::memcmp(pair.name.Data(), pair.entry.Data(), pair.name.Length()) == 0);
    }
  }
  CountCalls(state, pairs.size());
}
BENCHMARK(BM_Realistic_PlainCompare);

// The worst cases: each shape keeps the star retrying at every text position
// while reading as much of the pattern as it can per attempt. All are 20
// characters, the longest list entry, against 255 characters.
enum Shape : int {
  kLiteralTail,     // *AAAAAAAAAAAAAAAAAAB on A...AB: 18 A's match, then B fails
  kSetTail,         // *[A-A][A-A][A-A]AAAB: sets match, then B fails
  kNegatedSetTail,  // *A[!B][!B][!B][!B]?B: negated sets read whole, then B fails
  kWideSet,         // *[BCDEFGHIJKLMNOPQR]: every member read at every position
  kRetriedWideSet,  // *A[BCDEFGHIJKLMNOA]B: the last member matches, then B fails
};

/// A pattern of the shape, of `length` characters (at least 3).
std::string WorstPattern(int shape, size_t length) {
  std::string pattern = "*";
  switch (shape) {
    case kLiteralTail:
      pattern.append(length - 2, 'A');
      pattern += 'B';
      break;
    case kSetTail:
      while (pattern.size() + 5 <= length - 1) pattern += "[A-A]";
      pattern.append(length - 1 - pattern.size(), 'A');
      pattern += 'B';
      break;
    case kNegatedSetTail:
      pattern += 'A';
      while (pattern.size() + 4 <= length - 1) pattern += "[!B]";
      pattern.append(length - 1 - pattern.size(), '?');
      pattern += 'B';
      break;
    case kWideSet:
      pattern += '[';
      for (size_t member = 0; pattern.size() < length - 1; ++member) {
        pattern += static_cast<char>('B' + member % 25);
      }
      pattern += ']';
      break;
    case kRetriedWideSet:
      pattern += "A[";
      for (size_t member = 0; pattern.size() < length - 3; ++member) {
        pattern += static_cast<char>('B' + member % 25);
      }
      pattern += "A]B";
      break;
  }
  return pattern;
}

/// All A's; for the plain tail, whose end is checked first, the text ends in
/// the tail's B, so that the search for an earlier tail runs at every position.
std::string WorstText(int shape, size_t length) {
  std::string text(length, 'A');
  if (shape == kLiteralTail) text.back() = 'B';
  return text;
}

void TimeWorstCase(benchmark::State& state, int shape, size_t textLength, size_t patternLength) {
  const std::string text = WorstText(shape, textLength);
  const std::string pattern = WorstPattern(shape, patternLength);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        arwalk::MatchWildcard(text.data(), text.size(), pattern.data(), pattern.size()));
  }
  state.SetLabel(pattern.size() <= 24 ? pattern : pattern.substr(0, 21) + "...");
}

void BM_WorstCase_Shapes(benchmark::State& state) {
  TimeWorstCase(state, static_cast<int>(state.range(0)), 255, 20);
}
BENCHMARK(BM_WorstCase_Shapes)->DenseRange(kLiteralTail, kRetriedWideSet);

// The slowest shape above, the negated sets, over text and pattern length.
// A linear fit in each shows the work grows with the product of the lengths.

// Growth with the text length, the pattern fixed at 20 characters.
void BM_WorstCase_TextLength(benchmark::State& state) {
  const auto textLength = static_cast<size_t>(state.range(0));
  TimeWorstCase(state, kNegatedSetTail, textLength, 20);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WorstCase_TextLength)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Arg(96)
    ->Arg(128)
    ->Arg(192)
    ->Arg(255)
    ->Complexity(benchmark::oN);

// Growth with the pattern length, the text fixed at 255 characters.
void BM_WorstCase_PatternLength(benchmark::State& state) {
  const auto patternLength = static_cast<size_t>(state.range(0));
  TimeWorstCase(state, kNegatedSetTail, 255, patternLength);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WorstCase_PatternLength)
    ->Arg(8)
    ->Arg(12)
    ->Arg(20)
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->Arg(255)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
