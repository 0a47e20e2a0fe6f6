#include "byte_proof.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <numeric>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "crc32_kernel.h"
#include "descriptor_retry.h"
#include "platform/anchored_path.h"
#include "platform/read_advice.h"

namespace zwil {
namespace {

// Bytes read from each file per step: the memory budget shared by the files compared, within
// these bounds. The largest block takes a few milliseconds to read, so a stop is seen soon.
constexpr std::size_t kSmallestBlock = 4 * 1024;
constexpr std::size_t kLargestBlock = 1024 * 1024;
// Up to this many files a step compares each block with every kind found so far; above it the
// blocks are hashed first, so that many different files cost one hash each, not a comparison
// with every other.
constexpr std::size_t kMostComparedDirectly = 4;

class SystemFile final : public ProofFile {
 public:
  // With a known identity, the file opened must be that file.
  SystemFile(std::string path, const platform::FileIdentity& walked)
      : path_(std::move(path)),
        identityKnown_(walked.Known()),
        device_(static_cast<dev_t>(walked.Device)),
        inode_(static_cast<ino_t>(walked.Inode)) {}
  ~SystemFile() override { Close(); }
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t length, ProofFault& fault,
                        int& error) override {
    if (prepared_) {
      // Opened ahead: the file read is the one the path names now, as without preparing.
      prepared_ = false;
      if (!StillAtPath()) {
        Close();
        opened_ = false;
      }
    }
    if (!IsOpen() && !Open(fault, error)) return -1;
    std::size_t filled = 0;
    while (filled < length) {
      const ssize_t got =
          ::pread(fd_, buffer + filled, length - filled, static_cast<off_t>(offset + filled));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        fault = ProofFault::Unreadable;
        error = errno;
        Close();
        return -1;
      }
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
    return static_cast<std::ptrdiff_t>(filled);
  }

  bool IsOpen() const override { return fd_ >= 0; }

  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    prepared_ = false;
  }

  int Prepare(bool keepOpen) override {
    if (IsOpen() || opened_) return 0;
    ProofFault fault = ProofFault::Unreadable;
    int error = 0;
    if (!Open(fault, error)) {
      opened_ = false;
      return error;
    }
    platform::AdviseWholeFileWanted(fd_);
    if (keepOpen) {
      prepared_ = true;
    } else {
      Close();
      opened_ = false;
    }
    return 0;
  }

