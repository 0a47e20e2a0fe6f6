#include "file_comparison.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace zwil::cli {
namespace {

// Bytes read from each file per step: the memory budget shared by the files compared, within
// these bounds.
constexpr std::size_t kSmallestBlock = 4 * 1024;
constexpr std::size_t kLargestBlock = 1024 * 1024;
// Up to this many files a step compares each block with every kind found so far; above it the
// blocks are hashed first, so that many different files cost one hash each, not a comparison
// with every other.
constexpr std::size_t kMostComparedDirectly = 4;

// One file of the comparison: opened when it is read, and opened again after it was closed,
// provided it is still the same regular file.
class ComparedFile {
 public:
  explicit ComparedFile(const std::string& path) : path_(path) {}
  ~ComparedFile() { Close(); }
  ComparedFile(const ComparedFile&) = delete;
  ComparedFile& operator=(const ComparedFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  bool HasFault() const { return hasFault_; }
  FileFault Fault() const { return fault_; }
  int Error() const { return error_; }

  // Reads up to `length` bytes at `offset`, as many as the file has there; -1 when the file
  // could not be opened or read, or is no longer the file it was (its fault is then set).
  ssize_t ReadAt(std::uint64_t offset, char* buffer, std::size_t length) {
    if (hasFault_ || (!IsOpen() && !Open())) return -1;
    std::size_t filled = 0;
    while (filled < length) {
      const ssize_t got =
          ::pread(fd_, buffer + filled, length - filled, static_cast<off_t>(offset + filled));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        SetFault(FileFault::Unreadable, errno);
        return -1;
      }
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(filled);
  }

  void SetFault(FileFault fault, int error) {
    hasFault_ = true;
    fault_ = fault;
    error_ = error;
    Close();
  }

  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  bool Open() {
    // Non-blocking, so that a FIFO put in the file's place does not wait for a writer.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
      SetFault(FileFault::Unreadable, errno);
      return false;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      SetFault(FileFault::Unreadable, errno);
      return false;
    }
    const bool sameFile = !opened_ || (st.st_dev == device_ && st.st_ino == inode_);
    if (!S_ISREG(st.st_mode) || !sameFile) {
      SetFault(FileFault::Changed, 0);
      return false;
    }
    opened_ = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    ::fcntl(fd_, F_SETFL, 0);
    return true;
  }

  const std::string& path_;
  int fd_ = -1;
  bool opened_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool hasFault_ = false;
  FileFault fault_ = FileFault::Unreadable;
  int error_ = 0;
};

// Blocks of one size, handed out and taken back, so that a long comparison does not allocate a
// block per step.
class BlockPool {
 public:
  // The size of the blocks handed out from now on; blocks of another size are dropped.
  void SetBlockSize(std::size_t size) {
    if (size > size_ || size < size_ / 4) {
      free_.clear();
      size_ = size;
    }
  }
  std::unique_ptr<char[]> Take() {
    if (free_.empty()) return std::make_unique_for_overwrite<char[]>(size_);
    auto block = std::move(free_.back());
    free_.pop_back();
    return block;
  }
  void Give(std::unique_ptr<char[]> block) {
    if (block) free_.push_back(std::move(block));
  }

 private:
  std::size_t size_ = 0;
  std::vector<std::unique_ptr<char[]>> free_;
};

// Files that agreed up to `offset`.
struct Candidates {
  std::vector<std::size_t> members;
  std::uint64_t offset = 0;
};

// Files whose block of one step holds the same bytes: the first one's block is kept.
struct Kind {
  std::vector<std::size_t> members;
  std::unique_ptr<char[]> block;
};

}  // namespace

