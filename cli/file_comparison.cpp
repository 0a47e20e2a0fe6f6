#include "file_comparison.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace zwil::cli {
namespace {

// An open regular file, closed with the object.
class ReadableFile {
 public:
  explicit ReadableFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) Close();
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, 0);
  }
  ~ReadableFile() { Close(); }
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  // The size the file has now; -1 when unknown.
  off_t Size() const {
    struct stat st;
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? st.st_size : -1;
  }

  // Fills `buffer` as far as the file allows; -1 on a read error.
  ssize_t ReadFull(char* buffer, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
      const ssize_t got = ::read(fd_, buffer + filled, size - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(filled);
  }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

constexpr std::size_t kBlock = 256 * 1024;
// The largest file whose bytes a representative keeps.
constexpr std::size_t kMostHeld = 1024 * 1024;

}  // namespace

Representative::Representative(std::string path, std::size_t& memoryBudget)
    : path_(std::move(path)), memoryBudget_(memoryBudget) {}

void Representative::Load() {
  ReadableFile file(path_);
  if (!file.IsOpen()) {
    state_ = State::Unreadable;
    return;
  }
  const off_t size = file.Size();
  // A large file is read again for each comparison instead: from the page cache that is
  // quicker than filling fresh memory with it.
  if (size < 0 || static_cast<std::size_t>(size) > std::min(memoryBudget_, kMostHeld)) {
    state_ = State::TooLarge;
    return;
  }
  // Read one byte more than the size, to notice a file that grew meanwhile.
  bytes_ = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size) + 1);
  const ssize_t got = file.ReadFull(bytes_.get(), static_cast<std::size_t>(size) + 1);
  if (got < 0 || got > size) {
    state_ = got < 0 ? State::Unreadable : State::TooLarge;
    bytes_.reset();
    return;
  }
  size_ = static_cast<std::size_t>(got);
  memoryBudget_ -= size_;
  state_ = State::Held;
}

Comparison Representative::CompareWith(const std::string& other) {
  if (state_ == State::NotRead) Load();
  if (state_ == State::Unreadable) return Comparison::FirstUnreadable;
  if (state_ == State::TooLarge) return CompareFiles(path_, other);
  ReadableFile file(other);
  if (!file.IsOpen()) return Comparison::SecondUnreadable;
  static thread_local std::unique_ptr<char[]> block = std::make_unique<char[]>(kBlock);
  std::size_t offset = 0;
  for (;;) {
    const ssize_t got = file.ReadFull(block.get(), kBlock);
    if (got < 0) return Comparison::SecondUnreadable;
    const auto count = static_cast<std::size_t>(got);
    if (count > size_ - offset || std::memcmp(block.get(), bytes_.get() + offset, count) != 0) {
      return Comparison::Different;
    }
    offset += count;
    if (count < kBlock) return offset == size_ ? Comparison::Equal : Comparison::Different;
  }
}

bool IsReadableRegularFile(const std::string& path) {
  return ReadableFile(path).IsOpen();
}

Comparison CompareFiles(const std::string& first, const std::string& second) {
  ReadableFile a(first);
  if (!a.IsOpen()) return Comparison::FirstUnreadable;
  ReadableFile b(second);
  if (!b.IsOpen()) return Comparison::SecondUnreadable;
  static thread_local std::unique_ptr<char[]> bufferA = std::make_unique<char[]>(kBlock);
  static thread_local std::unique_ptr<char[]> bufferB = std::make_unique<char[]>(kBlock);
  for (;;) {
    const ssize_t gotA = a.ReadFull(bufferA.get(), kBlock);
    if (gotA < 0) return Comparison::FirstUnreadable;
    const ssize_t gotB = b.ReadFull(bufferB.get(), kBlock);
    if (gotB < 0) return Comparison::SecondUnreadable;
    if (gotA != gotB ||
        std::memcmp(bufferA.get(), bufferB.get(), static_cast<std::size_t>(gotA)) != 0) {
      return Comparison::Different;
    }
    if (gotA == 0) return Comparison::Equal;
  }
}

}  // namespace zwil::cli
