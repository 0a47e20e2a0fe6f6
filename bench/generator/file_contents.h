// The contents of a generated file: a pseudo-random byte stream drawn from its content seed.
// Two files of one seed and size are byte-identical; from eight bytes on, two files of
// different seeds never are (the first eight bytes are a bijection of the seed).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zwil::bench {

class ContentStream {
 public:
  explicit ContentStream(std::uint64_t seed) : state_(seed) {}

  // Writes the next `length` bytes of the stream. Every call but the last of a file must ask
  // for a multiple of eight bytes.
  void Fill(unsigned char* out, std::size_t length);

 private:
  std::uint64_t state_;
};

// A value equal for two files exactly when their bytes are equal, given equal sizes.
std::uint64_t ContentIdentity(std::uint64_t seed, std::uint64_t size);

}  // namespace zwil::bench
