#include "folded_names_ahead.h"

#include "platform/file_system.h"

namespace zwil {

void FoldedNamesAhead::Begin(const WalkSegment& segment, CodePage codePage) {
  segment_ = &segment;
  codePage_ = codePage;
  prepared_ = 0;
}

const FoldedNamesAhead::Name& FoldedNamesAhead::Take(std::size_t i) {
  const std::size_t count = segment_->Files.size();
  for (; prepared_ < count && prepared_ <= i + kPlaceAhead; ++prepared_) Prepare(prepared_);
  // The place of this name was asked for some files ago: what it holds can be asked for now.
  if (i + kTextAhead < count) {
    table_.PrefetchStoredText(ring_[(i + kTextAhead) % ring_.size()].Made.Hash);
  }
  return ring_[i % ring_.size()].Made;
}

void FoldedNamesAhead::Prepare(std::size_t i) {
  Prepared& prepared = ring_[i % ring_.size()];
  Name& name = prepared.Made;
  name.Listed = segment_->NameOf(segment_->Files[i]);
  if (name.Listed.size() >= platform::kMaxPath) {
    name.Listed = name.Listed.substr(0, platform::kMaxPath - 1);
  }
  name.Changed = FoldNameInto(prepared.Folded, name.Listed, codePage_);
  name.Folded = name.Changed ? std::string_view(prepared.Folded) : name.Listed;
  name.Hash = NameTable::HashOf(name.Folded);
  table_.PrefetchPlace(name.Hash);
}

}  // namespace zwil
