// The extension filter of a search.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zwil {

// One leading dot dropped, then every byte A-Z lowered (byte by byte, whatever the locale).
std::string NormalizeExtension(std::string_view text);

// The filter's extensions, each in a 256-byte slot (at most 255 bytes of text), no two equal.
class ExtensionList {
 public:
  using Slot = std::array<char, 256>;

  // Adds the normalised text unless it is listed already; false when not added.
  bool Add(std::string_view text);
  // True when a slot holds exactly these bytes.
  bool FindExtension(std::string_view normalized) const;
  void Clear() { slots_.clear(); }
  bool Empty() const { return slots_.empty(); }
  std::size_t Size() const { return slots_.size(); }

 private:
  std::vector<Slot> slots_;
};

// True when the file `name` is to be left out under filter type `type` (0 none, 2 the listed
// extensions are skipped, any other value: only the listed ones are taken). The extension runs
// from the last dot of the name to its end; a name without a dot has the empty extension.
bool IsExcluded(std::string_view name, const ExtensionList& extensions, std::int32_t type);

}  // namespace zwil
