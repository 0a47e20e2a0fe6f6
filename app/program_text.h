// The program's own texts (UTF-8) as the toolkit shows them.
#pragma once

#include <QString>
#include <string_view>

namespace zwil {

inline QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

inline QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace zwil
