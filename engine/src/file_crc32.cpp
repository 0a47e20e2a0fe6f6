/*
 * Computes a file's CRC-32 by reading it in small steps and folding each into a running value.
 * Both public forms end in Checksum; the longer one turns its failures and exceptions into
 * kFailure and closes the file afterwards. The reader and buffer are shared by successive calls,
 * so an object serves one call at a time.
 */
#include "file_crc32.h"

#include <cerrno>
#include <new>

#include "crc32_kernel.h"
#include "debug_output.h"

namespace zwil {

CCRC32::CCRC32() : table_ready(0), buffer_size(1024), file_(kReadAheadSize) {
  // A failed allocation does not throw here; Checksum later reports it as ENOMEM.
  buffer.reset(new (std::nothrow) unsigned char[buffer_size]);
  if (!buffer) DebugOutput("CCRC32::file_crc allocation file buffer failed\n");
  BuildCrc32Table(crc_table);
  table_ready = 1;
}

CCRC32::~CCRC32() {
  buffer.reset();
  table_ready = 0;
}

std::uint32_t CCRC32::file_crc(const char* path, bool* failed) {
  ChecksumOutcome outcome;
  const std::uint32_t crc = file_crc(path, -1, nullptr, outcome);
  if (failed != nullptr) *failed = outcome.Failure != ChecksumFailure::None;
  return crc;
}

std::uint32_t CCRC32::file_crc(const char* path, std::int64_t expectedSize,
                               const std::atomic<bool>* stop, ChecksumOutcome& outcome) {
  std::uint32_t crc = 0;
  // Set beforehand, so that an exception leaves a failure with no errno.
  outcome = {ChecksumFailure::Unreadable, 0};
  try {
    outcome = Checksum(path, expectedSize, stop, crc);
  } catch (...) {
    DebugOutput("CCRC32::file_crc exception raised during process\n");
  }
  file_.Close();
  return outcome.Failure == ChecksumFailure::None ? crc : kFailure;
}

ChecksumOutcome CCRC32::Checksum(const char* path, std::int64_t expectedSize,
                                 const std::atomic<bool>* stop, std::uint32_t& crc) {
  if (!file_.Open(path)) {
    DebugOutput("CCRC32::file_crc fopen failed\n");
    // A path that names something other than a regular file now was replaced meanwhile.
    return {file_.Error() == 0 ? ChecksumFailure::Changed : ChecksumFailure::Unreadable,
            file_.Error()};
  }
  if (!buffer) {
    // There is nowhere to read into: the first read already fails.
    DebugOutput("CCRC32::file_crc exception raised during process\n");
    return {ChecksumFailure::Unreadable, ENOMEM};
  }
  crc = 0;
  std::uint64_t total = 0;
  const bool sizeKnown = expectedSize >= 0;
  // An unknown size of -1 wraps to a huge limit, so each use is guarded by sizeKnown.
  const auto limit = static_cast<std::uint64_t>(expectedSize);
  for (;;) {
    if (stop != nullptr && file_.AtBlockStart() && stop->load(std::memory_order_relaxed)) {
      return {ChecksumFailure::Stopped, 0};
    }
    // Steps of buffer_size bytes, taken straight from the read-ahead block when there is one.
    const unsigned char* data = buffer.get();
    // Lend points data into the reader's block without copying, while Read fills the buffer data
    // already points to.
    const std::ptrdiff_t count =
        file_.HasBlock() ? file_.Lend(data, buffer_size) : file_.Read(buffer.get(), buffer_size);
    if (count < 0) {
      DebugOutput("CCRC32::file_crc read failed\n");
      return {ChecksumFailure::Unreadable, file_.Error()};
    }
    if (count == 0) {
      if (sizeKnown && total != limit) return {ChecksumFailure::Changed, 0};
      return {ChecksumFailure::None, 0};
    }
    total += static_cast<std::uint64_t>(count);
    // Tested before the update, so surplus bytes end the loop: with 3000 expected, three full
    // steps make 3072 and the file counts as changed.
    if (sizeKnown && total > limit) return {ChecksumFailure::Changed, 0};
    crc = Crc32Update(crc, data, static_cast<std::size_t>(count));
  }
}

}  // namespace zwil
