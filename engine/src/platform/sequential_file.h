// Reading one regular file from start to end. The reader asks the system for large blocks into
// a buffer it makes once, so callers that take small pieces still cost few system calls.
// sequential_file_posix.cpp is the Linux twin.
#pragma once

#include <cstddef>
#include <memory>

namespace zwil::platform {

class SequentialFileReader {
 public:
  // `blockSize` bytes are asked of the system per read. When the block cannot be allocated the
  // reader reads straight into the caller's memory instead.
  explicit SequentialFileReader(std::size_t blockSize);
  ~SequentialFileReader();
  SequentialFileReader(const SequentialFileReader&) = delete;
  SequentialFileReader& operator=(const SequentialFileReader&) = delete;

  // Opens the file at `path` (links followed) when it is a regular file and readable. FIFOs,
  // sockets, devices and directories are refused; opening never waits for a writer or a device.
  bool Open(const char* path);

  // Copies the next bytes of the file into `out`, up to `size` of them; fewer only at the end
  // of the file. Returns the count (0 at the end), or -1 on a read error, after which the
  // reader stays failed until the next Open.
  std::ptrdiff_t Read(void* out, std::size_t size);

  // Lends the next bytes of the file from the reader's own block, without copying them: up to
  // `size` bytes, fewer at the end of a block or of the file; `data` stays valid until the next
  // call. Returns the count (0 at the end), or -1 on a read error. Needs the block (HasBlock).
  std::ptrdiff_t Lend(const unsigned char*& data, std::size_t size);
  bool HasBlock() const { return block_ != nullptr; }

  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The next byte comes from a new read of the system (or the end): a good place to look at a
  // stop request.
  bool AtBlockStart() const { return blockBegin_ == blockEnd_; }
  // errno of the last failed Open or read; 0 when Open refused a path that is not a regular
  // file.
  int Error() const { return error_; }

 private:
  enum class State { Reading, AtEnd, Failed };

  // One read of the system, repeated when interrupted: the count, 0 at the end, -1 on error.
  std::ptrdiff_t ReadSome(unsigned char* out, std::size_t size);

  int fd_ = -1;
  int error_ = 0;
  State state_ = State::Reading;
  std::size_t blockSize_;
  std::unique_ptr<unsigned char[]> block_;
  std::size_t blockBegin_ = 0;  // unread bytes of block_ are [blockBegin_, blockEnd_)
  std::size_t blockEnd_ = 0;
};

}  // namespace zwil::platform
