/*
 * Computes the CRC-32 of one file in steps of at most buffer_size bytes, carrying the checksum
 * from step to step. file_crc turns a failure or exception in Checksum into kFailure and closes
 * the file afterwards. The object owns one file and one buffer, so calls on the same object must
 * not overlap.
 */
#include "crc32.h"

#include <new>

#include "crc32_kernel.h"
#include "debug_output.h"

namespace zwil {

CCRC32::CCRC32() : table_ready(0), buffer_size(1024), file_(kReadAheadSize) {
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
  std::uint32_t crc = 0;
  bool ok = false;
  try {
    ok = Checksum(path, crc);
  } catch (...) {
    DebugOutput("CCRC32::file_crc exception raised during process\n");
  }
  file_.Close();
  // Any 32-bit value, kFailure included, can be a real checksum, so only this flag tells the two
  // apart.
  if (failed != nullptr) *failed = !ok;
  return ok ? crc : kFailure;
}

bool CCRC32::Checksum(const char* path, std::uint32_t& crc) {
  if (!file_.Open(path)) {
    DebugOutput("CCRC32::file_crc fopen failed\n");
    return false;
  }
  if (!buffer) {
    // There is nowhere to read into: the first read already fails.
    DebugOutput("CCRC32::file_crc exception raised during process\n");
    return false;
  }
  crc = 0;
  for (;;) {
    // Steps of buffer_size bytes, taken straight from the read-ahead block when there is one.
    const unsigned char* data = buffer.get();
    const std::ptrdiff_t count =
        file_.HasBlock() ? file_.Lend(data, buffer_size) : file_.Read(buffer.get(), buffer_size);
    if (count < 0) {
      DebugOutput("CCRC32::file_crc read failed\n");
      return false;
    }
    // End of file: an empty file ends here at once and succeeds with checksum 0.
    if (count == 0) return true;
    crc = Crc32Update(crc, data, static_cast<std::size_t>(count));
  }
}

}  // namespace zwil
