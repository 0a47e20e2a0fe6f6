#include "block_supply.h"

#include <new>
#include <system_error>
#include <utility>

namespace zwil {

void BlockSupply::Start() {
  if (thread_.joinable()) return;
  stopping_ = false;
  try {
    thread_ = std::thread([this] { MakeBlocksReady(); });
  } catch (const std::system_error&) {
    // Take allocates on the caller's thread.
  }
}

platform::LargeBlock BlockSupply::Take(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    if (bytes == platform::kLargeBlockBytes && !ready_.empty()) {
      platform::LargeBlock block = std::move(ready_.back());
      ready_.pop_back();
      taken_.notify_one();
      return block;
    }
    if (bytes == orderedBytes_) {
      // The order is done with, made or not.
      orderedBytes_ = 0;
      if (ordered_) return std::move(ordered_);
    }
  }
  return platform::AllocateLargeBlock(bytes, platform::BlockPages::OnFirstWrite, AccessOf(bytes));
}

void BlockSupply::Order(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    if (orderedBytes_ == bytes) return;
    orderedBytes_ = bytes;
    ordered_.reset();
  }
  taken_.notify_one();
}

void BlockSupply::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  taken_.notify_one();
  if (thread_.joinable()) thread_.join();
  ready_.clear();
  ordered_.reset();
  orderedBytes_ = 0;
}

void BlockSupply::MakeBlocksReady() {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto orderOpen = [this] { return orderedBytes_ != 0 && !ordered_; };
    taken_.wait(lock, [&] { return stopping_ || ready_.size() < kReadyBlocks || orderOpen(); });
    if (stopping_) return;
    // An order is for a block that is about to be needed whole: it goes first.
    const std::size_t bytes = orderOpen() ? orderedBytes_ : platform::kLargeBlockBytes;
    lock.unlock();
    platform::LargeBlock block;
    try {
      block = platform::AllocateLargeBlock(bytes, platform::BlockPages::Present, AccessOf(bytes));
    } catch (const std::bad_alloc&) {
      // Short of memory: the stores allocate for themselves, and meet the shortage there.
      return;
    }
    lock.lock();
    if (bytes == platform::kLargeBlockBytes) {
      ready_.push_back(std::move(block));
    } else if (bytes == orderedBytes_) {
      ordered_ = std::move(block);
    }
  }
}

}  // namespace zwil
