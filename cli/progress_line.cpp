#include "progress_line.h"

#include <cwchar>
#include <vector>

#include "output_format.h"

namespace zwil::cli {
namespace {

struct Character {
  std::size_t offset;  // of its first byte
  std::size_t width;   // in columns
};

std::vector<Character> Characters(std::string_view text) {
  std::vector<Character> characters;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < text.size();) {
    wchar_t wide = 0;
    std::size_t length = std::mbrtowc(&wide, text.data() + i, text.size() - i, &state);
    std::size_t width = 1;
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
        length == 0) {
      length = 1;
      state = std::mbstate_t{};
    } else if (const int columns = ::wcwidth(wide); columns >= 0) {
      width = static_cast<std::size_t>(columns);
    }
    characters.push_back({i, width});
    i += length;
  }
  return characters;
}

// The end of `text` that fits in `room` columns, behind "..." when it is cut; empty when not
// even "..." and one column fit.
std::string TailThatFits(const std::string& text, std::size_t room) {
  const auto characters = Characters(text);
  std::size_t width = 0;
  for (const auto& character : characters) width += character.width;
  if (width <= room) return text;
  constexpr std::string_view kCut = "...";
  if (room <= kCut.size()) return {};
  std::size_t start = text.size();
  width = 0;
  for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
    if (width + it->width > room - kCut.size()) break;
    width += it->width;
    start = it->offset;
  }
  if (start == text.size()) return {};
  return std::string(kCut) + text.substr(start);
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (const auto& character : Characters(text)) width += character.width;
  return width;
}

std::string ProgressLine(std::uint32_t files, std::uint32_t duplicates,
                         std::string_view listingPattern, std::size_t columns) {
  // The last column stays free: writing into it leaves some terminals' cursor past the edge.
  const std::size_t width = columns > 0 ? columns - 1 : 0;
  std::string line =
      "files " + std::to_string(files) + ", duplicates " + std::to_string(duplicates);
  if (line.size() >= width) {
    line.resize(width);  // the counts are ASCII: one column a byte
    return line;
  }
  std::string_view directory = listingPattern;
  if (directory.ends_with("*.*")) directory.remove_suffix(3);
  if (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
  constexpr std::string_view kGap = "  ";
  if (directory.empty() || line.size() + kGap.size() >= width) return line;
  const std::string shown = TailThatFits(EscapedText(directory), width - line.size() - kGap.size());
  if (!shown.empty()) line.append(kGap).append(shown);
  return line;
}

}  // namespace zwil::cli
