// What a search could not look at: one entry per directory that could not be listed whole, per
// path too long to take and per file whose attributes or contents could not be read. Filled by
// the search thread, read by the caller once the search has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zwil {

enum class ProblemKind : std::int32_t {
  OpenDirectory = 1,   // a root or directory could not be opened for listing
  ReadDirectory = 2,   // a listing failed part-way
  PathTooLong = 3,     // a directory or file path over the path limit: not taken
  ReadAttributes = 4,  // a file's size and times could not be read
  ReadContents = 5,    // a file's contents could not be read whole
  FileChanged = 6,     // a file gave more or fewer bytes than its size
};

struct Problem {
  ProblemKind Kind = ProblemKind::OpenDirectory;
  int Error = 0;  // errno of the failure, 0 where none applies
  std::string Path;
};

class ProblemList {
 public:
  // Records a problem; never throws (a problem that finds no memory is counted as lost).
  void Add(ProblemKind kind, int error, std::string_view path) noexcept;
  // Records a problem of the file `name` in `directory`.
  void Add(ProblemKind kind, int error, std::string_view directory, std::string_view name) noexcept;
  void Clear() noexcept;

  std::size_t Count() const { return problems_.size(); }
  const Problem& operator[](std::size_t index) const { return problems_[index]; }
  const std::vector<Problem>& All() const { return problems_; }
  // Problems that could not be recorded for want of memory.
  std::size_t Lost() const { return lost_; }

 private:
  std::vector<Problem> problems_;
  std::size_t lost_ = 0;
};

}  // namespace zwil
