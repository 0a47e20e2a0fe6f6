/*
 * Spells the parts of a log line by appending them to the caller's string.
 */
#include "line_format.h"

#include <algorithm>
#include <cstdio>

namespace scrivo {
namespace {

bool IsShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsShiftJisTrailByte(unsigned char byte) {
  // This range includes 0x5C, the backslash, which is why pairs must be recognised before
  // escaping.
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

void AppendEscapedByte(std::string& line, unsigned char byte) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  switch (byte) {
    case '\n':
      line += "\\n";
      return;
    case '\r':
      line += "\\r";
      return;
    case '\t':
      line += "\\t";
      return;
    case '\\':
      line += "\\\\";
      return;
    default:
      break;
  }
  // The byte 0x1B becomes \x1B: the high four bits pick the first digit, the low four the second.
  if (byte < 0x20 || byte == 0x7F) {
    line += "\\x";
    line += kHexDigits[byte >> 4];
    line += kHexDigits[byte & 0x0F];
    return;
  }
  line += static_cast<char>(byte);
}

}  // namespace

void AppendEscaped(std::string& line, std::string_view text, TextEncoding encoding) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The pair 0x83 0x5C is copied whole. A lead byte at the end of the text, or without a valid
    // second byte, is copied alone, and the next byte is judged by itself.
    if (encoding == TextEncoding::kShiftJis && IsShiftJisLeadByte(byte) && i + 1 < text.size() &&
        IsShiftJisTrailByte(static_cast<unsigned char>(text[i + 1]))) {
      line += text.substr(i, 2);
      ++i;
      continue;
    }
    AppendEscapedByte(line, byte);
  }
}

void AppendTimestamp(std::string& line, const platform::LocalTime& time) {
  char buffer[64];
  const int length =
      std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d.%03d", time.Year,
                    time.Month, time.Day, time.Hour, time.Minute, time.Second, time.Millisecond);
  // snprintf returns the length it needed, not what fitted, so the minimum keeps the copy inside
  // the buffer. A usual stamp has 23 characters.
  if (length > 0) line.append(buffer, std::min<std::size_t>(length, sizeof buffer - 1));
}

}  // namespace scrivo
