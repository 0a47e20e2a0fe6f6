// Texts between the window and the engine. The engine takes and gives zero-terminated byte
// strings in the process's character set, which Qt 6 takes to be UTF-8 ("local 8-bit").
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstring>

namespace zwil {

inline QByteArray ToEngineText(const QString& text) {
  return text.toLocal8Bit();
}

// The text of a fixed field: its bytes up to the first zero byte, or all of them when it holds
// none.
template <std::size_t N>
QString FieldText(const char (&field)[N]) {
  const void* zero = std::memchr(field, 0, N);
  const auto length =
      zero ? static_cast<const char*>(zero) - field : static_cast<std::ptrdiff_t>(N);
  return QString::fromLocal8Bit(field, static_cast<qsizetype>(length));
}

}  // namespace zwil
