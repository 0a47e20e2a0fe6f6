// Hands walk segments from the directory reader's thread to the search thread, in order, with
// a bounded number in flight; used segments go back to the reader to be filled again.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "walk_segment.h"

namespace zwil {

class SegmentQueue {
 public:
  explicit SegmentQueue(std::size_t capacity) : capacity_(capacity) {}

  // Reader: an empty segment, reused when one is free. Throws std::bad_alloc.
  std::unique_ptr<WalkSegment> Take();
  // Reader: waits for room, then queues `segment`; false once the search thread cancelled.
  bool Push(std::unique_ptr<WalkSegment> segment);
  // Reader: whether a quarter of the room or more is taken, the search thread being behind.
  bool IsMostlyFull() const;
  // Reader: waits until the search thread has taken every queued segment and given back every
  // segment it took, so that none of them holds a listing open any more.
  void WaitUntilDrained();
  // Reader: no more segments; `faulted` when the reader stopped on a fault.
  void Close(bool faulted);

  // Search thread: waits for the next segment; nullptr once the reader closed the queue and
  // every segment was taken.
  std::unique_ptr<WalkSegment> Pop();
  // Search thread: the next segment if one is queued, else nullptr at once.
  std::unique_ptr<WalkSegment> PopQueued();
  // Search thread: gives a used segment back for reuse.
  void Recycle(std::unique_ptr<WalkSegment> segment);
  // Search thread: the reader should stop; its waiting Push returns false.
  void Cancel();
  bool Faulted() const;

 private:
  // Each side sleeps until there is a batch of work (or room) rather than one segment, so the
  // threads wake each other seldom.
  std::size_t WakeBatch() const { return capacity_ / 4; }
  // Takes the first queued segment, or nullptr; the mutex is held.
  std::unique_ptr<WalkSegment> TakeFront();

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable readerWakes_;
  std::condition_variable searchWakes_;
  bool readerWaits_ = false;
  bool searchWaits_ = false;
  std::deque<std::unique_ptr<WalkSegment>> queued_;
  std::vector<std::unique_ptr<WalkSegment>> free_;
  bool closed_ = false;
  bool draining_ = false;  // the reader waits in WaitUntilDrained
  std::size_t taken_ = 0;  // segments the search thread popped and has not given back
  bool cancelled_ = false;
  bool faulted_ = false;
};

}  // namespace zwil
