// Checksums as the walk goes, for the candidates NameSizeCandidates picks: the CRC-32 of one
// file's contents (CCRC32), written into its entry. A file that cannot be read whole gets no
// checksum and is marked failed (it is never a duplicate), and the stage records why in the
// search's problems.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "file_crc32.h"
#include "file_entry.h"
#include "problem_list.h"

namespace zwil {

class WalkChecksums {
 public:
  struct Counts {
    std::size_t Computed = 0;  // files checksummed, failed ones included
    std::size_t Failed = 0;    // of these, files that could not be read whole
  };

  // `stop` ends a checksum between two blocks; `problems` receives what could not be read.
  WalkChecksums(const std::atomic<bool>& stop, ProblemList& problems);

  // Takes each checksum from `function` instead of reading the file (tests); an empty one
  // restores reading. Empty files still get 0 without being asked for.
  void Replace(FileChecksumFunction function) { replacement_ = std::move(function); }

  // Sets the checksum of `entry`, the file at `fullPath`, or marks it failed. A file that gives
  // more or fewer bytes than its size has changed. Out of descriptors, the file is tried again
  // after short pauses while the walk gives some back. A stopped checksum fails without a
  // problem: the user asked for the stop.
  void Compute(FileEntry& entry, const char* fullPath);
  // Marks `entry` failed without reading it (its path cannot be formed).
  void Fail(FileEntry& entry);

  void ResetCounts() { counts_ = {}; }
  const Counts& Counted() const { return counts_; }
  // "zwilscan::Checksum: ..." with the counts.
  std::string DebugLine() const;

 private:
  const std::atomic<bool>& stop_;
  ProblemList& problems_;
  // Without a calculator (no memory for it) the stage still works; every checksum then fails.
  std::unique_ptr<CCRC32> crc_;
  FileChecksumFunction replacement_;
  Counts counts_;
};

}  // namespace zwil
