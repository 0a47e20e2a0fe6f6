/*
 * Each run becomes a task in tasks_ and a future in pending_. Workers take tasks in any timing,
 * but results are collected from the front of pending_ alone, which keeps the order. mutex_ guards
 * tasks_ and closing_; pending_ needs no lock because the workers never touch it.
 */
#include "content_sets.h"

#include <algorithm>
#include <utility>

namespace zwil::cli {
namespace {

// Runs in flight at most; each holds its records and, while it is compared, some file bytes.
constexpr std::size_t kMostPending = 64;

}  // namespace

ContentSetSplitter::ContentSetSplitter(std::size_t threads, const ComparisonLimits& limits,
                                       UseSets use)
    : limits_(limits), use_(std::move(use)) {
  for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads; with none, Add does the work itself
    }
  }
  const std::size_t shares = std::max<std::size_t>(workers_.size(), 1);
  // The workers already run, but read limits_ only inside a task, and none is queued before the
  // constructor ends. Six open files among four threads would give one each, so the share is
  // raised to 2.
  limits_.memoryBudget = limits.memoryBudget / shares;
  limits_.mostOpenFiles = std::max<std::size_t>(limits.mostOpenFiles / shares, 2);
}

ContentSetSplitter::~ContentSetSplitter() {
  Finish();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  queued_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void ContentSetSplitter::Add(Group run) {
  std::packaged_task<ContentSets()> task(
      [run = std::move(run), this] { return SplitByContents(run, limits_); });
  pending_.push_back(task.get_future());
  if (workers_.empty()) {
    task();
  } else {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  queued_.notify_one();
  HandOutReady(kMostPending);
}

void ContentSetSplitter::Finish() {
  HandOutReady(0);
}

void ContentSetSplitter::HandOutReady(std::size_t mostPending) {
  // Past the limit, get() blocks on the oldest run; below it, only finished results are taken.
  while (!pending_.empty() &&
         (pending_.size() > mostPending ||
          pending_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
    const ContentSets sets = pending_.front().get();
    pending_.pop_front();
    use_(sets);
  }
}

void ContentSetSplitter::Work() {
  for (;;) {
    std::packaged_task<ContentSets()> task;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return closing_ || !tasks_.empty(); });
      // Leaves only when closing_ is set and no task is left.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace zwil::cli
