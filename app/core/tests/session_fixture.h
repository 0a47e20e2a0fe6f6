// Small result sets for the session tests, and file operations that only record what they are
// asked to do.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "results_session.h"

namespace zwil::testing {

struct FileRow {
  const char* directory;
  const char* name;
  std::uint32_t set;
  std::int64_t size = 0;
  std::uint64_t last_write_time = 0;
};

inline ResultRecords MakeRecords(const std::vector<FileRow>& rows) {
  ResultRecords records;
  for (const FileRow& row : rows) {
    ResultFile file;
    file.name = row.name;
    file.directory = row.directory;
    file.set_number = row.set;
    file.size = row.size;
    file.last_write_time = row.last_write_time;
    records.Append(file);
  }
  records.FinishLoading();
  return records;
}

// Records each call as "<operation> <directory>/<name>"; the files in `failing` stay where
// they are.
class RecordingFileOperations : public FileOperations {
 public:
  bool Delete(const FileRef& file) override { return Note("delete", file); }
  bool Trash(const FileRef& file) override { return Note("trash", file); }
  bool Copy(const FileRef& file, const std::string& target) override {
    return Note("copy>" + target, file);
  }
  bool Move(const FileRef& file, const std::string& target) override {
    return Note("move>" + target, file);
  }
  void ShellExecute(const FileRef& file, FileAction verb) override {
    Note("verb" + std::to_string(verb), file);
  }

  std::vector<std::string> calls;
  std::set<std::string> failing;  // "<directory>/<name>"

 private:
  bool Note(const std::string& operation, const FileRef& file) {
    const std::string path = file.directory + "/" + file.name;
    calls.push_back(operation + " " + path);
    return failing.count(path) == 0;
  }
};

// The files of the rows that show files, as "<directory>/<name>".
inline std::vector<std::string> ShownFiles(const ResultsSession& session) {
  std::vector<std::string> files;
  for (int row = 0; row < session.ShownRowCount(); ++row) {
    const FileRef file = session.RowFile(row);
    files.push_back(file.directory + "/" + file.name);
  }
  return files;
}

inline std::vector<int> MarkedRows(const ResultsSession& session) {
  std::vector<int> rows;
  for (int row = 0; row < session.ShownRowCount(); ++row) {
    if (session.IsRowMarked(row)) rows.push_back(row);
  }
  return rows;
}

}  // namespace zwil::testing
