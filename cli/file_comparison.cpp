#include "file_comparison.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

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

}  // namespace

bool IsReadableRegularFile(const std::string& path) {
  return ReadableFile(path).IsOpen();
}

Comparison CompareFiles(const std::string& first, const std::string& second) {
  ReadableFile a(first);
  if (!a.IsOpen()) return Comparison::FirstUnreadable;
  ReadableFile b(second);
  if (!b.IsOpen()) return Comparison::SecondUnreadable;
  constexpr std::size_t kBlock = 256 * 1024;
  static thread_local std::array<char, kBlock> bufferA;
  static thread_local std::array<char, kBlock> bufferB;
  for (;;) {
    const ssize_t gotA = a.ReadFull(bufferA.data(), kBlock);
    if (gotA < 0) return Comparison::FirstUnreadable;
    const ssize_t gotB = b.ReadFull(bufferB.data(), kBlock);
    if (gotB < 0) return Comparison::SecondUnreadable;
    if (gotA != gotB ||
        std::memcmp(bufferA.data(), bufferB.data(), static_cast<std::size_t>(gotA)) != 0) {
      return Comparison::Different;
    }
    if (gotA == 0) return Comparison::Equal;
  }
}

}  // namespace zwil::cli
