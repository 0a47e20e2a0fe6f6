/*
 * Formats result rows as JSON lines or CSV rows, appended to the caller's string. The caller puts
 * Header first, then calls Append for each file; the writer keeps the set number's text between
 * calls, so consecutive rows of one set convert it once.
 */
#include "row_forms.h"

namespace zwil::results {

RowWriter::RowWriter(RowForm form, bool attributesRead, std::int64_t utcOffsetSeconds,
                     bool linkCounts)
    : form_(form),
      attributesRead_(attributesRead),
      linkCounts_(linkCounts),
      times_(utcOffsetSeconds) {}

std::string_view RowWriter::Header() const {
  if (form_ != RowForm::Csv) return "";
  return linkCounts_ ? "set,name,directory,size,modified,links\r\n"
                     : "set,name,directory,size,modified\r\n";
}

void RowWriter::Append(std::string& out, const ResultRow& row) {
  // set_ starts at 0, so without the empty test a first row of set 0 would print no number.
  if (number_.empty() || row.set != set_) {
    set_ = row.set;
    number_ = std::to_string(row.set);
  }
  const std::string size = std::to_string(static_cast<std::uint64_t>(row.size));
  const std::string links = std::to_string(row.linkCount);
  switch (form_) {
    case RowForm::Json:
      out += "{\"set\":" + number_ + ",\"name\":" + JsonString(row.name) +
             ",\"directory\":" + JsonString(row.directory) +
             ",\"size\":" + (attributesRead_ ? size : "null") + ",\"modified\":" +
             (attributesRead_ ? JsonString(times_.Text(row.lastWriteTime)) : "null");
      if (linkCounts_) out += ",\"links\":" + (attributesRead_ ? links : "null");
      out += "}\n";
      break;
    case RowForm::Csv:
      out += number_ + "," + CsvField(row.name) + "," + CsvField(row.directory) + "," +
             (attributesRead_ ? size : "") + "," +
             (attributesRead_ ? CsvField(times_.Text(row.lastWriteTime)) : "");
      // Unread values keep their commas so that columns still match the header: a row may read
      // 1,a,/d,, or, with link counts, 1,a,/d,,, instead.
      if (linkCounts_) out += "," + (attributesRead_ ? links : "");
      out += "\r\n";
      break;
  }
}

}  // namespace zwil::results
