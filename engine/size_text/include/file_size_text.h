// The size text of a result record: a short text with a unit, and the engine's own coarser
// text for when the short one does not fit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zwil {

// Writes the short size text: "N bytes" below 1024; else the value in the first of KB, MB, GB,
// TB, PB, EB (powers of 1024) under which it is below 1000 units, with two decimals below 10
// units, one below 100 and none below 1000, always truncated ("1.50 KB", "0.99 MB", "999 KB").
// Returns false, leaving `out` empty when `outSize` allows, when the text with its terminator
// does not fit `outSize` bytes.
bool ShortSizeText(std::uint64_t size, char* out, std::size_t outSize);

// Writes the size divided by 1024 while it is greater than 1024, at most four times, followed
// by the unit reached: "", " KB", " MB", " GB" or " TB" ("1024", "1 KB", "16777215 TB"). The
// bytes after the text are zero.
void FallbackSizeText(std::uint64_t size, char (&out)[20]);

// The size text of a result record: the short text, or the fallback text when the short one
// does not fit. The bytes after the text are zero.
void FormatFileSize(std::uint64_t size, char (&out)[20]);

}  // namespace zwil
