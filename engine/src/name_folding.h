// Folding of file names into the key by which duplicates are grouped.
#pragma once

#include <string>
#include <string_view>

namespace zwil {

// How the bytes of a name form characters.
enum class CodePage {
  SingleByte,  // every byte is a character of its own
  Utf8,
  Cp932,  // Shift_JIS with its Windows extensions
};

// The character set of the process locale's LC_CTYPE.
CodePage CodePageOfCurrentLocale();

// Lowers the single-byte ASCII capitals A-Z of `name`, character by character in `codePage`;
// multibyte characters and every other byte are copied unchanged. A byte that starts no valid
// character counts as a single byte.
std::string FoldName(std::string_view name, CodePage codePage);

// True when folding lowers a byte of `name`: `folded` (whose storage is reused from name to
// name) then holds FoldName's text. False when the folded name is `name` itself; `folded` is
// then not to be used.
bool FoldNameInto(std::string& folded, std::string_view name, CodePage codePage);

// True when FoldName would change nothing, so the folded name can share the name's text.
bool FoldingKeepsName(std::string_view name, CodePage codePage);

}  // namespace zwil
