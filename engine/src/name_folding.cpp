#include "name_folding.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zwil {
namespace {

bool IsAsciiCapital(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z';
}

bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsCp932TrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Calls lowerAt(i) for every byte position that holds a single-byte ASCII capital.
template <typename Visit>
void ForEachFoldableCapital(std::string_view name, CodePage codePage, Visit lowerAt) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  if (codePage != CodePage::Cp932) {
    // In UTF-8 no byte of a multibyte character lies below 0x80, so every ASCII capital
    // byte is a character of its own, as in a single-byte code page.
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (IsAsciiCapital(bytes[i])) lowerAt(i);
    }
    return;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsCp932LeadByte(bytes[i]) && i + 1 < name.size() && IsCp932TrailByte(bytes[i + 1])) {
      ++i;  // a double-byte character stays as it is, trail byte included
    } else if (IsAsciiCapital(bytes[i])) {
      lowerAt(i);
    }
  }
}

}  // namespace

CodePage CodePageOfCurrentLocale() {
  const char* codeset = ::nl_langinfo(CODESET);
  if (codeset == nullptr) return CodePage::SingleByte;
  std::string name(codeset);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
  name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
  if (name == "UTF8") return CodePage::Utf8;
  if (name == "CP932" || name == "SHIFTJIS" || name == "SJIS" || name == "WINDOWS31J" ||
      name == "MS932") {
    return CodePage::Cp932;
  }
  return CodePage::SingleByte;
}

std::string FoldName(std::string_view name, CodePage codePage) {
  std::string folded(name);
  ForEachFoldableCapital(name, codePage,
                         [&](std::size_t i) { folded[i] = static_cast<char>(folded[i] + 32); });
  return folded;
}

bool FoldingKeepsName(std::string_view name, CodePage codePage) {
  bool keeps = true;
  ForEachFoldableCapital(name, codePage, [&](std::size_t) { keeps = false; });
  return keeps;
}

}  // namespace zwil
