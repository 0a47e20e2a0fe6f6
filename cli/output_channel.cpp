/*
 * Gathers stream output in a 64 KiB array and hands it to a file descriptor with write(). Text
 * that fits the free room is copied; longer text drains the array first and then goes out
 * directly, which keeps the bytes in order. The first failure stays in error_, and from then on
 * WriteOut() writes nothing more.
 */
#include "output_channel.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zwil::cli {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

FileDescriptorBuffer::FileDescriptorBuffer(int fd) : fd_(fd), buffer_(kBufferSize) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FileDescriptorBuffer::~FileDescriptorBuffer() {
  Drain();
}

bool FileDescriptorBuffer::WriteOut(const char* data, std::size_t size) {
  while (size > 0 && error_ == 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that takes no byte of a non-empty request counts as EIO, because repeating it
      // could loop forever.
      error_ = written < 0 ? errno : EIO;
      break;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return error_ == 0;
}

bool FileDescriptorBuffer::Drain() {
  const bool written = WriteOut(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // The array is emptied after a failure too, so text that could not be written is dropped.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return written;
}

FileDescriptorBuffer::int_type FileDescriptorBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize FileDescriptorBuffer::xsputn(const char* text, std::streamsize count) {
  if (error_ != 0) return 0;
  const auto size = static_cast<std::size_t>(count);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(count));
    return count;
  }
  // Larger than the room left: what is buffered goes first, then the text itself.
  if (!Drain() || !WriteOut(text, size)) return 0;
  return count;
}

int FileDescriptorBuffer::sync() {
  return Drain() ? 0 : -1;
}

}  // namespace zwil::cli