ContentPartition PartitionByContents(const std::vector<std::string>& paths, std::uint64_t size,
                                     const ComparisonLimits& limits) {
  ContentPartition result;
  std::vector<std::unique_ptr<ComparedFile>> files;
  files.reserve(paths.size());
  for (const auto& path : paths) files.push_back(std::make_unique<ComparedFile>(path));

  // Files opened and not yet closed: they are kept open while there are not too many.
  std::size_t openFiles = 0;
  const auto read = [&](std::size_t index, std::uint64_t offset, char* buffer, std::size_t length) {
    ComparedFile& file = *files[index];
    const bool wasOpen = file.IsOpen();
    const ssize_t got = file.ReadAt(offset, buffer, length);
    if (!wasOpen && file.IsOpen()) {
      if (openFiles < limits.mostOpenFiles) {
        ++openFiles;
      } else {
        file.Close();
      }
    } else if (wasOpen && !file.IsOpen()) {
      --openFiles;
    }
    return got;
  };
  const auto close = [&](std::size_t index) {
    if (files[index]->IsOpen()) --openFiles;
    files[index]->Close();
  };
  const auto leaveOut = [&](std::size_t index, FileFault fault) {
    close(index);
    files[index]->SetFault(fault, 0);
  };

  // One byte past the size tells whether the file ends where it should.
  const std::uint64_t end = size + 1;
  std::vector<Candidates> pending(1);
  pending[0].members.resize(paths.size());
  std::iota(pending[0].members.begin(), pending[0].members.end(), std::size_t{0});
  BlockPool pool;
  while (!pending.empty() && !result.stopped) {
    Candidates candidates = std::move(pending.back());
    pending.pop_back();
    const std::size_t count = candidates.members.size();
    if (count < 2) {
      for (const std::size_t index : candidates.members) result.unmatched.push_back(index);
      continue;
    }
    const std::uint64_t offset = candidates.offset;
    std::size_t block = std::clamp(limits.memoryBudget / count, kSmallestBlock, kLargestBlock);
    if (end - offset < block) block = static_cast<std::size_t>(end - offset);
    // The bytes every file must give: the whole block, or up to its size in the last block.
    const auto expected = static_cast<std::size_t>(std::min<std::uint64_t>(block, size - offset));
    pool.SetBlockSize(block);

    const bool hashed = count > kMostComparedDirectly;
    std::vector<Kind> kinds;
    std::unordered_multimap<std::size_t, std::size_t> kindsByHash;
    std::unique_ptr<char[]> buffer;
    for (const std::size_t index : candidates.members) {
      if (limits.stop != nullptr && limits.stop->load(std::memory_order_relaxed)) {
        result.stopped = true;
        break;
      }
      if (!buffer) buffer = pool.Take();
      const ssize_t got = read(index, offset, buffer.get(), block);
      if (got < 0) continue;
      if (static_cast<std::size_t>(got) != expected) {
        leaveOut(index, FileFault::Changed);
        continue;
      }
      const std::string_view bytes(buffer.get(), expected);
      const auto sameBytes = [&](const Kind& kind) {
        return std::memcmp(kind.block.get(), bytes.data(), bytes.size()) == 0;
      };
      Kind* match = nullptr;
      std::size_t hash = 0;
      if (hashed) {
        hash = std::hash<std::string_view>{}(bytes);
        const auto [first, last] = kindsByHash.equal_range(hash);
        for (auto it = first; it != last && match == nullptr; ++it) {
          if (sameBytes(kinds[it->second])) match = &kinds[it->second];
        }
      } else {
        for (auto& kind : kinds) {
          if (sameBytes(kind)) {
            match = &kind;
            break;
          }
        }
      }
      if (match != nullptr) {
        match->members.push_back(index);
      } else {
        kinds.push_back(Kind{{index}, std::move(buffer)});
        if (hashed) kindsByHash.emplace(hash, kinds.size() - 1);
      }
    }
    pool.Give(std::move(buffer));
    const std::uint64_t next = offset + block;
    // Pushed in reverse, so that the kind of the first file is read on first.
    for (auto kind = kinds.rbegin(); kind != kinds.rend() && !result.stopped; ++kind) {
      pool.Give(std::move(kind->block));
      if (kind->members.size() < 2) {
        close(kind->members.front());
        result.unmatched.push_back(kind->members.front());
      } else if (next == end) {
        for (const std::size_t index : kind->members) close(index);
        result.sets.push_back(std::move(kind->members));
      } else {
        pending.push_back(Candidates{std::move(kind->members), next});
      }
    }
  }

  std::sort(result.sets.begin(), result.sets.end(),
            [](const auto& a, const auto& b) { return a.front() < b.front(); });
  std::sort(result.unmatched.begin(), result.unmatched.end());
  for (std::size_t index = 0; index < files.size(); ++index) {
    if (files[index]->HasFault()) {
      result.faults.push_back({index, files[index]->Fault(), files[index]->Error()});
    }
  }
  return result;
}

}  // namespace zwil::cli
