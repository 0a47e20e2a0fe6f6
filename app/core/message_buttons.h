// The buttons a message box can show: their bits in a button set, the result each one gives,
// which of them Enter and Escape choose, and the names written to the operation log.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zwil {

// The kind of a message: it chooses the caption and the icon.
enum class MessageKind : std::uint8_t {
  Warning = 0,
  Error = 1,
  Information = 2,
  Confirmation = 3,
  Custom = 4,  // no icon; the caption is the application title
};

// The buttons, numbered by their bit in a button set, in the order they stand in the box.
enum class MessageButton : int {
  Yes = 0,
  No = 1,
  Ok = 2,
  Cancel = 3,
  Abort = 4,
  Retry = 5,
  Ignore = 6,
  All = 7,
  NoToAll = 8,
  YesToAll = 9,
  Help = 10,  // has no result; never shown by this program
};

using MessageButtonSet = std::uint16_t;

constexpr MessageButtonSet ButtonBit(MessageButton button) {
  return static_cast<MessageButtonSet>(1u << static_cast<int>(button));
}

inline constexpr MessageButtonSet kButtonsOk = ButtonBit(MessageButton::Ok);
// The question about sets that would lose their last file offers to go on, to leave those sets
// alone, or to do nothing.
inline constexpr MessageButtonSet kButtonsYesNoCancel =
    ButtonBit(MessageButton::Yes) | ButtonBit(MessageButton::No) | ButtonBit(MessageButton::Cancel);
// A question to go on or not.
inline constexpr MessageButtonSet kButtonsYesNo =
    ButtonBit(MessageButton::Yes) | ButtonBit(MessageButton::No);
inline constexpr MessageButtonSet kButtonsYesNoCancelYesToAll =
    ButtonBit(MessageButton::Yes) | ButtonBit(MessageButton::No) |
    ButtonBit(MessageButton::Cancel) | ButtonBit(MessageButton::YesToAll);

// The result code of a button: Yes 6, No 7, OK 1, Cancel 2, Abort 3, Retry 4, Ignore 5, All 8,
// No to all 9, Yes to all 10.
constexpr std::int32_t MessageButtonResult(MessageButton button) {
  constexpr std::array<std::int32_t, 11> kResults = {6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0};
  return kResults[static_cast<std::size_t>(button)];
}

// What closing the box by its caption's close button gives, whatever buttons it shows.
inline constexpr std::int32_t kCloseBoxResult = MessageButtonResult(MessageButton::Cancel);

// The buttons of `set` that the box shows, in bit order (Help is never among them).
std::vector<MessageButton> ShownMessageButtons(MessageButtonSet set);

// The button Enter chooses: OK, else Yes, else Retry, among those shown.
std::optional<MessageButton> DefaultMessageButton(MessageButtonSet set);

// The button Escape chooses: Cancel, else No, else OK, among those shown.
std::optional<MessageButton> EscapeMessageButton(MessageButtonSet set);

// The name the operation log gives a result: "OK", "Cancel", "Abort", "Retry", "Ignore",
// "Yes", "No"; empty for every other result.
std::string_view MessageResultLogName(std::int32_t result);

}  // namespace zwil
