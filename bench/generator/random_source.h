// A small seeded random source whose sequence is the same on every compiler and library, so
// that one seed always gives one tree.
#pragma once

#include <cmath>
#include <cstdint>

namespace zwil::bench {

// SplitMix64: each step adds a constant and mixes the sum. The mixing is a bijection, so two
// different states never give the same output.
inline std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() { return SplitMix64(state_); }

  // Uniform in [0, bound); bound > 0. The bias of the remainder is far below what a
  // benchmark tree notices.
  std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }

  // Uniform in [low, high].
  std::uint64_t Between(std::uint64_t low, std::uint64_t high) {
    return low + Below(high - low + 1);
  }

  // Uniform in [0, 1).
  double Real() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

  bool Chance(double probability) { return Real() < probability; }

  // Standard normal variate (Box-Muller).
  double Normal() {
    const double u = 1.0 - Real();  // (0, 1]
    const double v = Real();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.14159265358979323846 * v);
  }

  // Log-uniform in [low, high].
  double LogUniform(double low, double high) {
    return std::exp(std::log(low) + Real() * (std::log(high) - std::log(low)));
  }

 private:
  std::uint64_t state_;
};

}  // namespace zwil::bench
