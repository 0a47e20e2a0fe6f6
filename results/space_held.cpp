/*
 * Keeps running totals over records that arrive set by set, remembering the device and inode pairs
 * of the current set alone, and words byte counts for display.
 */
#include "space_held.h"

#include "file_size_text.h"

namespace zwil::results {

void SpaceTally::Add(std::uint32_t setNumber, std::int64_t size, std::uint64_t device,
                     std::uint64_t inode) {
  ++total_.Files;
  // Testing Sets == 0 lets a first set numbered 0 count, though set_ starts at 0.
  const bool kept = total_.Sets == 0 || setNumber != set_;
  if (kept) {
    ++total_.Sets;
    set_ = setNumber;
    filesOfSet_.clear();
  }
  const bool identified = device != 0 || inode != 0;
  const bool newFile = !identified || filesOfSet_.emplace(device, inode).second;
  if (!kept && newFile && size > 0) total_.BytesFreed += static_cast<std::uint64_t>(size);
}

std::string BytesText(std::uint64_t bytes) {
  const std::string plain = std::to_string(bytes);
  std::string digits;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // For 1234567, 6 digits remain at i = 1 and 3 at i = 4, giving 1,234,567.
    if (i != 0 && (plain.size() - i) % 3 == 0) digits += ',';
    digits += plain[i];
  }
  digits += bytes == 1 ? " byte" : " bytes";
  if (bytes < 1024) return digits;  // the short form would say the same
  char shortText[32] = {};
  ShortSizeText(bytes, shortText, sizeof shortText);
  return digits + " (" + shortText + ")";
}

}  // namespace zwil::results
