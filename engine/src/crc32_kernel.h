// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), the checksum zlib's crc32 computes.
// Every update function takes and returns a finished checksum, as zlib's crc32(crc, buf, len)
// does: start from 0, and feeding a buffer in pieces gives the checksum of the whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zwil {

// The reflected polynomial of CRC-32.
inline constexpr std::uint32_t kCrc32Polynomial = 0xEDB88320u;

// Entry `index` of the byte-at-a-time lookup table: the index shifted right eight times, each
// shift XORed with the polynomial when the bit shifted out was 1.
constexpr std::uint32_t Crc32TableEntry(std::uint32_t index) {
  std::uint32_t value = index;
  for (int bit = 0; bit < 8; ++bit) {
    value = (value & 1u) ? (value >> 1) ^ kCrc32Polynomial : value >> 1;
  }
  return value;
}

// Fills `table` with the 256 entries of the byte-at-a-time lookup table.
void BuildCrc32Table(std::uint32_t (&table)[256]);

// One table lookup per byte: slow, the plain definition the fast kernels are checked against.
std::uint32_t Crc32UpdateReference(std::uint32_t crc, const void* data, std::size_t length);

// Slicing-by-16: sixteen tables, sixteen bytes per step. Runs on every processor.
std::uint32_t Crc32UpdateSliced(std::uint32_t crc, const void* data, std::size_t length);

// True when the processor multiplies without carry (x86-64 PCLMULQDQ with SSE4.1).
bool Crc32ClmulAvailable();

// Folding with carry-less multiplication, 64 bytes per step. Call only when
// Crc32ClmulAvailable() is true; elsewhere it gives the sliced kernel's result.
std::uint32_t Crc32UpdateClmul(std::uint32_t crc, const void* data, std::size_t length);

// The fastest kernel this processor runs, chosen once.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length);

}  // namespace zwil
