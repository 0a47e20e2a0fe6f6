// CRC-32 by folding with carry-less multiplication (x86-64 PCLMULQDQ). The code is compiled for
// that instruction through target attributes only, and runs only after Crc32ClmulAvailable()
// has found it, so the rest of the program keeps the baseline instruction set.
//
// The method: four 128-bit lanes of the message are each multiplied by x^(512) mod P, with the
// 32-bit offset of a reflected CRC, and added to the lanes 64 bytes further on, until fewer than
// 64 bytes remain. The lanes are then folded into one, 16 bytes at a time, the 128 bits reduced
// to 64, and a Barrett reduction gives the 32-bit register.
#include "crc32_kernel.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZWIL_CRC32_HAS_CLMUL 1
#include <immintrin.h>
#else
#define ZWIL_CRC32_HAS_CLMUL 0
#endif

namespace zwil {

#if ZWIL_CRC32_HAS_CLMUL
namespace {

// The polynomial without its x^32 term, most significant bit first.
constexpr std::uint32_t kNormalPolynomial = 0x04C11DB7u;

// x^n mod P(x), most significant bit first.
constexpr std::uint32_t PowerOfXModP(unsigned n) {
  std::uint32_t value = 1;
  for (unsigned i = 0; i < n; ++i) {
    value = (value & 0x80000000u) ? (value << 1) ^ kNormalPolynomial : value << 1;
  }
  return value;
}

// The low `bits` bits of `value` in reverse order.
constexpr std::uint64_t Reflect(std::uint64_t value, int bits) {
  std::uint64_t reflected = 0;
  for (int i = 0; i < bits; ++i) reflected |= ((value >> i) & 1u) << (bits - 1 - i);
  return reflected;
}

// The multiplier that moves a 64-bit half n - 32 bits further on, in reflected order.
constexpr std::uint64_t FoldConstant(unsigned n) {
  return Reflect(PowerOfXModP(n), 32) << 1;
}

// floor(x^64 / P(x)), 33 bits, reflected.
constexpr std::uint64_t BarrettConstant() {
  // x^64 minus P(x) * x^32 leaves kNormalPolynomial * x^32; divide what is left bit by bit.
  std::uint64_t remainder = std::uint64_t{kNormalPolynomial} << 32;
  std::uint64_t quotient = std::uint64_t{1} << 32;
  for (int bit = 63; bit >= 32; --bit) {
    if ((remainder >> bit) & 1u) {
      quotient |= std::uint64_t{1} << (bit - 32);
      remainder ^= ((std::uint64_t{1} << 32) | kNormalPolynomial) << (bit - 32);
    }
  }
  return Reflect(quotient, 33);
}

constexpr std::uint64_t kFold512Low = FoldConstant(4 * 128 + 32);
constexpr std::uint64_t kFold512High = FoldConstant(4 * 128 - 32);
constexpr std::uint64_t kFold128Low = FoldConstant(128 + 32);
constexpr std::uint64_t kFold128High = FoldConstant(128 - 32);
constexpr std::uint64_t kFold64 = FoldConstant(64);
constexpr std::uint64_t kBarrettQuotient = BarrettConstant();
constexpr std::uint64_t kReflectedPolynomial =
    Reflect((std::uint64_t{1} << 32) | kNormalPolynomial, 33);

// The published values of the same constants.
static_assert(kFold512Low == 0x154442BD4u && kFold512High == 0x1C6E41596u);
static_assert(kFold128Low == 0x1751997D0u && kFold128High == 0x0CCAA009Eu);
static_assert(kFold64 == 0x163CD6124u);
static_assert(kBarrettQuotient == 0x1F7011641u && kReflectedPolynomial == 0x1DB710641u);

#define ZWIL_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

ZWIL_CLMUL_TARGET inline __m128i ConstantPair(std::uint64_t low, std::uint64_t high) {
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// Moves `lane` forward by the distance `constants` encode and adds it to `next`.
ZWIL_CLMUL_TARGET inline __m128i Fold(__m128i lane, __m128i constants, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

ZWIL_CLMUL_TARGET inline __m128i Load(const unsigned char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// Register update over `length` bytes; `length` is at least 64 and a multiple of 16.
ZWIL_CLMUL_TARGET std::uint32_t AdvanceClmul(std::uint32_t state, const unsigned char* bytes,
                                             std::size_t length) {
  __m128i x1 = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(static_cast<int>(state)));
  __m128i x2 = Load(bytes + 16);
  __m128i x3 = Load(bytes + 32);
  __m128i x4 = Load(bytes + 48);
  bytes += 64;
  length -= 64;

  const __m128i fold512 = ConstantPair(kFold512Low, kFold512High);
  while (length >= 64) {
    x1 = Fold(x1, fold512, Load(bytes));
    x2 = Fold(x2, fold512, Load(bytes + 16));
    x3 = Fold(x3, fold512, Load(bytes + 32));
    x4 = Fold(x4, fold512, Load(bytes + 48));
    bytes += 64;
    length -= 64;
  }

  const __m128i fold128 = ConstantPair(kFold128Low, kFold128High);
  x1 = Fold(x1, fold128, x2);
  x1 = Fold(x1, fold128, x3);
  x1 = Fold(x1, fold128, x4);
  while (length >= 16) {
    x1 = Fold(x1, fold128, Load(bytes));
    bytes += 16;
    length -= 16;
  }

  // 128 bits to 96: the low half moves 64 bits on into the high half.
  const __m128i low32Mask = _mm_setr_epi32(-1, 0, -1, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, fold128, 0x10));
  // 96 bits to 64: the low 32 bits move 64 bits on.
  const __m128i fold64 = ConstantPair(kFold64, 0);
  const __m128i upper = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32Mask), fold64, 0x00), upper);

  // Barrett reduction of the 64 bits to the 32-bit register.
  const __m128i barrett = ConstantPair(kReflectedPolynomial, kBarrettQuotient);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32Mask), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32Mask), barrett, 0x00);
  x1 = _mm_xor_si128(x1, t);
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

}  // namespace

bool Crc32ClmulAvailable() {
  static const bool available =
      __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return available;
}

std::uint32_t Crc32UpdateClmul(std::uint32_t crc, const void* data, std::size_t length) {
  if (length < 64) return Crc32UpdateSliced(crc, data, length);
  const auto* bytes = static_cast<const unsigned char*>(data);
  const std::size_t folded = length & ~std::size_t{15};
  const std::uint32_t state = AdvanceClmul(~crc, bytes, folded);
  return Crc32UpdateSliced(~state, bytes + folded, length - folded);
}

#else

bool Crc32ClmulAvailable() {
  return false;
}

std::uint32_t Crc32UpdateClmul(std::uint32_t crc, const void* data, std::size_t length) {
  return Crc32UpdateSliced(crc, data, length);
}

#endif

}  // namespace zwil
