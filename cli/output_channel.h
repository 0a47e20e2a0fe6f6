// Standard output as zwil-cli writes it: through a buffer of its own that remembers the first
// write error, so that output lost to a full disk or a closed pipe is noticed and told.
#pragma once

#include <ostream>
#include <streambuf>
#include <vector>

namespace zwil::cli {

class FileDescriptorBuffer : public std::streambuf {
 public:
  explicit FileDescriptorBuffer(int fd);
  ~FileDescriptorBuffer() override;
  FileDescriptorBuffer(const FileDescriptorBuffer&) = delete;
  FileDescriptorBuffer& operator=(const FileDescriptorBuffer&) = delete;

  // errno of the first failed write, 0 while every write went through. After a failure the
  // buffer drops what it is given and the stream turns bad.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool WriteOut(const char* data, std::size_t size);
  bool Drain();

  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
};

}  // namespace zwil::cli
