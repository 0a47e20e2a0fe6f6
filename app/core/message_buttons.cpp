#include "message_buttons.h"

#include <array>

#include "APPDEF.h"

namespace zwil {
namespace {

bool Shows(MessageButtonSet set, MessageButton button) {
  return (set & ButtonBit(button)) != 0;
}

std::optional<MessageButton> FirstShown(MessageButtonSet set,
                                        std::initializer_list<MessageButton> preference) {
  for (MessageButton button : preference) {
    if (Shows(set, button)) return button;
  }
  return std::nullopt;
}

}  // namespace

std::int32_t MessageButtonResult(MessageButton button) {
  static constexpr std::array<std::int32_t, 11> kResults = {6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0};
  return kResults[static_cast<std::size_t>(button)];
}

std::vector<MessageButton> ShownMessageButtons(MessageButtonSet set) {
  std::vector<MessageButton> shown;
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
  return FirstShown(set, {MessageButton::Cancel, MessageButton::No, MessageButton::Ok});
}

std::string_view MessageResultLogName(std::int32_t result) {
  switch (result) {
    case 1:
      return APPDEF::LogButtonNameOk;
    case 2:
      return APPDEF::LogButtonNameCancel;
    case 3:
      return APPDEF::LogButtonNameAbort;
    case 4:
      return APPDEF::LogButtonNameRetry;
    case 5:
      return APPDEF::LogButtonNameIgnore;
    case 6:
      return APPDEF::LogButtonNameYes;
    case 7:
      return APPDEF::LogButtonNameNo;
    default:
      return {};
  }
}

}  // namespace zwil
