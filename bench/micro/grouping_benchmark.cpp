// Grouping of a million file records as the engine's grouping step does it after the walk:
// pointers to the records in 256 buckets by the first byte of the folded name, each bucket put
// in record order by the engine's SortInRecordOrder (record_sort.h), then adjacent records of
// equal name (and, in the size criterion, equal size) appended to the results. The names are
// interned in a NameTable, as the walk does.
//
// The loop around the sort is a private member of the engine's search object, so this
// benchmark repeats it. BM_SearchTree runs a whole search through the C interface on an
// existing tree (ZWIL_BENCH_TREE, e.g. a tree of bench/run) for a figure that includes the walk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "file_entry.h"
#include "name_table.h"
#include "name_vocabulary.h"
#include "record_sort.h"
#include "search_run.h"
#include "zwilscan.h"

namespace {

using zwil::FileEntry;
using Buckets = std::array<std::vector<FileEntry*>, 256>;

constexpr std::size_t kEntries = 1'000'000;

// Names and records of the million files: three names in four come from a shared pool, so
// about half the records are in groups, as in a tree with many copies.
struct MillionRecords {
  zwil::NameTable table;
  std::vector<FileEntry> entries;
  Buckets buckets;

  MillionRecords() {
    zwil::bench::RandomSource random(11);
    std::vector<std::string> pool;
    for (std::size_t i = 0; i < kEntries / 6; ++i) {
      pool.push_back(zwil::bench::CommonFileName(random, 0.08));
    }
    entries.resize(kEntries);
    for (std::size_t i = 0; i < kEntries; ++i) {
      std::string name = random.Chance(0.75) ? pool[random.Below(pool.size())]
                                             : zwil::bench::UniqueFileName(random, i, 0.05);
      if (random.Chance(0.25)) name = zwil::bench::CaseVariant(random, name);
      FileEntry& entry = entries[i];
      entry.FileName = table.Intern(name);
      entry.FoldedName = table.Intern(zwil::bench::FoldAscii(name));
      entry.Directory = "/some/directory";
      entry.Size = static_cast<std::int64_t>(random.Below(101));
      buckets[static_cast<unsigned char>(entry.FoldedName[0])].push_back(&entry);
    }
  }
};

const MillionRecords& Records() {
  static const MillionRecords records;
  return records;
}

void BM_GroupMillionEntries(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const Buckets& pristine = Records().buckets;
  std::size_t grouped = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Buckets buckets = pristine;
    std::vector<const FileEntry*> results;
    state.ResumeTiming();
    for (auto& bucket : buckets) {
      if (bucket.size() < 2) continue;
      zwil::SortInRecordOrder(bucket);
      bool noGroupOpen = true;
      for (std::size_t i = 1; i < bucket.size(); ++i) {
        if (bucket[i - 1]->FoldedName == bucket[i]->FoldedName &&
            (mode == 0 || bucket[i - 1]->Size == bucket[i]->Size)) {
          if (noGroupOpen) results.push_back(bucket[i - 1]);
          noGroupOpen = false;
          results.push_back(bucket[i]);
        } else {
          noGroupOpen = true;
        }
      }
    }
    grouped = results.size();
    benchmark::DoNotOptimize(results.data());
    state.PauseTiming();
    results = {};
    buckets = {};
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(grouped) + " records grouped");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEntries));
}
BENCHMARK(BM_GroupMillionEntries)
    ->ArgName("mode")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_SearchTree(benchmark::State& state) {
  const char* tree = std::getenv("ZWIL_BENCH_TREE");
  if (tree == nullptr || *tree == '\0') {
    state.SkipWithError("set ZWIL_BENCH_TREE to a directory to search");
    return;
  }
  ZwilCreateObj();
  std::int32_t records = 0;
  for (auto _ : state) {
    zwil::results::StartSearch(
        {.Directories = {tree}, .Criterion = static_cast<std::int32_t>(state.range(0))});
    while (zwil::results::SearchIsRunning()) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    records = ZwilGetDuplicatedFileInfoSize();
  }
  ZwilDestroyObj();
  state.SetLabel(std::to_string(records) + " records");
}
BENCHMARK(BM_SearchTree)
    ->ArgName("mode")
    ->Arg(ZWIL_MATCH_NAME)
    ->Arg(ZWIL_MATCH_SIZE)
    ->Arg(ZWIL_MATCH_CONTENT)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
