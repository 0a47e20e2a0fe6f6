#include "output_format.h"

#include <cstring>

namespace zwil::cli {
namespace {

// Length of the valid UTF-8 sequence at the start of `bytes`, or 0 when there is none.
std::size_t Utf8SequenceLength(const unsigned char* bytes, std::size_t left) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondLow = 0xA0;   // no overlong forms
    if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;   // no overlong forms
    if (lead == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (left < length || bytes[1] < secondLow || bytes[1] > secondHigh) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
  }
  return length;
}

void AppendHexEscape(std::string& out, const char* prefix, unsigned value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += prefix;
  out += kHex[(value >> 4) & 0xF];
  out += kHex[value & 0xF];
}

std::string_view Field(const char* field, std::size_t width) {
  return std::string_view(field, ::strnlen(field, width));
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char byte = bytes[i];
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          AppendHexEscape(out, "\\u00", byte);
        } else if (const std::size_t length = Utf8SequenceLength(bytes + i, text.size() - i);
                   length > 0) {
          out.append(text.substr(i, length));
          i += length;
          continue;
        } else {
          AppendHexEscape(out, "\\udc", byte);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

void AppendEscaped(std::string& out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t copied = 0;  // bytes of `text` already in `out`
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = bytes[i];
    const bool c1 =
        byte == 0xC2 && i + 1 < text.size() && bytes[i + 1] >= 0x80 && bytes[i + 1] <= 0x9F;
    if (byte >= 0x20 && byte != 0x7F && byte != '\\' && !c1) continue;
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

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

GroupWriter::GroupWriter(std::ostream& out, OutputForm form, bool details, bool attributesRead)
    : out_(out), form_(form), details_(details), attributesRead_(attributesRead) {}

void GroupWriter::Begin() {
  if (form_ == OutputForm::Csv) out_ << "group,name,directory,size,modified\r\n";
}

void GroupWriter::Write(const Group& group) {
  for (std::size_t i = 0; i < group.size(); ++i) WriteFile(group[i], i == 0);
  Flush();
}

void GroupWriter::Flush() {
  out_ << text_;
  text_.clear();
}

void GroupWriter::WriteFile(const DuplicatedFileInfo& record, bool startsGroup) {
  if (startsGroup) {
    number_ = std::to_string(++groupsWritten_);
    if (form_ == OutputForm::Plain && groupsWritten_ > 1) text_ += '\n';
    if (form_ == OutputForm::Null && groupsWritten_ > 1) text_ += '\0';
  }
  const std::string& number = number_;
  std::string& text = text_;
  const std::string_view name = Field(record.FileName, sizeof record.FileName);
  const std::string_view directory = Field(record.Directory, sizeof record.Directory);
  switch (form_) {
    case OutputForm::Plain:
      // The path as FullPath() gives it, escaped and appended in place.
      AppendEscaped(text, directory);
      if (!directory.empty() && directory.back() != '/') text += '/';
      AppendEscaped(text, name);
      if (details_) {
        text += '\t';
        text += std::to_string(SizeOf(record));
        text += '\t';
        text += Field(record.LastWriteTimeText, sizeof record.LastWriteTimeText);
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
      text += "{\"group\":" + number + ",\"name\":" + JsonString(name) +
              ",\"directory\":" + JsonString(directory) +
              ",\"size\":" + (attributesRead_ ? std::to_string(SizeOf(record)) : "null") +
              ",\"modified\":" +
              (attributesRead_
                   ? JsonString(Field(record.LastWriteTimeText, sizeof record.LastWriteTimeText))
                   : "null") +
              "}\n";
      break;
    case OutputForm::Csv:
      text += number + "," + CsvField(name) + "," + CsvField(directory) + "," +
              (attributesRead_ ? std::to_string(SizeOf(record)) : "") + "," +
              (attributesRead_
                   ? CsvField(Field(record.LastWriteTimeText, sizeof record.LastWriteTimeText))
                   : "") +
              "\r\n";
      break;
  }
  // Large output goes out in pieces of about this size.
  if (text.size() >= 64 * 1024) Flush();
}

}  // namespace zwil::cli
