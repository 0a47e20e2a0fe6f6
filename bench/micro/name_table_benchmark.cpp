// Interning the names of a large walk: 3,000,000 names of which about half repeat, in walk
// order, with and without asking for the index's places a few names ahead as the walk does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "name_table.h"
#include "name_vocabulary.h"

namespace {

const std::vector<std::string>& WalkNames() {
  static const std::vector<std::string> names = [] {
    zwil::bench::RandomSource random(11);
    std::vector<std::string> distinct;
    for (int i = 0; i < 1'500'000; ++i) {
      distinct.push_back(zwil::bench::CommonFileName(random, 0.1) + std::to_string(i));
    }
    std::vector<std::string> list;
    for (int i = 0; i < 3'000'000; ++i) {
      list.push_back(distinct[random.Below(static_cast<std::uint64_t>(distinct.size()))]);
    }
    return list;
  }();
  return names;
}

void BM_InternWalkNames(benchmark::State& state) {
  const bool ahead = state.range(0) != 0;
  const auto& names = WalkNames();
  for (auto _ : state) {
    zwil::NameTable table;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (ahead && i + 8 < names.size()) table.PrefetchPlace(zwil::NameTable::HashOf(names[i + 8]));
      if (ahead && i + 4 < names.size())
        table.PrefetchStoredText(zwil::NameTable::HashOf(names[i + 4]));
      benchmark::DoNotOptimize(table.Intern(names[i]));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_InternWalkNames)->ArgName("ahead")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
