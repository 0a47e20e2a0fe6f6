/*
 * Turns a list of first-record indexes into the labels and lookup keys of tree nodes. After Build,
 * Name and Key follow those indexes into the records the caller passes; after KeepNames they
 * answer from copied texts and set numbers and leave the records alone. KeepNames therefore has to
 * run while the indexes still match the records.
 */
#include "tree_nodes.h"

#include <utility>

namespace zwil {

void TreeNodes::Build(TreeNodeKind kind, std::vector<std::int32_t> first_records,
                      std::int32_t record_count) {
  // Names kept from an earlier tree must go first, since Name prefers them to the new indexes.
  Clear();
  kind_ = kind;
  count_ = static_cast<std::int32_t>(first_records.size());
  if (kind_ == TreeNodeKind::Sets) {
    set_sizes_.reserve(first_records.size());
    for (std::size_t node = 0; node < first_records.size(); ++node) {
      // A set ends where the next begins: first records 0, 3 and 5 of 6 records give the sizes 3,
      // 2 and 1.
      const std::int32_t end =
          node + 1 < first_records.size() ? first_records[node + 1] : record_count;
      set_sizes_.push_back(end - first_records[node]);
    }
  }
  first_records_ = std::move(first_records);
}

void TreeNodes::Clear() {
  count_ = 0;
  first_records_ = {};
  set_sizes_ = {};
  kept_names_ = {};
  kept_name_ends_ = {};
  kept_sets_ = {};
}

std::string TreeNodes::Name(const ResultRecords& records, std::int32_t node) const {
  if (node < 0 || node >= count_) return {};
  const auto index = static_cast<std::size_t>(node);
  if (!kept_name_ends_.empty()) {
    // A kept name starts where the one before it ends: with the ends 3 and 7, node 1 is the 4
    // bytes from offset 3.
    const std::size_t begin = index == 0 ? 0 : kept_name_ends_[index - 1];
    return kept_names_.substr(begin, kept_name_ends_[index] - begin);
  }
  const auto record = static_cast<std::size_t>(first_records_[index]);
  if (record >= records.size()) return {};
  if (kind_ == TreeNodeKind::Names) return records.FoldedName(record);
  return std::string(records.Name(record)) + " (" + std::to_string(set_sizes_[index]) + ")";
}

std::string TreeNodes::Key(const ResultRecords& records, std::int32_t node) const {
  if (kind_ == TreeNodeKind::Names) return Name(records, node);
  if (node < 0 || node >= count_) return {};
  const auto index = static_cast<std::size_t>(node);
  if (!kept_sets_.empty()) return std::to_string(kept_sets_[index]);
  const auto record = static_cast<std::size_t>(first_records_[index]);
  return record < records.size() ? std::to_string(records.SetNumber(record)) : std::string();
}

void TreeNodes::KeepNames(const ResultRecords& records) {
  if (first_records_.empty()) return;  // no nodes, or their names are kept already
  std::vector<std::size_t> ends;
  ends.reserve(first_records_.size());
  // Gathered in locals, because Name switches to the kept copy as soon as kept_name_ends_ is
  // filled; the members change only after the last node is read.
  std::string names;
  std::vector<std::uint32_t> sets;
  for (std::int32_t node = 0; node < count_; ++node) {
    names += Name(records, node);
    ends.push_back(names.size());
    if (kind_ == TreeNodeKind::Sets) {
      const auto record = static_cast<std::size_t>(first_records_[static_cast<std::size_t>(node)]);
      sets.push_back(record < records.size() ? records.SetNumber(record) : 0);
    }
  }
  kept_names_ = std::move(names);
  kept_name_ends_ = std::move(ends);
  kept_sets_ = std::move(sets);
  first_records_ = {};
  set_sizes_ = {};
}

}  // namespace zwil
