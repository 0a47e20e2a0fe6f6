#include "platform/sequential_file.h"

#include "platform/anchored_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace zwil::platform {

SequentialFileReader::SequentialFileReader(std::size_t blockSize)
    : blockSize_(blockSize), block_(new (std::nothrow) unsigned char[blockSize]) {}

SequentialFileReader::~SequentialFileReader() {
  Close();
}

bool SequentialFileReader::Open(const char* path) {
  Close();
  error_ = EINVAL;
  if (path == nullptr) return false;
  // Look before opening: opening some devices has effects of its own.
  const AnchoredPath at(path);
  if (at.Error() != 0) return (error_ = at.Error(), false);
  struct stat st;
  if (::fstatat(at.Directory(), at.Rest(), &st, 0) != 0) return (error_ = errno, false);
  if (!S_ISREG(st.st_mode)) return (error_ = 0, false);
  // Without blocking, in case the path was replaced by a FIFO or a device meanwhile.
  const int fd = ::openat(at.Directory(), at.Rest(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return (error_ = errno, false);
  const bool described = ::fstat(fd, &st) == 0;
  if (!described || !S_ISREG(st.st_mode)) {
    error_ = described ? 0 : errno;
    ::close(fd);
    return false;
  }
  error_ = 0;
  // O_NONBLOCK changes nothing for a regular file, so it stays. A file that one read takes
  // whole needs no advice on reading ahead.
  if (static_cast<std::uint64_t>(st.st_size) > blockSize_) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  fd_ = fd;
  state_ = State::Reading;
  blockBegin_ = blockEnd_ = 0;
  return true;
}

std::ptrdiff_t SequentialFileReader::ReadSome(unsigned char* out, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(fd_, out, size);
    if (count >= 0) return count;
    if (errno != EINTR) return (error_ = errno, -1);
  }
}

std::ptrdiff_t SequentialFileReader::Lend(const unsigned char*& data, std::size_t size) {
  if (fd_ < 0 || state_ == State::Failed || !block_) return -1;
  if (blockBegin_ == blockEnd_) {
    if (state_ == State::AtEnd) return 0;
    const std::ptrdiff_t count = ReadSome(block_.get(), blockSize_);
    if (count < 0) {
      state_ = State::Failed;
      return -1;
    }
    if (count == 0) {
      state_ = State::AtEnd;
      return 0;
    }
    blockBegin_ = 0;
    blockEnd_ = static_cast<std::size_t>(count);
  }
  const std::size_t take = std::min(blockEnd_ - blockBegin_, size);
  data = block_.get() + blockBegin_;
  blockBegin_ += take;
  return static_cast<std::ptrdiff_t>(take);
}

std::ptrdiff_t SequentialFileReader::Read(void* out, std::size_t size) {
  if (fd_ < 0 || state_ == State::Failed) return -1;
  auto* target = static_cast<unsigned char*>(out);
  std::size_t copied = 0;
  while (copied < size) {
    if (blockBegin_ == blockEnd_) {
      if (state_ == State::AtEnd) break;
      const std::size_t wanted = size - copied;
      // Without a block, or for a request as large as one, read straight into the caller's
      // memory; otherwise refill the block.
      const bool direct = !block_ || wanted >= blockSize_;
      const std::ptrdiff_t count =
          direct ? ReadSome(target + copied, wanted) : ReadSome(block_.get(), blockSize_);
      if (count < 0) {
        state_ = State::Failed;
        return -1;
      }
      if (count == 0) {
        state_ = State::AtEnd;
        break;
      }
      if (direct) {
        copied += static_cast<std::size_t>(count);
        continue;
      }
      blockBegin_ = 0;
      blockEnd_ = static_cast<std::size_t>(count);
    }
    const std::size_t take = std::min(blockEnd_ - blockBegin_, size - copied);
    std::memcpy(target + copied, block_.get() + blockBegin_, take);
    blockBegin_ += take;
    copied += take;
  }
  return static_cast<std::ptrdiff_t>(copied);
}

void SequentialFileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  state_ = State::Reading;
  blockBegin_ = blockEnd_ = 0;
}

}  // namespace zwil::platform
