// How a log line is spelled: the escaped text and the time stamp in front of it.
#pragma once

#include <string>
#include <string_view>

#include "platform/system.h"

namespace scrivo {

// The character set of the texts, as far as escaping needs to know it.
enum class TextEncoding {
  kAsciiCompatible,  // UTF-8 and single-byte sets: every byte below 0x80 is an ASCII character
  kShiftJis,         // Shift_JIS / CP932: the second byte of a double-byte character may be ASCII
};

// Appends `text` to `line` so that it stays on one line: \n, \r and \t for those controls, a
// doubled backslash for a backslash, \xHH (upper-case hex) for the other bytes below 0x20 and for
// 0x7F. Every other byte is copied unchanged. In Shift_JIS the second byte of a double-byte
// character is copied unchanged, so that a 0x5C there is not taken for a backslash.
void AppendEscaped(std::string& line, std::string_view text, TextEncoding encoding);

// Appends the time stamp "YYYY/MM/DD HH:MM:SS.mmm" of `time` to `line`.
void AppendTimestamp(std::string& line, const platform::LocalTime& time);

}  // namespace scrivo
