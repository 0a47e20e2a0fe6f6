#include "file_size_text.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace zwil {
namespace {

// 1000 EB exceeds 64 bits, and so does a size times 100; both are computed in 128 bits.
__extension__ using Wide = unsigned __int128;

constexpr std::array<const char*, 6> kShortUnits = {"KB", "MB", "GB", "TB", "PB", "EB"};
constexpr std::array<const char*, 5> kFallbackUnits = {"", " KB", " MB", " GB", " TB"};

// Writes the short text into `text` (large enough for any size) and returns its length.
int WriteShortSizeText(std::uint64_t size, char (&text)[32]) {
  if (size < 1024) {
    return std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(size));
  }
  std::size_t index = 0;
  Wide unit = 1024;
  while (index + 1 < kShortUnits.size() && Wide{size} >= unit * 1000) {
    unit *= 1024;
    ++index;
  }
  const char* name = kShortUnits[index];
  if (Wide{size} < unit * 10) {
    const auto hundredths = static_cast<unsigned>(Wide{size} * 100 / unit);
    return std::snprintf(text, sizeof text, "%u.%02u %s", hundredths / 100, hundredths % 100, name);
  }
  if (Wide{size} < unit * 100) {
    const auto tenths = static_cast<unsigned>(Wide{size} * 10 / unit);
    return std::snprintf(text, sizeof text, "%u.%u %s", tenths / 10, tenths % 10, name);
  }
  // Here the value is below 1000 units; even in EB, as no 64-bit size reaches 16 EB.
  return std::snprintf(text, sizeof text, "%u %s", static_cast<unsigned>(Wide{size} / unit), name);
}

}  // namespace

bool ShortSizeText(std::uint64_t size, char* out, std::size_t outSize) {
  char text[32];
  const int length = WriteShortSizeText(size, text);
  if (length < 0 || static_cast<std::size_t>(length) >= outSize) {
    if (outSize > 0) out[0] = '\0';
    return false;
  }
  std::memcpy(out, text, static_cast<std::size_t>(length) + 1);
  return true;
}

void FallbackSizeText(std::uint64_t size, char (&out)[20]) {
  std::memset(out, 0, sizeof out);
  std::uint64_t value = size;
  std::size_t index = 0;
  while (index + 1 < kFallbackUnits.size() && value > 1024) {
    value /= 1024;
    ++index;
  }
  // The longest text, "16777215 TB", fits the field.
  std::snprintf(out, sizeof out, "%llu%s", static_cast<unsigned long long>(value),
                kFallbackUnits[index]);
}

void FormatFileSize(std::uint64_t size, char (&out)[20]) {
  std::memset(out, 0, sizeof out);
  if (!ShortSizeText(size, out, sizeof out)) FallbackSizeText(size, out);
}

}  // namespace zwil
