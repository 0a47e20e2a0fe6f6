#include "block_supply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace zwil {
namespace {

// Every byte zero, and the block on a block boundary; then it is written, as a store would.
void ExpectFreshAndFill(const platform::LargeBlock& block,
                        std::size_t size = platform::kLargeBlockBytes) {
  ASSERT_NE(block.get(), nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % platform::kLargeBlockBytes, 0u);
  const auto* bytes = static_cast<const unsigned char*>(block.get());
  EXPECT_TRUE(std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; }));
  std::fill_n(static_cast<unsigned char*>(block.get()), size, 0xA5);
}

TEST(BlockSupply, HandsOutFreshBlocksBeforeDuringAndAfterItsThread) {
  BlockSupply supply;
  std::vector<platform::LargeBlock> taken;
  taken.push_back(supply.Take());  // not started: made on this thread
  supply.Start();
  // More than it keeps ready, taken faster than it makes them: some ready, some made here.
  for (int i = 0; i < 24; ++i) taken.push_back(supply.Take());
  supply.Stop();
  taken.push_back(supply.Take());
  std::set<void*> distinct;
  for (const auto& block : taken) {
    ExpectFreshAndFill(block);
    distinct.insert(block.get());
  }
  EXPECT_EQ(distinct.size(), taken.size());
  // It starts again for another walk.
  supply.Start();
  ExpectFreshAndFill(supply.Take());
}

TEST(BlockSupply, AnOrderedBlockIsWholeWhetherOrNotItWasReadyInTime) {
  constexpr std::size_t kLarge = 4 * platform::kLargeBlockBytes;
  BlockSupply supply;
  supply.Start();
  for (int round = 0; round < 20; ++round) {
    supply.Order(kLarge);
    // Taken at once or after a while: made ahead, or made here when it is not yet ready.
    if (round % 2 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ExpectFreshAndFill(supply.Take(kLarge), kLarge);
    ExpectFreshAndFill(supply.Take());
  }
  // An order replaced before it is taken; the block taken is of the later size.
  supply.Order(kLarge);
  supply.Order(2 * kLarge);
  ExpectFreshAndFill(supply.Take(2 * kLarge), 2 * kLarge);
  supply.Stop();
}

}  // namespace
}  // namespace zwil
