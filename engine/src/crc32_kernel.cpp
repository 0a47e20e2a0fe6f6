/*
 * Advances a CRC-32 over a buffer through lookup tables built at compile time, and picks the
 * kernel that Crc32Update runs. The public functions take finished checksums and invert them into
 * the raw register the Advance functions work on, then invert back. The sliced path takes 16-byte
 * blocks and leaves the rest to the bytewise one.
 */
#include "crc32_kernel.h"

#include <array>
#include <bit>
#include <cstring>

namespace zwil {
namespace {

using SliceTables = std::array<std::array<std::uint32_t, 256>, 16>;

// tables[0] is the byte-at-a-time table; tables[k][i] is the register after byte i is followed
// by k zero bytes, so sixteen lookups advance the register over sixteen bytes at once.
constexpr SliceTables MakeSliceTables() {
  SliceTables tables{};
  for (std::uint32_t i = 0; i < 256; ++i) tables[0][i] = Crc32TableEntry(i);
  for (std::size_t k = 1; k < tables.size(); ++k) {
    // One more zero byte is one more bytewise step on the previous table's entry. For i = 128,
    // tables[0] holds 0xEDB88320, so tables[1] gets 0x00EDB883 ^ tables[0][0x20] = 0x3B83984B.
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint32_t previous = tables[k - 1][i];
      tables[k][i] = (previous >> 8) ^ tables[0][previous & 0xFFu];
    }
  }
  return tables;
}

constexpr SliceTables kSliceTables = MakeSliceTables();

// memcpy allows any alignment. The bytes keep the machine's own order, so the caller must be on a
// little-endian one.
std::uint32_t LoadLittleEndian32(const unsigned char* bytes) {
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Register update over `length` bytes, one lookup per byte (the register is not inverted here).
std::uint32_t AdvanceBytewise(std::uint32_t state, const unsigned char* bytes, std::size_t length) {
  const auto& table = kSliceTables[0];
  for (std::size_t i = 0; i < length; ++i) state = (state >> 8) ^ table[(state ^ bytes[i]) & 0xFFu];
  return state;
}

std::uint32_t AdvanceSliced(std::uint32_t state, const unsigned char* bytes, std::size_t length) {
  if constexpr (std::endian::native != std::endian::little) {
    return AdvanceBytewise(state, bytes, length);
  } else {
    const auto& t = kSliceTables;
    while (length >= 16) {
      // Only the first four bytes meet the old register. Byte 0 has fifteen bytes after it and so
      // uses t[15]; byte 15 has none and uses t[0].
      const std::uint32_t a = LoadLittleEndian32(bytes) ^ state;
      const std::uint32_t b = LoadLittleEndian32(bytes + 4);
      const std::uint32_t c = LoadLittleEndian32(bytes + 8);
      const std::uint32_t d = LoadLittleEndian32(bytes + 12);
      state = t[15][a & 0xFFu] ^ t[14][(a >> 8) & 0xFFu] ^ t[13][(a >> 16) & 0xFFu] ^
              t[12][a >> 24] ^ t[11][b & 0xFFu] ^ t[10][(b >> 8) & 0xFFu] ^
              t[9][(b >> 16) & 0xFFu] ^ t[8][b >> 24] ^ t[7][c & 0xFFu] ^ t[6][(c >> 8) & 0xFFu] ^
              t[5][(c >> 16) & 0xFFu] ^ t[4][c >> 24] ^ t[3][d & 0xFFu] ^ t[2][(d >> 8) & 0xFFu] ^
              t[1][(d >> 16) & 0xFFu] ^ t[0][d >> 24];
      bytes += 16;
      length -= 16;
    }
    // At most 15 bytes are left: a length of 37 takes two blocks, then 5 single bytes.
    return AdvanceBytewise(state, bytes, length);
  }
}

using Kernel = std::uint32_t (*)(std::uint32_t, const void*, std::size_t);

Kernel FastestKernel() {
  return Crc32ClmulAvailable() ? Crc32UpdateClmul : Crc32UpdateSliced;
}

}  // namespace

void BuildCrc32Table(std::uint32_t (&table)[256]) {
  for (std::uint32_t i = 0; i < 256; ++i) table[i] = Crc32TableEntry(i);
}

std::uint32_t Crc32UpdateReference(std::uint32_t crc, const void* data, std::size_t length) {
  // The inversions cancel between pieces, so a buffer can be fed in parts, and a length of 0
  // returns crc unchanged.
  return ~AdvanceBytewise(~crc, static_cast<const unsigned char*>(data), length);
}

std::uint32_t Crc32UpdateSliced(std::uint32_t crc, const void* data, std::size_t length) {
  return ~AdvanceSliced(~crc, static_cast<const unsigned char*>(data), length);
}

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length) {
  static const Kernel kernel = FastestKernel();
  return kernel(crc, data, length);
}

}  // namespace zwil
