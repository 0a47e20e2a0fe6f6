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

platform::LargeBlock BlockSupply::Take() {
  {
    std::lock_guard lock(mutex_);
    if (!ready_.empty()) {
      platform::LargeBlock block = std::move(ready_.back());
      ready_.pop_back();
      taken_.notify_one();
      return block;
    }
  }
  return platform::AllocateLargeBlock(platform::kLargeBlockBytes);
}

void BlockSupply::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  taken_.notify_one();
  if (thread_.joinable()) thread_.join();
  ready_.clear();
}

void BlockSupply::MakeBlocksReady() {
  std::unique_lock lock(mutex_);
  for (;;) {
    taken_.wait(lock, [this] { return stopping_ || ready_.size() < kReadyBlocks; });
    if (stopping_) return;
    lock.unlock();
    platform::LargeBlock block;
    try {
      block =
          platform::AllocateLargeBlock(platform::kLargeBlockBytes, platform::BlockPages::Present);
    } catch (const std::bad_alloc&) {
      // Short of memory: the stores allocate for themselves, and meet the shortage there.
      return;
    }
    lock.lock();
    ready_.push_back(std::move(block));
  }
}

}  // namespace zwil
