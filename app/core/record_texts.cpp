#include "record_texts.h"

#include <algorithm>

// The engine's own size text, built into this library from the engine's source; the time text
// is the one zwil-cli writes, which is the engine's.
#include "file_size_text.h"
#include "fixed_field.h"
#include "text_forms.h"

namespace zwil {

std::string FileSizeText(std::uint64_t size) {
  char field[20];
  WriteFileSizeField(size, field);
  return std::string(FieldView(field));
}

void WriteFileSizeField(std::uint64_t size, char (&field)[20]) {
  FormatFileSize(size, field);
}

void WriteFileTimeField(std::uint64_t fileTime, std::int64_t utcOffsetSeconds, char (&field)[20]) {
  std::memset(field, 0, sizeof field);
  const std::string text = FileTimeText(fileTime, utcOffsetSeconds);
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

std::string FileTimeText(std::uint64_t fileTime, std::int64_t utcOffsetSeconds) {
  return results::FileTimeText(fileTime, utcOffsetSeconds);
}

std::int64_t CurrentUtcOffsetSeconds() {
  return results::CurrentUtcOffsetSeconds();
}

}  // namespace zwil
