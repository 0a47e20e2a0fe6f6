/*
 * Checks the tables behind the message box without opening one: which number a button returns,
 * what name the log gives that number, and which buttons a bit set shows, with those that Enter
 * and Escape stand for. A set is a bit mask, and the buttons appear in the order of their bits,
 * not in the order they were combined.
 */
#include "message_buttons.h"

#include <gtest/gtest.h>

#include <vector>

namespace zwil {
namespace {

using B = MessageButton;

TEST(MessageButtons, ResultsAndLogNames) {
  const std::pair<B, std::int32_t> results[] = {
      {B::Yes, 6},   {B::No, 7},     {B::Ok, 1},  {B::Cancel, 2},  {B::Abort, 3},
      {B::Retry, 4}, {B::Ignore, 5}, {B::All, 8}, {B::NoToAll, 9}, {B::YesToAll, 10},
  };
  for (const auto& [button, result] : results) {
    EXPECT_EQ(MessageButtonResult(button), result) << static_cast<int>(button);
  }
  // The index is the result number. 0 and the three "all" answers, 8 to 10, have no log name, and
  // a number outside the table gives an empty one too.
  const char* names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "", "", ""};
  for (std::int32_t result = 0; result <= 10; ++result) {
    EXPECT_EQ(MessageResultLogName(result), names[result]) << result;
  }
  EXPECT_EQ(MessageResultLogName(-1), "");
}

TEST(MessageButtons, ShownInBitOrderWithDefaultAndEscapeButtons) {
  struct Case {
    MessageButtonSet set;
    std::vector<B> shown;
    std::optional<B> enter;
    std::optional<B> escape;
  };
  // Enter prefers OK to Yes even where Yes is shown first. Abort, Retry and Ignore have no button
  // for Escape, and the Help bit adds no button.
  const Case cases[] = {
      {kButtonsOk, {B::Ok}, B::Ok, B::Ok},
      {kButtonsYesNoCancelYesToAll, {B::Yes, B::No, B::Cancel, B::YesToAll}, B::Yes, B::Cancel},
      {ButtonBit(B::Yes) | ButtonBit(B::No), {B::Yes, B::No}, B::Yes, B::No},
      {ButtonBit(B::Ok) | ButtonBit(B::Cancel), {B::Ok, B::Cancel}, B::Ok, B::Cancel},
      {ButtonBit(B::Abort) | ButtonBit(B::Retry) | ButtonBit(B::Ignore),
       {B::Abort, B::Retry, B::Ignore},
       B::Retry,
       std::nullopt},
      {ButtonBit(B::Yes) | ButtonBit(B::Ok) | ButtonBit(B::No),
       {B::Yes, B::No, B::Ok},
       B::Ok,
       B::No},
      {ButtonBit(B::All) | ButtonBit(B::NoToAll) | ButtonBit(B::Help),
       {B::All, B::NoToAll},
       std::nullopt,
       std::nullopt},
      {0, {}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownMessageButtons(c.set), c.shown) << std::hex << c.set;
    EXPECT_EQ(DefaultMessageButton(c.set), c.enter) << std::hex << c.set;
    EXPECT_EQ(EscapeMessageButton(c.set), c.escape) << std::hex << c.set;
  }
  EXPECT_EQ(kButtonsOk, 4);
  // 0x020B is 512 + 8 + 2 + 1: bits 9, 3, 1 and 0 for Yes to all, Cancel, No and Yes.
  EXPECT_EQ(kButtonsYesNoCancelYesToAll, 0x020B);
}

}  // namespace
}  // namespace zwil
