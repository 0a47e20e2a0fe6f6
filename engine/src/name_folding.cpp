#include "name_folding.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zwil {
namespace {

bool IsAsciiCapital(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z';
}

// The top bit of each byte of `word` that is an ASCII capital A-Z, every other bit clear.
std::uint64_t CapitalBitsOf(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kTops = 0x8080808080808080;
  // On the low seven bits of each byte no sum carries into the next byte: the top bit tells
  // whether those bits are at least 'A', or above 'Z'. Bytes with the top bit set are no
  // capitals.
  const std::uint64_t low = word & ~kTops;
  const std::uint64_t atLeastA = low + kOnes * (0x80 - 'A');
  const std::uint64_t aboveZ = low + kOnes * (0x80 - 'Z' - 1);
  return atLeastA & ~aboveZ & ~word & kTops;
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
  std::string folded;
  return FoldNameInto(folded, name, codePage) ? folded : std::string(name);
}

bool FoldNameInto(std::string& folded, std::string_view name, CodePage codePage) {
  if (codePage != CodePage::Cp932) {
    // Every ASCII capital is a character of its own (see ForEachFoldableCapital), so eight
    // bytes are lowered at a time: a name without a capital is left as it is.
    bool lowered = false;
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, name.data() + i, 8);
      const std::uint64_t capitals = CapitalBitsOf(word);
      if (capitals == 0) continue;
      if (!std::exchange(lowered, true)) folded.assign(name);
      // 0x80 >> 2 is the bit that tells a capital from its small letter.
      word |= capitals >> 2;
      std::memcpy(folded.data() + i, &word, 8);
    }
    for (; i < name.size(); ++i) {
      const auto byte = static_cast<unsigned char>(name[i]);
      if (!IsAsciiCapital(byte)) continue;
      if (!std::exchange(lowered, true)) folded.assign(name);
      folded[i] = static_cast<char>(byte + 32);
    }
    return lowered;
  }
  folded.assign(name);
  bool lowered = false;
  ForEachFoldableCapital(name, codePage, [&](std::size_t i) {
    folded[i] = static_cast<char>(folded[i] + 32);
    lowered = true;
  });
  return lowered;
}

bool FoldingKeepsName(std::string_view name, CodePage codePage) {
  bool keeps = true;
  ForEachFoldableCapital(name, codePage, [&](std::size_t) { keeps = false; });
  return keeps;
}

}  // namespace zwil
