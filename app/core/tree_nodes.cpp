#include "tree_nodes.h"

#include <utility>

namespace zwil {

void TreeNodes::Build(std::vector<std::int32_t> first_records) {
  Clear();
  count_ = static_cast<std::int32_t>(first_records.size());
  first_records_ = std::move(first_records);
}

void TreeNodes::Clear() {
  count_ = 0;
  first_records_ = {};
  kept_names_ = {};
  kept_name_ends_ = {};
}

std::string TreeNodes::Name(const ResultRecords& records, std::int32_t node) const {
  if (node < 0 || node >= count_) return {};
  const auto index = static_cast<std::size_t>(node);
  if (!kept_name_ends_.empty()) {
    const std::size_t begin = index == 0 ? 0 : kept_name_ends_[index - 1];
    return kept_names_.substr(begin, kept_name_ends_[index] - begin);
  }
  const auto record = static_cast<std::size_t>(first_records_[index]);
  return record < records.size() ? records.FoldedName(record) : std::string();
}

void TreeNodes::KeepNames(const ResultRecords& records) {
  if (first_records_.empty()) return;  // no nodes, or their names are kept already
  std::vector<std::size_t> ends;
  ends.reserve(first_records_.size());
  std::string names;
  for (std::int32_t node = 0; node < count_; ++node) {
    names += Name(records, node);
    ends.push_back(names.size());
  }
  kept_names_ = std::move(names);
  kept_name_ends_ = std::move(ends);
  first_records_ = {};
}

}  // namespace zwil
