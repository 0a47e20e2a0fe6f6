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

void OperationLog::Write(int level, std::string_view text) const {
  const std::string terminated(text);
  LOGOutput(logHandle_, level, terminated.c_str());
}

}  // namespace zwil
