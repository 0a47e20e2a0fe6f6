#include "block_supply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace zwil {
namespace {

// Every byte zero, and the block on a block boundary; then it is written, as a store would.
void ExpectFreshAndFill(const platform::LargeBlock& block) {
  ASSERT_NE(block.get(), nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % platform::kLargeBlockBytes, 0u);
  const auto* bytes = static_cast<const unsigned char*>(block.get());
  EXPECT_TRUE(std::all_of(bytes, bytes + platform::kLargeBlockBytes,
                          [](unsigned char b) { return b == 0; }));
  std::fill_n(static_cast<unsigned char*>(block.get()), platform::kLargeBlockBytes, 0xA5);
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

}  // namespace
}  // namespace zwil
