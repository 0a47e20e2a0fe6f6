// The nodes of the result tree: one per run of loaded records of the same folded name, or, after
// a search by bytes, one per numbered set, since the files of such a set have many names. A node
// holds only the index of its first record (and, for a set, its number of files) and reads its
// name from there, so that a tree of millions of files costs four bytes a node. A node outlives
// its files, though: before the records change under the nodes, KeepNames copies the names out,
// and the nodes read them from their own copy from then on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "result_records.h"

namespace zwil {

// What a node stands for: the records of one folded name, or the records of one set.
enum class TreeNodeKind { Names, Sets };

class TreeNodes {
 public:
  // Nodes whose first records are `first_records`, indexes into the records they are read from,
  // in their order; the last node's records run to `record_count`.
  void Build(TreeNodeKind kind, std::vector<std::int32_t> first_records, std::int32_t record_count);
  void Clear();

  std::int32_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The text of node `node`: the folded name of its records, or the name of a set's first file
  // followed by its number of files in brackets. `records` are the records the nodes were built
  // from, unless the names have been kept.
  std::string Name(const ResultRecords& records, std::int32_t node) const;
  // What picks the node's records out: the folded name, or the set's number in decimal.
  std::string Key(const ResultRecords& records, std::int32_t node) const;
  // The records are about to change: copies the names and keys of the nodes out of `records`.
  void KeepNames(const ResultRecords& records);

 private:
  TreeNodeKind kind_ = TreeNodeKind::Names;
  std::int32_t count_ = 0;
  std::vector<std::int32_t> first_records_;  // empty once the names are kept
  std::vector<std::int32_t> set_sizes_;      // the files of each set node, while not kept
  std::string kept_names_;                   // the kept names one after another
  std::vector<std::size_t> kept_name_ends_;
  std::vector<std::uint32_t> kept_sets_;  // the set number of each set node, once kept
};

}  // namespace zwil
