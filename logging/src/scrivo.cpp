// The C interface of libscrivo. Nothing may leave these functions as an exception.
#include "scrivo.h"

#include <cstring>

#include "log.h"
#include "log_table.h"

extern "C" {

int32_t LOGInit(uint32_t* handle, int32_t level, int32_t enable, int32_t debug_message,
                int32_t flush, int32_t date, const char* name, const char* /*name2*/,
                const char* directory) {
  try {
    // Cleared before the first check, so that a call that fails leaves 0 behind, a handle
    // LOGOutput refuses, and not whatever the caller had there.
    if (handle != nullptr) *handle = 0;
    if (name == nullptr || !scrivo::IsUsableLogName(name)) return SCRIVO_FAILED;
    scrivo::LogOptions options;
    options.Level = level;
    options.Enabled = enable != 0;
    options.EchoToStandardError = debug_message != 0;
    options.SyncEachLine = flush != 0;
    options.TimeStamp = date != 0;
    const std::uint32_t opened = scrivo::ProcessLogs().Add(
        scrivo::OpenLog(options, name, directory != nullptr ? directory : ""));
    // A 0 from Add means that there is no log to write to, so it must not reach the caller as a
    // success.
    if (opened == 0) return SCRIVO_FAILED;
    if (handle != nullptr) *handle = opened;
    return SCRIVO_OK;
  } catch (...) {
    return SCRIVO_FAILED;
  }
}

int32_t LOGOutput(uint32_t handle, int32_t level, const char* text) {
  try {
    if (text == nullptr) return SCRIVO_FAILED;
    // The view leaves out the terminating NUL. An empty text passes the null check above and still
    // makes a line of its own.
    return scrivo::ProcessLogs().Write(handle, level, std::string_view(text, std::strlen(text)))
               ? SCRIVO_OK
               : SCRIVO_FAILED;
  } catch (...) {
    return SCRIVO_FAILED;
  }
}

}  // extern "C"
