#include "file_contents.h"

#include <algorithm>
#include <cstring>

#include "random_source.h"

namespace zwil::bench {

void ContentStream::Fill(unsigned char* out, std::size_t length) {
  while (length > 0) {
    const std::uint64_t word = SplitMix64(state_);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
    const std::size_t step = std::min<std::size_t>(8, length);
    std::memcpy(out, bytes, step);
    out += step;
    length -= step;
  }
}

std::uint64_t ContentIdentity(std::uint64_t seed, std::uint64_t size) {
  if (size >= 8) return seed;
  // Short files of different seeds can agree byte for byte: their bytes are the identity.
  unsigned char bytes[8] = {};
  ContentStream(seed).Fill(bytes, size);
  std::uint64_t identity = 0;
  for (int i = 0; i < 8; ++i) identity |= std::uint64_t{bytes[i]} << (8 * i);
  return identity;
}

}  // namespace zwil::bench
