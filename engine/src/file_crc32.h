// CCRC32: the CRC-32 (IEEE 802.3, as zlib computes it) of a file's whole contents, read from
// the file by its path (the buffer kernels are in crc32_kernel.h). WalkChecksums owns one, used
// by the search thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sequential_file.h"

namespace zwil {

// Why a checksum of contents failed.
enum class ChecksumFailure {
  None,
  Unreadable,  // not a readable regular file, or a read failed
  Changed,     // the file gave more or fewer bytes than its size, or is no longer a regular file
  Stopped,     // a stop was requested while reading
};

struct ChecksumOutcome {
  ChecksumFailure Failure = ChecksumFailure::None;
  int Error = 0;  // errno of an unreadable file, 0 where none applies
};

// A file's checksum computed some other way, in the place of the one the engine computes from
// the bytes it reads (tests): false for a file that cannot be read.
using FileChecksumFunction = std::function<bool(const char* path, std::uint32_t& crc)>;

class CCRC32 {
 public:
  // The value every failure gives (the complement of a zero running value).
  static constexpr std::uint32_t kFailure = 0xFFFFFFFFu;

  CCRC32();
  virtual ~CCRC32();
  CCRC32(const CCRC32&) = delete;
  CCRC32& operator=(const CCRC32&) = delete;

  // CRC-32 of the contents of the regular file at `path`; an empty file gives 0. kFailure when
  // the path is null, does not name a readable regular file, or a read fails before the end.
  // `failed`, when given, tells a failure apart from a file whose checksum is kFailure.
  std::uint32_t file_crc(const char* path, bool* failed = nullptr);

  // The same for a file whose size is known to be `expectedSize` bytes: a file that gives more
  // or fewer bytes has changed while it was read, and reading stops one byte past the size, so
  // a file that never ends (some files of /proc) is not read for ever. `stop`, when given, is
  // looked at between blocks; the checksum then ends within one block's read.
  std::uint32_t file_crc(const char* path, std::int64_t expectedSize, const std::atomic<bool>* stop,
                         ChecksumOutcome& outcome);

  std::uint32_t crc_table[256];  // byte-at-a-time lookup table of the reflected polynomial
  std::int32_t table_ready;      // 1 once crc_table is built
  std::uint32_t buffer_size;     // bytes taken from the file per step: 1024
  std::unique_ptr<unsigned char[]> buffer;  // buffer_size bytes; null if allocation failed

 private:
  // Bytes asked of the system per read; the steps of buffer_size bytes are served from them.
  static constexpr std::size_t kReadAheadSize = 256 * 1024;

  // The checksum, or a failure after writing its debug message.
  ChecksumOutcome Checksum(const char* path, std::int64_t expectedSize,
                           const std::atomic<bool>* stop, std::uint32_t& crc);

  platform::SequentialFileReader file_;
};

}  // namespace zwil
