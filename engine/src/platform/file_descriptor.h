// An open POSIX file descriptor that is closed when its owner goes out of scope.
#pragma once

#include <unistd.h>

namespace zwil::platform {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }

  // Takes ownership of `fd`, closing the one held before.
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }

  // Closes now. False when the system reported an error, which for a file just written can be
  // a write error that surfaced only here.
  bool Close() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_ = -1;
};

}  // namespace zwil::platform
