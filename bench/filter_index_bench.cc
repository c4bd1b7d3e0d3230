// Speed of a list's index in this process: the test of one area against
// lists of 1 to 1000 entries (100 and 1000 of the other mixes), each
// candidate the index offers tested with the matcher as the lister does,
// and the load of 1000 entries into the index. The names and entries are
// those arwalk_bench generates; the lists select no name, so every name
// costs a full look-up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "arwalk/lists/filter_index.h"
#include "arwalk/lists/wildcard.h"
#include "tests/common/board_lists.h"
#include "tests/common/splitmix64.h"

namespace {

constexpr size_t kNames = 4096;
constexpr size_t kBeyond = 900000;  // above every number the names are asked with

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (size_t i = 0; i < kNames; ++i) names.push_back(areawalk_test::AreaMatchName(i * 16 + i / 8));
  return names;
}

bool MatchesAny(const std::string& entry, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (arwalk::MatchWildcard(name.data(), name.size(), entry.data(), entry.size())) return true;
  }
  return false;
}

/// `count` distinct entries of the mix that select none of the names.
std::vector<std::string> Entries(areawalk_test::ListMix mix, size_t count) {
  static const std::vector<std::string> names = Names();
  areawalk_test::SplitMix64 random(0xF11E + static_cast<uint64_t>(mix));
  std::set<std::string> taken;
  std::vector<std::string> entries;
  for (size_t k = 0; entries.size() < count && k < 100 * count; ++k) {
    std::string entry = areawalk_test::CutTo(areawalk_test::MixEntry(mix, k, kBeyond, random), 20);
    if (taken.insert(entry).second && !MatchesAny(entry, names)) entries.push_back(entry);
  }
  return entries;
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
  const std::vector<std::string> entries = Entries(
      static_cast<areawalk_test::ListMix>(state.range(1)), static_cast<size_t>(state.range(0)));
  arwalk::ClearFilterIndex(index);
  for (size_t i = 0; i < entries.size(); ++i) {
    arwalk::AddToFilterIndex(index, static_cast<uint16_t>(i), entries[i].data(), entries[i].size());
  }
  arwalk::SealFilterIndex(index);
  const std::vector<std::string> names = Names();
  size_t at = 0;
  for (auto _ : state) {
    const std::string& name = names[at++ % names.size()];
    Lookup lookup{&entries, &name};
    benchmark::DoNotOptimize(arwalk::LookUpFilterIndex(
        index, name.data(), name.size(), static_cast<int32_t>(at), Candidate, &lookup));
  }
}
BENCHMARK(BM_LookUp)
    ->ArgNames({"entries", "mix"})
    ->ArgsProduct({{1, 10, 100, 1000}, {0}})
    ->ArgsProduct({{100, 1000}, {1, 2, 3, 4, 5, 6, 7, 8}});

/// The load of a list of 1000 entries of each mix into the index.
void BM_Load(benchmark::State& state) {
  static arwalk::FilterIndex index;
  const std::vector<std::string> entries =
      Entries(static_cast<areawalk_test::ListMix>(state.range(0)), 1000);
  for (auto _ : state) {
    arwalk::ClearFilterIndex(index);
    for (size_t i = 0; i < entries.size(); ++i) {
      arwalk::AddToFilterIndex(index, static_cast<uint16_t>(i), entries[i].data(),
                               entries[i].size());
    }
    arwalk::SealFilterIndex(index);
    benchmark::DoNotOptimize(index.restFirst);
  }
}
BENCHMARK(BM_Load)->ArgName("mix")->DenseRange(0, 8);

}  // namespace

BENCHMARK_MAIN();
