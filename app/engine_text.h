// Texts between the window and the engine. The engine takes and gives zero-terminated byte
// strings in the process's character set, which Qt 6 takes to be UTF-8 ("local 8-bit").
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstring>

#include "fixed_field.h"

namespace zwil {

inline QByteArray ToEngineText(const QString& text) {
  return text.toLocal8Bit();
}

// How many bytes of a fixed field make its text: those before its first zero byte, or all of
// them when it holds none.
template <std::size_t N>
std::size_t FieldLength(const char (&field)[N]) {
  return FieldView(field).size();
}

// The bytes of a fixed field's text, as the engine takes them back.
template <std::size_t N>
QByteArray FieldBytes(const char (&field)[N]) {
  return QByteArray(field, static_cast<qsizetype>(FieldLength(field)));
}

// The text of a fixed field.
template <std::size_t N>
QString FieldText(const char (&field)[N]) {
  return QString::fromLocal8Bit(field, static_cast<qsizetype>(FieldLength(field)));
}

// Whether the bytes of a fixed field are exactly `bytes`.
template <std::size_t N>
bool FieldEquals(const char (&field)[N], const QByteArray& bytes) {
  const std::size_t length = FieldLength(field);
  return length == static_cast<std::size_t>(bytes.size()) &&
         std::memcmp(field, bytes.constData(), length) == 0;
}

}  // namespace zwil
