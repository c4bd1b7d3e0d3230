// Speed of a list's index in this process: the test of one area against
// lists of 1 to 1000 entries, each candidate the index offers tested with
// the matcher as the lister does. The names and entries are of the shapes
// arwalk_bench generates; the lists select no area, so every area costs a
// full look-up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "arwalk/filter_index.h"
#include "arwalk/wildcard.h"

namespace {

const char* const kPlatforms[] = {"PC",    "DOS", "WIN", "OS2",   "AMIGA", "MAC",   "UNIX", "C64",
                                  "ATARI", "NEW", "OLD", "SYSOP", "HAM",   "ADULT", "DOOR", "MISC"};
const char* const kCategories[] = {
    "GAMES",    "UTILS",   "GRAPHICS", "SOUND", "MUSIC",   "TEXT",    "COMM",  "PROGRAMMING",
    "BUSINESS", "UPLOADS", "DISK",     "FONTS", "EDITORS", "NETWORK", "DEMOS", "NEWS"};
const char* const kForeign[] = {"QUAKE", "BBS",   "ZIP",   "ANSI", "VGA",
                                "MIDI",  "RIP",   "FIDO",  "QWK",  "TAGLINE",
                                "NODES", "SHARE", "LINUX", "KIDS", "HUMOR"};

std::vector<std::string> Names() {
  static const char* const kSeparators[] = {"", " ", "-"};
  std::vector<std::string> names;
  for (size_t i = 0; i < 4096; ++i) {
    std::string name = kPlatforms[i % 16];
    name += kSeparators[i % 3];
    name += kCategories[(i / 16) % 16];
    if ((i / 256) % 11 > 0) name += std::to_string((i / 256) % 11);
    names.push_back(name.substr(0, 18));
  }
  return names;
}

/// Entry `k`: a known word and a foreign one in the shapes operators write.
std::string Entry(size_t k) {
  std::string known = k % 2 == 0 ? kPlatforms[(k / 7) % 16] : kCategories[(k / 7) % 16];
  std::string foreign = kForeign[(k / 3) % 15];
  switch (k % 7) {
    case 0:
      return "*" + foreign;
    case 1:
      return foreign + "*";
    case 2:
      return known + "*" + foreign;
    case 3:
      return known + "??" + foreign;
    case 4:
      return "#:" + std::to_string(900000 + k);
    case 5:
      return known + "-" + foreign + "*";
    default:
      return "*" + known + "*" + foreign;
  }
}

struct Lookup {
  const std::vector<std::string>* entries;
  const std::string* name;
};

bool Candidate(const void* context, uint16_t number, bool byNumber) {
  const auto& lookup = *static_cast<const Lookup*>(context);
  const std::string& entry = (*lookup.entries)[number];
  if (byNumber) return false;  // no entry's number is an area's
  return arwalk::MatchWildcard(lookup.name->data(), lookup.name->size(), entry.data(),
                               entry.size());
}

void BM_LookUp(benchmark::State& state) {
  static arwalk::FilterIndex index;
  std::vector<std::string> entries;
  for (size_t k = 0; entries.size() < static_cast<size_t>(state.range(0)); ++k) {
    std::string entry = Entry(k).substr(0, 20);
    entries.push_back(entry);
  }
  arwalk::ClearFilterIndex(index);
  for (size_t i = 0; i < entries.size(); ++i) {
    arwalk::AddToFilterIndex(index, static_cast<uint16_t>(i), entries[i].data(), entries[i].size());
  }
  const std::vector<std::string> names = Names();
  size_t at = 0;
  for (auto _ : state) {
    const std::string& name = names[at++ % names.size()];
    Lookup lookup{&entries, &name};
    benchmark::DoNotOptimize(arwalk::LookUpFilterIndex(
        index, name.data(), name.size(), static_cast<int32_t>(at), Candidate, &lookup));
  }
}
BENCHMARK(BM_LookUp)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
