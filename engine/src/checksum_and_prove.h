// Checksums and proof in one read, the contents criterion of a search grouped after its walk:
// the files of each group of equal folded name and size are read side by side, and the same
// bytes give every file's CRC-32 and the sets of files of identical contents
// (ProveSameContents with checksums). The bytes criterion reads its groups of equal size in the
// same way, for the sets alone. Each group is a piece of work of its own, so two threads
// share the groups. Each thread prepares the files of the groups it reads next (opens them and has
// the system fetch their bytes) while it reads the group before them, so that a disk is kept busy.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "byte_proof.h"
#include "file_crc32.h"
#include "file_entry.h"
#include "problem_list.h"

namespace zwil {

class ChecksumAndProve {
 public:
  using Group = std::vector<FileEntry*>;
  // Told of each group as its reading begins: its first file and that file's path. Called on
  // the reading threads.
  using Reading = std::function<void(const FileEntry& first, const std::string& path)>;
  using Sets = std::vector<std::vector<const FileEntry*>>;
  struct Counts {
    std::size_t Groups = 0;  // groups of equal folded name and size read
    std::size_t Files = 0;   // files in them
    std::size_t Failed = 0;  // files that could not be read whole, or changed
    std::size_t Sets = 0;    // sets of identical contents found
    bool Stopped = false;    // a stop request ended the reading early
    bool Ran = false;        // Run was called since the counts were reset
  };

  // `stop` ends the reading between two reads; `problems` receives what could not be read.
  ChecksumAndProve(const std::atomic<bool>& stop, ProblemList& problems);

  // Sets the checksum of every file of `groups` (two or more files of equal folded name and
  // size each), or marks it failed, and returns the sets of identical files: the sets of each
  // group in the order of their first files, each in its group's order, the groups in their
  // order. Reads through `source` on `threads` threads (1 or more; the source must then be
  // usable from several threads). After a stop, the files not read whole are marked failed
  // (without a problem: the user asked for the stop) and the sets found before it are given.
  Sets Run(const std::vector<Group>& groups, ProofFileSource& source, std::size_t threads,
           const Reading& reading = {});

  // Files each reading thread keeps open ahead of their reading, at most; fewer when the
  // process has few descriptors left. The files of a group beyond them are advised and closed
  // again. Besides, a thread prepares no further group once the groups it has prepared hold
  // `bytes` (it always prepares the group it reads next).
  void LimitPreparedAhead(std::size_t files, std::uint64_t bytes) {
    mostPreparedAhead_ = files;
    mostBytesAhead_ = bytes;
  }

  // Whether Run computes the files' checksums besides the sets (the default), or only proves
  // which files hold the same bytes: a file that matches no other is then read no further, its
  // checksum is left as it was, and the first step reads only a small first block of each file.
  void ComputeChecksums(bool on) { checksums_ = on; }

  // Takes each file's checksum from `function` in the place of the one computed from the bytes
  // read (tests); the reading and the sets of identical files stay as they are, less the files
  // the function cannot checksum. An empty function restores the computed ones.
  void Replace(FileChecksumFunction function) { replacement_ = std::move(function); }

  void ResetCounts() { counts_ = {}; }
  const Counts& Counted() const { return counts_; }
  // "zwilscan::Contents: G groups, F files, X failed, S sets" (", stopped" after a stop).
  std::string DebugLine() const;

 private:
  // What the reading of one group found.
  struct Outcome {
    ProofResult Proof;
    std::vector<std::string> Paths;
    bool Done = false;
  };
  using Files = std::vector<std::unique_ptr<ProofFile>>;
  // A group claimed by a thread, its files made and prepared.
  struct Prepared {
    std::size_t Index = 0;
    Files Made;
    std::size_t KeptOpen = 0;  // files prepared and left open
    std::uint64_t Bytes = 0;   // the bytes of its files
  };
  // Makes the files of `group` and prepares them, keeping up to `room` of them open; `room`
  // becomes 0 when the process runs out of descriptors.
  static Prepared Prepare(std::size_t index, const Group& group, ProofFileSource& source,
                          std::size_t& room, Outcome& outcome);
  void ReadGroup(const Group& group, Files files, const ProofLimits& limits, const Reading& reading,
                 Outcome& outcome) const;

  const std::atomic<bool>& stop_;
  ProblemList& problems_;
  FileChecksumFunction replacement_;
  bool checksums_ = true;
  Counts counts_;
  std::size_t mostPreparedAhead_ = 128;
  std::uint64_t mostBytesAhead_ = std::uint64_t{64} << 20;
};

}  // namespace zwil
