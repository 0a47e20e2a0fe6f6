// Combining hashes of several fields into the hash of a key.
#pragma once

#include <cstddef>

namespace zwil {

inline std::size_t CombineHash(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace zwil
