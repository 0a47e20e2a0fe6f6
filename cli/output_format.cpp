/*
 * Turns groups of files into output text in one of four forms and words the messages that go with
 * it. Begin() has to come before the first file, since it puts out the CSV header. WriteFile()
 * then gathers text in text_ and compares each file's set number with the previous one to find
 * where a group starts. Write() flushes after its group, whereas a caller of WriteFile() has to
 * end with Flush(), or a tail below 64 KiB stays behind.
 */
#include "output_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cstdint>
#include <cstring>

#include "search_problem_texts.h"

namespace zwil::cli {

using results::AppendHexEscape;

// Bytes that may need escaping: controls, DEL, the backslash, and the first byte of a UTF-8
// C1 control.
constexpr std::array<bool, 256> kMayNeedEscaping = [] {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 0x20; ++byte) table[byte] = true;
  table[0x7F] = table['\\'] = table[0xC2] = true;
  return table;
}();

// The index of the first byte from `i` on that may need escaping, or a point in the last 15
// bytes from which the caller looks byte by byte. Most paths hold no such byte, so they are
// scanned sixteen bytes at a time.
std::size_t SkipPlainBytes(const unsigned char* bytes, std::size_t i, std::size_t size) {
#if defined(__SSE2__)
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i c1Lead = _mm_set1_epi8(static_cast<char>(0xC2));
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // SSE2 has no unsigned "less or equal" for bytes, so the minimum stands in for it: min(0x09,
    // 0x1F) is 0x09 and matches, min(0x41, 0x1F) is 0x1F and does not. A signed comparison would
    // take bytes from 0x80 up for controls.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, lastControl), v);
    const __m128i other =
        _mm_or_si128(_mm_cmpeq_epi8(v, del),
                     _mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, c1Lead)));
    const int found = _mm_movemask_epi8(_mm_or_si128(control, other));
    // Bit k of the mask belongs to byte i + k, so the lowest set bit is the first hit; the count
    // of trailing zeros is undefined for 0, hence the test before it.
    if (found != 0) return i + static_cast<std::size_t>(__builtin_ctz(found));
  }
#endif
  return i;
}

void AppendEscaped(std::string& out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t copied = 0;  // bytes of `text` already in `out`
  for (std::size_t i = SkipPlainBytes(bytes, 0, text.size()); i < text.size(); ++i) {
    const unsigned char byte = bytes[i];
    if (!kMayNeedEscaping[byte]) continue;
    // 0xC2 also leads ordinary characters: c2 a9 passes unchanged, c2 85 becomes \xc2\x85. The
    // length check comes before the look at the next byte, so a 0xC2 at the very end is not read
    // past and passes unchanged.
    const bool c1 =
        byte == 0xC2 && i + 1 < text.size() && bytes[i + 1] >= 0x80 && bytes[i + 1] <= 0x9F;
    if (byte == 0xC2 && !c1) continue;
    out.append(text.substr(copied, i - copied));
    switch (byte) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        AppendHexEscape(out, "\\x", byte);
        // The increment consumes the second byte as well, so that `copied` below moves past both
        // and neither is appended again in raw form.
        if (c1) AppendHexEscape(out, "\\x", bytes[++i]);
    }
    copied = i + 1;
  }
  out.append(text.substr(copied));
}

std::string EscapedText(std::string_view text) {
  std::string out;
  AppendEscaped(out, text);
  return out;
}

GroupWriter::GroupWriter(std::ostream& out, OutputForm form, bool details, bool attributesRead,
                         std::int64_t utcOffsetSeconds)
    : out_(out),
      form_(form),
      details_(details),
      times_(utcOffsetSeconds),
      rows_(form == OutputForm::Csv ? results::RowForm::Csv : results::RowForm::Json,
            attributesRead, utcOffsetSeconds, /*linkCounts=*/true) {}

void GroupWriter::Begin() {
  if (form_ == OutputForm::Csv) out_ << rows_.Header();
}

void GroupWriter::Write(const Group& group) {
  for (const SetFile& file : group) WriteFile(file);
  Flush();
}

void GroupWriter::Flush() {
  out_ << text_;
  text_.clear();
}

void GroupWriter::WriteFile(const SetFile& file) {
  // Without started_ a first file whose set is not 0 would differ from the initial set_ and put a
  // separator before the output. In the NUL form, files a and b of one set and c of the next come
  // out as a, NUL, b, NUL, NUL, c, NUL.
  if (started_ && file.set != set_) {
    if (form_ == OutputForm::Plain) text_ += '\n';
    if (form_ == OutputForm::Null) text_ += '\0';
  }
  started_ = true;
  set_ = file.set;
  std::string& text = text_;
  const std::string_view name = file.name;
  const std::string_view directory = file.directory;
  switch (form_) {
    case OutputForm::Plain:
      // The path as FullPath() gives it, escaped and appended in place.
      AppendEscaped(text, directory);
      if (!directory.empty() && directory.back() != '/') text += '/';
      AppendEscaped(text, name);
      if (details_) {
        text += '\t';
        text += std::to_string(static_cast<std::uint64_t>(file.size));
        text += '\t';
        text += times_.Text(file.lastWriteTime);
        text += '\t';
        text += std::to_string(file.linkCount);
      }
      text += '\n';
      break;
    case OutputForm::Null:
      text += directory;
      if (!directory.empty() && directory.back() != '/') text += '/';
      text += name;
      text += '\0';
      break;
    case OutputForm::Json:
    case OutputForm::Csv:
      rows_.Append(text,
                   {file.set, name, directory, file.size, file.lastWriteTime, file.linkCount});
      break;
  }
  // Large output goes out in pieces of about this size.
  if (text.size() >= 64 * 1024) Flush();
}

std::string SummaryLine(const results::SpaceHeld& held) {
  const auto counted = [](std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
  };
  return counted(held.Sets, "set", "sets") + ", " + counted(held.Files, "file", "files") +
         "; keeping one file of each set would free " + results::BytesText(held.BytesFreed);
}

std::string DescribeSearchProblem(const SearchProblem& problem) {
  // The path is escaped so that a line feed in a file name cannot break the message into two
  // lines.
  std::string text = results::WhatFailed(problem, results::ProblemLanguage::English) + ": " +
                     EscapedText(problem.path);
  if (problem.error != 0) text += std::string(": ") + std::strerror(problem.error);
  return text;
}

}  // namespace zwil::cli
