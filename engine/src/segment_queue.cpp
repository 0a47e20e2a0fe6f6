/*
 * Hands walk segments from the reader to the search thread in the order pushed, and keeps used
 * ones for reuse. One mutex guards the queue, the free list and the flags. Sleeping threads are
 * normally woken for a batch of WakeBatch() segments, not for each one. A popped segment counts as
 * taken until Recycle gets it back.
 */
#include "segment_queue.h"

namespace zwil {

std::unique_ptr<WalkSegment> SegmentQueue::Take() {
  {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      auto segment = std::move(free_.back());
      free_.pop_back();
      return segment;
    }
  }
  return std::make_unique<WalkSegment>();
}

bool SegmentQueue::Push(std::unique_ptr<WalkSegment> segment) {
  std::unique_lock lock(mutex_);
  if (!cancelled_ && queued_.size() >= capacity_) {
    readerWaits_ = true;
    // Waits for room for a whole batch: with a capacity of 8 and a batch of 2, the reader stops at
    // 8 queued and goes on at 6.
    readerWakes_.wait(lock,
                      [&] { return cancelled_ || queued_.size() + WakeBatch() <= capacity_; });
    readerWaits_ = false;
  }
  if (cancelled_) return false;
  queued_.push_back(std::move(segment));
  if (searchWaits_ && queued_.size() >= WakeBatch()) searchWakes_.notify_one();
  return true;
}

bool SegmentQueue::IsMostlyFull() const {
  std::lock_guard lock(mutex_);
  // True from a quarter of the capacity on: 16 queued of 64 are enough.
  return queued_.size() * 4 >= capacity_;
}

void SegmentQueue::WaitUntilDrained() {
  std::unique_lock lock(mutex_);
  // Lets Pop take less than a batch; otherwise it would sleep on the last few segments while the
  // reader waits here for their return.
  draining_ = true;
  if (searchWaits_) searchWakes_.notify_one();
  readerWakes_.wait(lock, [&] { return cancelled_ || (queued_.empty() && taken_ == 0); });
  draining_ = false;
}

void SegmentQueue::Close(bool faulted) {
  std::lock_guard lock(mutex_);
  closed_ = true;
  faulted_ = faulted;
  searchWakes_.notify_one();
}

std::unique_ptr<WalkSegment> SegmentQueue::Pop() {
  std::unique_lock lock(mutex_);
  if (queued_.empty() && !closed_) {
    searchWaits_ = true;
    searchWakes_.wait(lock, [&] {
      return closed_ || queued_.size() >= WakeBatch() || (draining_ && !queued_.empty());
    });
    searchWaits_ = false;
  }
  // Null here means closed and empty: segments queued before Close still come out.
  return TakeFront();
}

std::unique_ptr<WalkSegment> SegmentQueue::PopQueued() {
  std::lock_guard lock(mutex_);
  return TakeFront();
}

std::unique_ptr<WalkSegment> SegmentQueue::TakeFront() {
  if (queued_.empty()) return nullptr;
  auto segment = std::move(queued_.front());
  queued_.pop_front();
  ++taken_;
  if (readerWaits_ && queued_.size() + WakeBatch() <= capacity_) readerWakes_.notify_one();
  return segment;
}

void SegmentQueue::Recycle(std::unique_ptr<WalkSegment> segment) {
  // The listing is released here, so a used segment keeps no directory open.
  segment->ReleaseListings();
  std::lock_guard lock(mutex_);
  free_.push_back(std::move(segment));
  if (taken_ > 0) --taken_;
  if (draining_ && queued_.empty() && taken_ == 0) readerWakes_.notify_one();
}

void SegmentQueue::Cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  queued_.clear();
  readerWakes_.notify_one();
}

bool SegmentQueue::Faulted() const {
  std::lock_guard lock(mutex_);
  return faulted_;
}

}  // namespace zwil
