/*
 * Keeps the listed extensions in normalised form and decides by them whether a file name is left
 * out. Listed texts and the extensions of names pass through the same normalisation, so ".JPG" and
 * "jpg" match.
 */
#include "search_conditions.h"

#include <algorithm>
#include <cstring>

namespace zwil {
namespace {

std::string_view SlotText(const ExtensionList::Slot& slot) {
  return {slot.data(), ::strnlen(slot.data(), slot.size())};
}

}  // namespace

std::string NormalizeExtension(std::string_view text) {
  // Just one dot goes: "..TXT" becomes ".txt".
  if (!text.empty() && text.front() == '.') text.remove_prefix(1);
  std::string normalized(text);
  for (char& byte : normalized) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte + 32);
  }
  return normalized;
}

bool ExtensionList::FindExtension(std::string_view normalized) const {
  return std::any_of(slots_.begin(), slots_.end(),
                     [&](const Slot& slot) { return SlotText(slot) == normalized; });
}

bool ExtensionList::Add(std::string_view text) {
  std::string normalized = NormalizeExtension(text);
  // A slot keeps at most 255 bytes, so a longer text is compared as it will be stored.
  const std::size_t kept = std::min(normalized.size(), Slot{}.size() - 1);
  normalized.resize(kept);
  if (FindExtension(normalized)) return false;
  Slot slot{};
  // The slot starts zeroed and at most 255 bytes are copied, so a terminator remains for SlotText.
  std::memcpy(slot.data(), normalized.data(), kept);
  slots_.push_back(slot);
  return true;
}

bool IsExcluded(std::string_view name, const ExtensionList& extensions, std::int32_t type) {
  // An empty list excludes nothing, even where only listed extensions are taken.
  if (type == 0 || extensions.Empty()) return false;
  const std::size_t dot = name.rfind('.');
  // "a.tar.GZ" gives ".GZ", looked up as "gz"; "a." gives the empty extension, as "a" does.
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
  const bool listed = extensions.FindExtension(NormalizeExtension(extension));
  return type == 2 ? listed : !listed;
}

}  // namespace zwil
