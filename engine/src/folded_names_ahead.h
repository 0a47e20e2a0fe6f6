// The folded names of one directory's files, made a few files ahead of the file being taken in.
// Each name is folded and hashed once, and what interning it will read from the name table (its
// place in the index, then the text stored there) is asked for early enough to be in the cache
// by the time the name is interned. Near the end of a directory's files, the work goes on with
// the first files of the segment that comes next, when the caller says which one that is, so
// that the first files of a directory do not wait for memory either.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "name_folding.h"
#include "name_table.h"
#include "walk_segment.h"

namespace zwil {

class FoldedNamesAhead {
 public:
  struct Name {
    std::string_view Listed;  // the name as listed, cut to the longest path a record holds
    std::string_view Folded;  // its folded form: Listed itself where folding changes nothing
    bool Changed = false;     // folding changed the name
    std::uint32_t Hash = 0;   // NameTable::HashOf(Folded)
  };

  explicit FoldedNamesAhead(const NameTable& table) : table_(table) {}
  FoldedNamesAhead(const FoldedNamesAhead&) = delete;
  FoldedNamesAhead& operator=(const FoldedNamesAhead&) = delete;

  // Says that `current` is the segment taken next and `next` (or nullptr) the one after it.
  // `next` must stay unchanged until it has been taken, or until the next call of Expect or
  // Forget.
  void Expect(const WalkSegment* current, const WalkSegment* next);
  // Expects nothing more: the segments told of may be gone.
  void Forget() { Expect(nullptr, nullptr); }
  // Starts on the files of `segment`, whose names are characters of `codePage`.
  void Begin(const WalkSegment& segment, CodePage codePage);
  // The name of the segment's file `i`. Files are taken in order from 0; the name is valid
  // until the next call.
  const Name& Take(std::size_t i);

 private:
  static constexpr std::size_t kPlaceAhead = 8;
  static constexpr std::size_t kTextAhead = 4;
  struct Prepared {
    std::string Folded;  // storage of Name::Folded where folding changed the name
    Name Made;
  };
  // Files are numbered on from one segment to the next: the file numbered `n` is in ring_ at
  // n % ring_.size().
  void Prepare(std::size_t number, const WalkSegment& segment, std::size_t i);

  const NameTable& table_;
  const WalkSegment* segment_ = nullptr;
  std::size_t count_ = 0;  // the files of segment_
  CodePage codePage_ = CodePage::SingleByte;
  std::size_t first_ = 0;     // the number of the segment's file 0
  std::size_t prepared_ = 0;  // the files numbered below this have been prepared
  // The segment expected after this one, and the segment whose first files have been prepared
  // already (it or nullptr).
  const WalkSegment* upcoming_ = nullptr;
  const WalkSegment* carried_ = nullptr;
  std::array<Prepared, kPlaceAhead + 1> ring_;
};

}  // namespace zwil
