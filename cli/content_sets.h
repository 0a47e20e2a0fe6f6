// Splits runs of files into sets of byte-identical files on several threads at once, and
// hands the results back in the order the runs came, so the output reads as if one thread had
// done it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "duplicate_groups.h"

namespace zwil::cli {

class ContentSetSplitter {
 public:
  using UseSets = std::function<void(const ContentSets&)>;

  // `use` is called on the caller's thread, once per run, in the order the runs came. The
  // memory budget and the open files of `limits` are shared by the threads; once its stop flag
  // is set, the runs still queued or being compared are handed out as stopped.
  ContentSetSplitter(std::size_t threads, const ComparisonLimits& limits, UseSets use);
  // Waits for every run given and hands out the rest of the results.
  ~ContentSetSplitter();
  ContentSetSplitter(const ContentSetSplitter&) = delete;
  ContentSetSplitter& operator=(const ContentSetSplitter&) = delete;

  // Queues a run; hands out the results that are ready, waiting while too many are pending.
  void Add(Group run);
  // Waits for every run given so far and hands out their results.
  void Finish();

 private:
  void Work();
  void HandOutReady(std::size_t mostPending);

  ComparisonLimits limits_;  // each thread's share
  UseSets use_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::packaged_task<ContentSets()>> tasks_;
  bool closing_ = false;
  std::deque<std::future<ContentSets>> pending_;
  std::vector<std::thread> workers_;
};

}  // namespace zwil::cli
