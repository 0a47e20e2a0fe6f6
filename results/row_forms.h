// One file of the results as a line of JSON or a row of CSV, the forms zwil-cli prints and the
// window saves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text_forms.h"

namespace zwil::results {

// A file of a set of duplicates, as the engine's numbered sets give it. The texts are bytes as
// the directory listing gave them, of any length; they must outlive the call they are used in.
struct ResultRow {
  std::uint32_t set = 0;            // the set number, from 1
  std::string_view name;            // the file name
  std::string_view directory;       // the directory holding the file
  std::int64_t size = 0;            // bytes
  std::uint64_t lastWriteTime = 0;  // 100-ns steps since 1601-01-01 UTC
  std::uint32_t linkCount = 0;      // the file's number of names (hard links)
};

enum class RowForm {
  Json,  // one JSON object a line per file
  Csv,   // a header, then one RFC 4180 row per file
};

// Appends files in one form. JSON: {"set":1,"name":"a","directory":"/d","size":3,
// "modified":"2024/04/01 10:15"} and a line feed. CSV: the header "set,name,directory,size,
// modified", then 1,a,/d,3,2024/04/01 10:15, each line ended by CR LF. Without attributes
// (`attributesRead` false: a search that read no sizes or times) size and time are null in
// JSON and empty in CSV. Times are shifted by `utcOffsetSeconds`, one offset for the whole
// output. With `linkCounts` each file also carries its number of names, as a last JSON field
// "links" and a last CSV column "links", null and empty like the size when not read.
class RowWriter {
 public:
  RowWriter(RowForm form, bool attributesRead, std::int64_t utcOffsetSeconds,
            bool linkCounts = false);

  // What the output starts with: the CSV header, nothing for JSON.
  std::string_view Header() const;
  // Appends one file to `out`.
  void Append(std::string& out, const ResultRow& row);

 private:
  RowForm form_;
  bool attributesRead_;
  bool linkCounts_;
  FileTimeTexts times_;
  std::uint32_t set_ = 0;  // the set of the row appended last
  std::string number_;     // set_ as text, empty before the first row
};

}  // namespace zwil::results
