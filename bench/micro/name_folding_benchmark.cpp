// FoldName and FoldingKeepsName over names like those of the benchmark trees.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "name_folding.h"
#include "name_vocabulary.h"

namespace {

using zwil::CodePage;

// 100,000 names: a tenth Japanese, a quarter with capitals changed.
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    zwil::bench::RandomSource random(7);
    std::vector<std::string> list;
    for (int i = 0; i < 100'000; ++i) {
      std::string name = zwil::bench::CommonFileName(random, 0.1);
      if (random.Chance(0.25)) name = zwil::bench::CaseVariant(random, name);
      list.push_back(std::move(name));
    }
    return list;
  }();
  return names;
}

void BM_FoldName(benchmark::State& state) {
  const auto codePage = static_cast<CodePage>(state.range(0));
  const auto& names = Names();
  for (auto _ : state) {
    for (const auto& name : names) benchmark::DoNotOptimize(zwil::FoldName(name, codePage));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_FoldName)
    ->ArgName("codepage")
    ->Arg(static_cast<int>(CodePage::SingleByte))
    ->Arg(static_cast<int>(CodePage::Utf8))
    ->Arg(static_cast<int>(CodePage::Cp932));

// The check the engine makes for every file before it folds.
void BM_FoldingKeepsName(benchmark::State& state) {
  const auto& names = Names();
  for (auto _ : state) {
    for (const auto& name : names) {
      benchmark::DoNotOptimize(zwil::FoldingKeepsName(name, CodePage::Utf8));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_FoldingKeepsName);

}  // namespace
