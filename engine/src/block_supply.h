// Large blocks made ready on a thread of their own. The first write to fresh memory makes the
// system find and zero a page for it, which can cost more than filling the page does; stores
// that fill many blocks while a search walks take them from here, so that this cost falls on
// the supply's thread instead of theirs. Blocks of kLargeBlockBytes, for stores filled a piece
// at a time, are kept ready; one larger block, for an index used all over, can be ordered ahead
// of its need.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/memory_blocks.h"

namespace zwil {

class BlockSupply {
 public:
  BlockSupply() = default;
  ~BlockSupply() { Stop(); }
  BlockSupply(const BlockSupply&) = delete;
  BlockSupply& operator=(const BlockSupply&) = delete;

  // Starts making blocks ready. Without a thread (none could be started) Take allocates each
  // block itself.
  void Start();
  // A zero-filled block of `bytes`, starting on a kLargeBlockBytes boundary: a ready one where
  // there is one. A block larger than kLargeBlockBytes is one for use all over
  // (platform::BlockAccess::AllOver). Throws std::bad_alloc.
  platform::LargeBlock Take(std::size_t bytes = platform::kLargeBlockBytes);
  // Asks for a block of `bytes` (more than kLargeBlockBytes) to be made ready for a later
  // Take; it replaces an earlier order not yet taken.
  void Order(std::size_t bytes);
  // Stops the thread and releases the blocks not taken.
  void Stop();

 private:
  // Blocks kept ready: enough for the stores of a fast walk between two turns of the thread.
  static constexpr std::size_t kReadyBlocks = 4;
  void MakeBlocksReady();
  static platform::BlockAccess AccessOf(std::size_t bytes) {
    return bytes > platform::kLargeBlockBytes ? platform::BlockAccess::AllOver
                                              : platform::BlockAccess::InPieces;
  }

  std::mutex mutex_;
  std::condition_variable taken_;
  std::vector<platform::LargeBlock> ready_;
  std::size_t orderedBytes_ = 0;  // the size of the block ordered, 0 for none
  platform::LargeBlock ordered_;  // the block ordered, once made
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zwil
