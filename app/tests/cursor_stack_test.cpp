/*
 * Checks the stack's limit, its last-in, first-out order, and that Pop gives std::nullopt when
 * nothing is saved.
 */
#include "cursor_stack.h"

#include <gtest/gtest.h>

namespace zwil {
namespace {

TEST(CursorStack, HoldsElevenAndIgnoresPushesBeyond) {
  CursorStack stack;
  // Each push saves the cursor on screen before it: 100, 101, ... 111.
  for (CursorId current = 100; current < 112; ++current) {
    // The pushes of 100 to 110 succeed; the twelfth, 111, returns false and is not stored, so the
    // pops start at 110.
    EXPECT_EQ(stack.Push(current), current < 111) << current;
  }
  EXPECT_EQ(stack.Count(), 11);
  for (CursorId expected = 110; expected >= 100; --expected) EXPECT_EQ(stack.Pop(), expected);
  EXPECT_EQ(stack.Pop(), std::nullopt);
  EXPECT_EQ(stack.Count(), 0);
}

TEST(CursorStack, ResetForgetsWhatWasSaved) {
  CursorStack stack;
  EXPECT_EQ(stack.Pop(), std::nullopt);
  stack.Push(crAppStart);
  stack.Push(crHourGlass);
  stack.Reset();
  EXPECT_EQ(stack.Pop(), std::nullopt);
  stack.Push(crDefault);
  EXPECT_EQ(stack.Pop(), crDefault);
}

}  // namespace
}  // namespace zwil
