/*
 * Lowers the process's soft limit on open descriptors and checks that RaiseOpenFileLimit lifts it
 * to the hard limit.
 */
#include "open_file_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace zwil::results {
namespace {

TEST(OpenFileLimit, IsRaisedToTheHardLimit) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max < 128) GTEST_SKIP() << "the hard limit leaves nothing to raise";
  rlimit lowered = saved;
  lowered.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  RaiseOpenFileLimit();
  rlimit raised{};
  getrlimit(RLIMIT_NOFILE, &raised);
  // Put back before the check, so later tests in this process keep their limit.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(raised.rlim_cur, saved.rlim_max);
}

}  // namespace
}  // namespace zwil::results
