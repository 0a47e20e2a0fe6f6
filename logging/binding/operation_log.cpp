/*
 * Hands the program's lines to libscrivo under one fixed log name.
 */
#include "operation_log.h"

#include <string>

#include "scrivo.h"

namespace zwil {
namespace {

constexpr const char* kProductShortName = "Zwil";

}  // namespace

void OperationLog::Init(const LogSettings& settings) {
  LOGInit(&logHandle_, settings.Level, settings.Enable, settings.DebugMessage, settings.Flush,
          settings.Date, kProductShortName, kProductShortName, "");
}

void OperationLog::WriteTo(std::uint32_t handle, int level, std::string_view text) {
  // A string_view need not end in NUL, which LOGOutput requires; a NUL inside the text ends the
  // line early.
  const std::string terminated(text);
  LOGOutput(handle, level, terminated.c_str());
}

}  // namespace zwil
