#include "folded_names_ahead.h"

#include "platform/file_system.h"

namespace zwil {

void FoldedNamesAhead::Expect(const WalkSegment* current, const WalkSegment* next) {
  // Names prepared for a segment that was then skipped, or taken some other way, are dropped.
  if (carried_ != current) carried_ = nullptr;
  upcoming_ = next != nullptr && next->What == WalkSegment::Kind::Files ? next : nullptr;
}

void FoldedNamesAhead::Begin(const WalkSegment& segment, CodePage codePage) {
  if (&segment == carried_ && codePage == codePage_) {
    // Its first files were prepared after those of the segment before it.
    first_ += count_;
  } else {
    first_ = 0;
    prepared_ = 0;
  }
  carried_ = nullptr;
  if (upcoming_ == &segment) upcoming_ = nullptr;
  segment_ = &segment;
  count_ = segment.Files.size();
  codePage_ = codePage;
}

const FoldedNamesAhead::Name& FoldedNamesAhead::Take(std::size_t i) {
  const std::size_t count = count_;
  const std::size_t number = first_ + i;
  for (; prepared_ <= number + kPlaceAhead; ++prepared_) {
    const std::size_t at = prepared_ - first_;
    if (at < count) {
      Prepare(prepared_, *segment_, at);
    } else if (upcoming_ != nullptr && at - count < upcoming_->Files.size()) {
      Prepare(prepared_, *upcoming_, at - count);
      carried_ = upcoming_;
    } else {
      break;
    }
  }
  // The place of this name was asked for some files ago: what it holds can be asked for now.
  if (number + kTextAhead < prepared_) {
    table_.PrefetchStoredText(ring_[(number + kTextAhead) % ring_.size()].Made.Hash);
  }
  return ring_[number % ring_.size()].Made;
}

void FoldedNamesAhead::Prepare(std::size_t number, const WalkSegment& segment, std::size_t i) {
  Prepared& prepared = ring_[number % ring_.size()];
  Name& name = prepared.Made;
  name.Listed = segment.NameOf(segment.Files[i]);
  if (name.Listed.size() >= platform::kMaxPath) {
    name.Listed = name.Listed.substr(0, platform::kMaxPath - 1);
  }
  name.Changed = FoldNameInto(prepared.Folded, name.Listed, codePage_);
  name.Folded = name.Changed ? std::string_view(prepared.Folded) : name.Listed;
  name.Hash = NameTable::HashOf(name.Folded);
  table_.PrefetchPlace(name.Hash);
}

}  // namespace zwil
