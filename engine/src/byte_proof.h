// The byte-for-byte proof, the last word of the contents criterion: files of one size are read
// side by side, block by block, and each block splits the files that agreed so far by its
// bytes. Every file is read once, and no further than one byte past its size. Both routes of
// the criterion (search_engine.h) prove through it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace zwil {

// Why a file was left out of a proof.
enum class ProofFault {
  Unreadable,  // could not be opened or read; the error number tells why
  Changed,     // gave more or fewer bytes than its size, or is no longer the regular file it was
               // (or the file the walk met)
};

// One file being read for a proof. It may be closed between reads to give its descriptor back;
// the next read opens it again, provided it is still the same regular file.
class ProofFile {
 public:
  virtual ~ProofFile() = default;
  // Reads up to `length` bytes at `offset`, as many as the file has there (fewer only at its
  // end). -1 when the file could not be opened or read, or was replaced: `fault` and `error`
  // (errno, 0 for a changed file) then tell why, and the file stays failed.
  virtual std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t length,
                                ProofFault& fault, int& error) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  // Called before the file's first read, possibly well before it: opens the file and asks the
  // system to start fetching its bytes, so that they arrive while other files are read. With
  // `keepOpen` the file stays open for its first read, which makes sure first that the path
  // still names the file prepared (else the path is opened again, as if it had not been
  // prepared); without, the file is closed again once advised. Returns 0, or the errno of an
  // open that failed: the first read then opens the file itself and reports what it finds.
  // Files that need no preparing keep this default.
  virtual int Prepare(bool keepOpen) {
    static_cast<void>(keepOpen);
    return 0;
  }
};

// Makes the files of a proof; tests give their own.
class ProofFileSource {
 public:
  virtual ~ProofFileSource() = default;
  // A file of `path`, not yet opened.
  virtual std::unique_ptr<ProofFile> Make(const std::string& path) = 0;
  // The same for the file the walk met at `path`, with this identity: once opened, a file that
  // is another (the path was replaced meanwhile, by a link among others) has changed. Sources
  // that cannot tell files apart keep this default.
  virtual std::unique_ptr<ProofFile> MakeWalked(const std::string& path,
                                                const platform::FileIdentity& walked) {
    static_cast<void>(walked);
    return Make(path);
  }
};

// The system's files: opened without blocking (a FIFO put in the place of a file does not wait
// for a writer), read with pread.
ProofFileSource& SystemProofFiles();

struct ProofLimits {
  // The file bytes held at once, about (at least one 4 KiB block per distinct file).
  std::size_t MemoryBudget = std::size_t{64} << 20;
  // Files kept open from one read to the next; the others are opened again for each read.
  std::size_t MostOpenFiles = 64;
  // When set and true, the proof ends before its next read.
  const std::atomic<bool>* Stop = nullptr;
  // Also compute every file's CRC-32 from the bytes read: a file that matches no other before
  // its end is then read on alone to its end.
  bool Checksums = false;
  // When not 0, the first step reads at most this many bytes of each file: files of one size
  // that differ early are told apart by a small read each, and only those whose first bytes
  // agree are read on.
  std::size_t FirstBlock = 0;
};

struct ProofResult {
  struct Fault {
    std::size_t Index = 0;
    ProofFault Kind = ProofFault::Unreadable;
    int Error = 0;
  };
  // Sets of two or more byte-identical files, as indices into the paths given: each set in
  // ascending order, the sets in the order of their first files.
  std::vector<std::vector<std::size_t>> Sets;
  // Files whose contents matched no other file, ascending.
  std::vector<std::size_t> Unmatched;
  // Files left out for a fault, ascending.
  std::vector<Fault> Faults;
  // With ProofLimits::Checksums, the CRC-32 of each file's contents (by index); meaningful for
  // the files without a fault.
  std::vector<std::uint32_t> Checksums;
  // A stop request ended the proof early: the fields above are incomplete.
  bool Stopped = false;
};

// Sorts the files at `paths`, each of `size` bytes as the search found it, into sets of
// byte-identical files. A file that gives more or fewer bytes than `size` has changed and is
// never equal to another. Never throws for a file's fault; std::bad_alloc passes through.
ProofResult ProveSameContents(const std::vector<std::string>& paths, std::uint64_t size,
                              ProofFileSource& source, const ProofLimits& limits);
// The same for files already made (and perhaps prepared), one per path of the proof; the
// indices of the result are those of `files`.
// Files of size 0 are all equal without being opened: there are no bytes to compare.
ProofResult ProveSameContents(std::vector<std::unique_ptr<ProofFile>> files, std::uint64_t size,
                              const ProofLimits& limits);
// The result for `count` files found empty by the walk: one set of them all (each with the
// checksum 0 where checksums are asked for), or none for a single file; nothing is read.
ProofResult ProveEmptyFilesSame(std::size_t count, const ProofLimits& limits);

}  // namespace zwil