 private:
  // The path still names the regular file open (itself, not a link to it).
  bool StillAtPath() const {
    const platform::AnchoredPath at(path_.c_str());
    struct stat st;
    return at.Error() == 0 && ::fstatat(at.Directory(), at.Rest(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           st.st_dev == device_ && st.st_ino == inode_;
  }

  // Whether the path's last part is a symbolic link now.
  bool IsLinkNow(const platform::AnchoredPath& at) const {
    struct stat st;
    return ::fstatat(at.Directory(), at.Rest(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(st.st_mode);
  }

  bool Open(ProofFault& fault, int& error) {
    const platform::AnchoredPath at(path_.c_str());
    // A link is never followed to its target: the walk takes only regular files, so a link at
    // the path was put there since.
    fd_ = at.Error() != 0 ? (errno = at.Error(), -1)
                          : ::openat(at.Directory(), at.Rest(),
                                     O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd_ < 0) {
      const bool link = errno == ELOOP && IsLinkNow(at);
      fault = link ? ProofFault::Changed : ProofFault::Unreadable;
      error = link ? 0 : errno;
      return false;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      fault = ProofFault::Unreadable;
      error = errno;
      Close();
      return false;
    }
    const bool sameFile =
        !(opened_ || identityKnown_) || (st.st_dev == device_ && st.st_ino == inode_);
    if (!S_ISREG(st.st_mode) || !sameFile) {
      fault = ProofFault::Changed;
      error = 0;
      Close();
      return false;
    }
    opened_ = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return true;
  }

  std::string path_;
  int fd_ = -1;
  bool identityKnown_;     // device_ and inode_ name the file the walk met
  bool opened_ = false;    // opened once: device_ and inode_ name the file
  bool prepared_ = false;  // open since Prepare, not read yet
  dev_t device_;
  ino_t inode_;
};

class SystemFiles final : public ProofFileSource {
 public:
  std::unique_ptr<ProofFile> Make(const std::string& path) override {
    return std::make_unique<SystemFile>(path, platform::FileIdentity{});
  }
  std::unique_ptr<ProofFile> MakeWalked(const std::string& path,
                                        const platform::FileIdentity& walked) override {
    return std::make_unique<SystemFile>(path, walked);
  }
};

// Blocks of one size, handed out and taken back, so that a long proof does not allocate a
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

// Files that agreed up to `Offset`.
struct Candidates {
  std::vector<std::size_t> Members;
  std::uint64_t Offset = 0;
};

// Files whose block of one step holds the same bytes: the first one's block is kept.
struct Kind {
  std::vector<std::size_t> Members;
  std::unique_ptr<char[]> Block;
};

// The files of one proof with their faults, keeping at most a number of them open.
class FileSet {
 public:
  FileSet(std::vector<std::unique_ptr<ProofFile>> files, std::size_t mostOpen,
          const std::atomic<bool>* stop)
      : stop_(stop),
        files_(std::move(files)),
        faults_(files_.size()),
        counted_(files_.size(), false),
        mostOpen_(std::max<std::size_t>(mostOpen, 1)) {}

  std::size_t Size() const { return files_.size(); }

  std::ptrdiff_t Read(std::size_t index, std::uint64_t offset, char* buffer, std::size_t length) {
    if (faults_[index].failed) return -1;
    ProofFile& file = *files_[index];
    ProofFault fault = ProofFault::Unreadable;
    int error = 0;
    const bool wasOpen = file.IsOpen();
    std::ptrdiff_t got = file.ReadAt(offset, buffer, length, fault, error);
    // Out of descriptors, this proof's own are given back first, then the open is tried again
    // while other parts of the process give some back.
    for (const auto pause : kDescriptorRetryPauses) {
      if (got >= 0 || wasOpen || !IsOutOfDescriptors(error) || Stopped()) break;
      mostOpen_ = std::max<std::size_t>(open_ / 2, 1);
      CloseAll();
      std::this_thread::sleep_for(pause);
      got = file.ReadAt(offset, buffer, length, fault, error);
    }
    if (got < 0) {
      LeaveOut(index, fault, error);
      return -1;
    }
    if (file.IsOpen() && !counted_[index]) {
      // Newly opened: kept open while there is room, else given back until the next read.
      if (open_ < mostOpen_) {
        ++open_;
        counted_[index] = true;
      } else {
        file.Close();
      }
    }
    return got;
  }

  void Close(std::size_t index) {
    files_[index]->Close();
    if (counted_[index]) {
      --open_;
      counted_[index] = false;
    }
  }

  void CloseAll() {
    for (std::size_t index = 0; index < files_.size(); ++index) Close(index);
  }

  bool Stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

  void LeaveOut(std::size_t index, ProofFault fault, int error) {
    Close(index);
    faults_[index] = {true, fault, error};
  }

  void CollectFaults(std::vector<ProofResult::Fault>& out) const {
    for (std::size_t index = 0; index < faults_.size(); ++index) {
      if (faults_[index].failed) out.push_back({index, faults_[index].kind, faults_[index].error});
    }
  }

 private:
  struct FaultState {
    bool failed = false;
    ProofFault kind = ProofFault::Unreadable;
    int error = 0;
  };
  const std::atomic<bool>* stop_;
  std::vector<std::unique_ptr<ProofFile>> files_;
  std::vector<FaultState> faults_;
  std::vector<bool> counted_;  // open and counted in open_
  std::size_t mostOpen_;
  std::size_t open_ = 0;
};

}  // namespace

ProofFileSource& SystemProofFiles() {
  static SystemFiles files;
  return files;
}

ProofResult ProveSameContents(const std::vector<std::string>& paths, std::uint64_t size,
                              ProofFileSource& source, const ProofLimits& limits) {
  std::vector<std::unique_ptr<ProofFile>> files;
  files.reserve(paths.size());
  for (const auto& path : paths) files.push_back(source.Make(path));
  return ProveSameContents(std::move(files), size, limits);
}

ProofResult ProveEmptyFilesSame(std::size_t count, const ProofLimits& limits) {
  ProofResult result;
  if (limits.Stop != nullptr && limits.Stop->load()) {
    result.Stopped = true;
    return result;
  }
  if (limits.Checksums) result.Checksums.assign(count, 0);
  std::vector<std::size_t> all(count);
  std::iota(all.begin(), all.end(), std::size_t{0});
  if (count >= 2) {
    result.Sets.push_back(std::move(all));
  } else {
    result.Unmatched = std::move(all);
  }
  return result;
}

ProofResult ProveSameContents(std::vector<std::unique_ptr<ProofFile>> made, std::uint64_t size,
                              const ProofLimits& limits) {
  if (size == 0) return ProveEmptyFilesSame(made.size(), limits);
  ProofResult result;
  FileSet files(std::move(made), limits.MostOpenFiles, limits.Stop);
  const std::size_t fileCount = files.Size();

  // One byte past the size tells whether the file ends where it should.
  const std::uint64_t end = size + 1;
  if (limits.Checksums) result.Checksums.assign(fileCount, 0);
  // Files that matched no other before their end, and where they were left: with checksums
  // they are read on alone.
  std::vector<std::pair<std::size_t, std::uint64_t>> readOnAlone;
  const auto unmatched = [&](std::size_t index, std::uint64_t offset) {
    if (limits.Checksums && offset < end) {
      readOnAlone.emplace_back(index, offset);
    } else {
      files.Close(index);
      result.Unmatched.push_back(index);
    }
  };
  std::vector<Candidates> pending(1);
  pending[0].Members.resize(fileCount);
  std::iota(pending[0].Members.begin(), pending[0].Members.end(), std::size_t{0});
  BlockPool pool;
  while (!pending.empty() && !result.Stopped) {
    Candidates candidates = std::move(pending.back());
    pending.pop_back();
    const std::size_t count = candidates.Members.size();
    if (count < 2) {
      for (const std::size_t index : candidates.Members) unmatched(index, candidates.Offset);
      continue;
    }
    const std::uint64_t offset = candidates.Offset;
    std::size_t block = std::clamp(limits.MemoryBudget / count, kSmallestBlock, kLargestBlock);
    if (offset == 0 && limits.FirstBlock != 0) block = std::min(block, limits.FirstBlock);
    if (end - offset < block) block = static_cast<std::size_t>(end - offset);
    // The bytes every file must give: the whole block, or up to its size in the last block.
    const auto expected = static_cast<std::size_t>(std::min<std::uint64_t>(block, size - offset));
    pool.SetBlockSize(block);

    const bool hashed = count > kMostComparedDirectly;
    std::vector<Kind> kinds;
    std::unordered_multimap<std::size_t, std::size_t> kindsByHash;
    std::unique_ptr<char[]> buffer;
    for (const std::size_t index : candidates.Members) {
      if (files.Stopped()) {
        result.Stopped = true;
        break;
      }
      if (!buffer) buffer = pool.Take();
      const std::ptrdiff_t got = files.Read(index, offset, buffer.get(), block);
      if (got < 0) continue;
      if (static_cast<std::size_t>(got) != expected) {
        files.LeaveOut(index, ProofFault::Changed, 0);
        continue;
      }
      if (limits.Checksums) {
        result.Checksums[index] = Crc32Update(result.Checksums[index], buffer.get(), expected);
      }
      const std::string_view bytes(buffer.get(), expected);
      const auto sameBytes = [&](const Kind& kind) {
        return std::memcmp(kind.Block.get(), bytes.data(), bytes.size()) == 0;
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
        match->Members.push_back(index);
      } else {
        kinds.push_back(Kind{{index}, std::move(buffer)});
        if (hashed) kindsByHash.emplace(hash, kinds.size() - 1);
      }
    }
    pool.Give(std::move(buffer));
    const std::uint64_t next = offset + block;
    // Pushed in reverse, so that the kind of the first file is read on first.
    for (auto kind = kinds.rbegin(); kind != kinds.rend() && !result.Stopped; ++kind) {
      pool.Give(std::move(kind->Block));
      if (kind->Members.size() < 2) {
        unmatched(kind->Members.front(), next);
      } else if (next == end) {
        for (const std::size_t index : kind->Members) files.Close(index);
        result.Sets.push_back(std::move(kind->Members));
      } else {
        pending.push_back(Candidates{std::move(kind->Members), next});
      }
    }
  }

  // The files read on alone, for their checksums only.
  if (!readOnAlone.empty() && !result.Stopped) {
    const std::size_t block = std::clamp(limits.MemoryBudget, kSmallestBlock, kLargestBlock);
    const auto buffer = std::make_unique_for_overwrite<char[]>(block);
    for (const auto& [index, from] : readOnAlone) {
      bool whole = true;
      for (std::uint64_t offset = from; offset < end && whole; offset += block) {
        if (files.Stopped()) {
          result.Stopped = true;
          break;
        }
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(block, end - offset));
        const auto expected =
            static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset));
        const std::ptrdiff_t got = files.Read(index, offset, buffer.get(), length);
        if (got < 0) {
          whole = false;
        } else if (static_cast<std::size_t>(got) != expected) {
          files.LeaveOut(index, ProofFault::Changed, 0);
          whole = false;
        } else {
          result.Checksums[index] = Crc32Update(result.Checksums[index], buffer.get(), expected);
        }
      }
      if (result.Stopped) break;
      if (whole) {
        files.Close(index);
        result.Unmatched.push_back(index);
      }
    }
  }

  std::sort(result.Sets.begin(), result.Sets.end(),
            [](const auto& a, const auto& b) { return a.front() < b.front(); });
  std::sort(result.Unmatched.begin(), result.Unmatched.end());
  files.CollectFaults(result.Faults);
  return result;
}

}  // namespace zwil
