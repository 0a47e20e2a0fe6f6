// Sorting files of one size into sets of byte-identical files.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zwil::cli {

// Why a file was left out of the comparison.
enum class FileFault {
  Unreadable,  // could not be opened or read; the error number tells why
  Changed,     // gave more or fewer bytes than its size, or is no longer the regular file it was
};

struct ContentPartition {
  struct Fault {
    std::size_t index = 0;
    FileFault kind = FileFault::Unreadable;
    int error = 0;  // errno of an unreadable file, 0 for a changed one
  };
  // Sets of two or more byte-identical files, as indices into the paths given: each set in
  // ascending order, the sets in the order of their first files.
  std::vector<std::vector<std::size_t>> sets;
  // Files whose contents matched no other file, ascending.
  std::vector<std::size_t> unmatched;
  // Files left out, ascending.
  std::vector<Fault> faults;
  // A stop request ended the comparison early: the fields above are incomplete.
  bool stopped = false;
};

struct ComparisonLimits {
  // The file bytes held at once, about (at least one 4 KiB block per distinct file).
  std::size_t memoryBudget = std::size_t{256} << 20;
  // Files kept open from one read to the next; the others are opened again for each read.
  std::size_t mostOpenFiles = 256;
  // When set and true, the comparison ends before its next read.
  const std::atomic<bool>* stop = nullptr;
};

// Sorts the files at `paths`, each of `size` bytes as the search found it, into sets of
// byte-identical files. All files are read side by side, block by block, and each block splits
// the files that agreed so far by its bytes (hashed, then compared), so every file is read once
// and no further than one byte past `size`: a file that gives more or fewer bytes than `size`,
// or that is not a regular file (a FIFO, a device), is changed and never equal to another.
ContentPartition PartitionByContents(const std::vector<std::string>& paths, std::uint64_t size,
                                     const ComparisonLimits& limits);

}  // namespace zwil::cli
