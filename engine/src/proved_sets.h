// The proved sets of the contents criterion, from the grouping's groups of equal folded name,
// size and checksum: each group split into the sets whose files hold the same bytes, read side
// by side (ProveSameContents), or taken from the sets ChecksumAndProve proved already. A file
// that matches no other, or cannot be read, is left out; what could not be read is recorded in
// the search's problems.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "byte_proof.h"
#include "file_entry.h"
#include "problem_list.h"

namespace zwil {

// Records a file a proof left out, at `path`: a changed file, or one that could not be read.
void AddProofProblem(ProblemList& problems, const ProofResult::Fault& fault,
                     const std::string& path);

class ProvedSets {
 public:
  using Sets = std::vector<std::vector<const FileEntry*>>;
  struct Counts {
    std::size_t Groups = 0;   // groups taken into the proof
    std::size_t Files = 0;    // files in them
    std::size_t Sets = 0;     // sets proved
    std::size_t LeftOut = 0;  // files that matched no other or could not be read
    bool Stopped = false;     // a stop request ended the proof early
    bool Ran = false;         // Prove was called since the counts were reset
  };

  // `stop` ends the proof before its next read; `problems` receives what could not be read.
  ProvedSets(const std::atomic<bool>& stop, ProblemList& problems);

  // The sets of byte-identical files within `groups` (each of two or more files of equal
  // folded name, size and checksum), in the order of the groups, each in its group's order.
  // Reads the files through `source`. After a stop, the sets proved before it.
  Sets Prove(const Sets& groups, ProofFileSource& source);

  // The sets of `groups` (as Prove takes them) when their files were proved elsewhere, as
  // `proved`: each proved set split by the groups its files are in, the parts of two or more
  // files in the order Prove gives. `stopped`: that proof ended early.
  Sets ProvedElsewhere(const Sets& groups, const Sets& proved, bool stopped);

  void ResetCounts() { counts_ = {}; }
  const Counts& Counted() const { return counts_; }
  // "zwilscan::Proof: G groups, F files, S sets, L left out" (", stopped" after a stop).
  std::string DebugLine() const;

 private:
  const std::atomic<bool>& stop_;
  ProblemList& problems_;
  Counts counts_;
};

}  // namespace zwil
