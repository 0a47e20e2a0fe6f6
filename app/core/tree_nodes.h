// The nodes of the result tree: one per run of loaded records of the same folded name. A node
// holds only the index of its first record and reads its name from there, so that a tree of
// millions of files costs four bytes a node. A node outlives its files, though: before the
// records change under the nodes, KeepNames copies the names out, and the nodes read them from
// their own copy from then on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "result_records.h"

namespace zwil {

class TreeNodes {
 public:
  // Nodes whose first records are `first_records`, indexes into the records they are read from.
  void Build(std::vector<std::int32_t> first_records);
  void Clear();

  std::int32_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The name of node `node` (the folded name of its records); `records` are the records the
  // nodes were built from, unless the names have been kept.
  std::string Name(const ResultRecords& records, std::int32_t node) const;
  // The records are about to change: copies the names of the nodes out of `records`.
  void KeepNames(const ResultRecords& records);

 private:
  std::int32_t count_ = 0;
  std::vector<std::int32_t> first_records_;  // empty once the names are kept
  std::string kept_names_;                   // the kept names one after another
  std::vector<std::size_t> kept_name_ends_;
};

}  // namespace zwil
