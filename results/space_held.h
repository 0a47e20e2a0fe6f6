// The space the copies of a search hold: how many sets and files were found, and how many bytes
// keeping one file of each set would free. zwil-cli's summary and the window's status line both
// count it this way.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace zwil::results {

struct SpaceHeld {
  std::uint64_t Sets = 0;
  std::uint64_t Files = 0;       // the listed paths
  std::uint64_t BytesFreed = 0;  // by keeping the first file of each set and removing the rest
};

// Counts the records of the numbered sets in their order: the files of a set arrive one after
// another. The first file of each set is the one kept. A path whose device and inode were met
// before in its set (a hard link) frees nothing, since its bytes stay with the other name; where
// device and inode were not read (both 0) every path counts as a file of its own.
class SpaceTally {
 public:
  void Add(std::uint32_t setNumber, std::int64_t size, std::uint64_t device, std::uint64_t inode);
  const SpaceHeld& Total() const { return total_; }

 private:
  std::uint32_t set_ = 0;
  std::set<std::pair<std::uint64_t, std::uint64_t>> filesOfSet_;
  SpaceHeld total_;
};

// "1,234,567 bytes (1.17 MB)": the exact number with thousands separated, and the short form.
std::string BytesText(std::uint64_t bytes);

}  // namespace zwil::results
