/*
 * Works out from the bits of a button set which buttons appear and which one a key chooses, and
 * maps result codes back to log names through the same table that produced them.
 */
#include "message_buttons.h"

#include <array>

#include "APPDEF.h"

namespace zwil {
namespace {

bool Shows(MessageButtonSet set, MessageButton button) {
  return (set & ButtonBit(button)) != 0;
}

// The order of `preference` decides, not the bit order; nullopt means that none of the listed
// buttons is in the set.
std::optional<MessageButton> FirstShown(MessageButtonSet set,
                                        std::initializer_list<MessageButton> preference) {
  for (MessageButton button : preference) {
    if (Shows(set, button)) return button;
  }
  return std::nullopt;
}

}  // namespace

std::vector<MessageButton> ShownMessageButtons(MessageButtonSet set) {
  std::vector<MessageButton> shown;
  // Help has the highest number, so stopping before it leaves it out, along with any bits above
  // it.
  for (int bit = 0; bit < static_cast<int>(MessageButton::Help); ++bit) {
    const auto button = static_cast<MessageButton>(bit);
    if (Shows(set, button)) shown.push_back(button);
  }
  return shown;
}

std::optional<MessageButton> DefaultMessageButton(MessageButtonSet set) {
  return FirstShown(set, {MessageButton::Ok, MessageButton::Yes, MessageButton::Retry});
}

std::optional<MessageButton> EscapeMessageButton(MessageButtonSet set) {
  // kButtonsYesNo gives No, and a box with OK alone gives OK, so Escape has a button there too.
  return FirstShown(set, {MessageButton::Cancel, MessageButton::No, MessageButton::Ok});
}

std::string_view MessageResultLogName(std::int32_t result) {
  switch (result) {
    case MessageButtonResult(MessageButton::Ok):
      return APPDEF::LogButtonNameOk;
    case MessageButtonResult(MessageButton::Cancel):
      return APPDEF::LogButtonNameCancel;
    case MessageButtonResult(MessageButton::Abort):
      return APPDEF::LogButtonNameAbort;
    case MessageButtonResult(MessageButton::Retry):
      return APPDEF::LogButtonNameRetry;
    case MessageButtonResult(MessageButton::Ignore):
      return APPDEF::LogButtonNameIgnore;
    case MessageButtonResult(MessageButton::Yes):
      return APPDEF::LogButtonNameYes;
    case MessageButtonResult(MessageButton::No):
      return APPDEF::LogButtonNameNo;
    // The results 8, 9 and 10 of All, NoToAll and YesToAll end here as well.
    default:
      return {};
  }
}

}  // namespace zwil
