// The folded names of one directory's files, made a few files ahead of the file being taken in.
// Each name is folded and hashed once, and what interning it will read from the name table (its
// place in the index, then the text stored there) is asked for early enough to be in the cache
// by the time the name is interned.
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
  void Prepare(std::size_t i);

  const NameTable& table_;
  const WalkSegment* segment_ = nullptr;
  CodePage codePage_ = CodePage::SingleByte;
  std::size_t prepared_ = 0;  // the files [0, prepared_) have been prepared
  std::array<Prepared, kPlaceAhead + 1> ring_;
};

}  // namespace zwil
