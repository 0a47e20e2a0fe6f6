// The text of a fixed field of the engine's records: its bytes before the first zero byte, or
// all of them when it holds none.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace zwil {

template <std::size_t N>
std::string_view FieldView(const char (&field)[N]) {
  const void* zero = std::memchr(field, 0, N);
  return {field, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : N};
}

}  // namespace zwil
