#include "directory_set.h"

#include <gtest/gtest.h>

namespace zwil {
namespace {

TEST(DirectorySet, AddsEachIdentityOnceOverManyGrowths) {
  // Dense runs of inodes on a few devices, as a file system numbers them, and the identity
  // (0, 0) that the set keeps apart.
  DirectorySet set;
  std::size_t added = 0;
  for (std::uint64_t device : {0u, 1u, 2049u}) {
    for (std::uint64_t inode = 0; inode < 40000; ++inode) {
      ASSERT_TRUE(set.Insert({device, inode})) << device << ' ' << inode;
      ++added;
      // Every identity of the run so far is found again; one of them is tried each time.
      ASSERT_FALSE(set.Insert({device, inode / 2})) << device << ' ' << inode;
    }
  }
  EXPECT_EQ(set.Size(), added);
  EXPECT_FALSE(set.Insert({0, 0}));
  EXPECT_FALSE(set.Insert({2049, 39999}));
  EXPECT_TRUE(set.Insert({2049, 40000}));
  EXPECT_TRUE(set.Insert({3, 0}));
  EXPECT_EQ(set.Size(), added + 2);
}

}  // namespace
}  // namespace zwil
