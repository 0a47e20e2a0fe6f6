// The engine's C interface: thin functions around the one global engine object.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "search_engine.h"
#include "zwilscan.h"

namespace {

// The one engine of the process; null until ZwilCreateObj. Used by the caller's thread only.
zwil::SearchEngine* engine = nullptr;

// Runs a busy-guarded control function.
template <typename Action>
std::int32_t Guarded(Action action) noexcept {
  if (engine == nullptr) return ERR_NO_ENGINE;
  if (engine->IsActive()) return ZWIL_FAILED;
  try {
    return action(*engine);
  } catch (...) {
    return ZWIL_FAILED;
  }
}

}  // namespace

extern "C" {

std::int32_t ZwilCreateObj(void) {
  if (engine == nullptr) {
    try {
      engine = new zwil::SearchEngine();
    } catch (...) {
      engine = nullptr;
    }
  }
  return ZWIL_OK;
}

std::int32_t ZwilDestroyObj(void) {
  if (engine == nullptr) return ERR_NO_ENGINE;
  delete engine;  // stops and waits for a running search first
  engine = nullptr;
  return ZWIL_OK;
}

std::int32_t ZwilStartFileSearching(void) {
  return Guarded([](zwil::SearchEngine& e) {
    e.StartFileSearching();
    return ZWIL_OK;
  });
}

std::int32_t ZwilAddSearchDirectory(const char* path) {
  return Guarded([path](zwil::SearchEngine& e) {
    e.AddSearchDirectory(path);
    return ZWIL_OK;
  });
}

std::int32_t ZwilAddSearchExtension(const char* extension) {
  return Guarded([extension](zwil::SearchEngine& e) {
    e.AddSearchExtension(extension);
    return ZWIL_OK;
  });
}

std::int32_t ZwilClearSearchExtension(void) {
  return Guarded([](zwil::SearchEngine& e) {
    e.ClearSearchExtension();
    return ZWIL_OK;
  });
}

std::int32_t ZwilExecFileSearch(std::int32_t kind, std::int32_t mode, std::int32_t detail,
                                SearchCallback callback) {
  return Guarded([=](zwil::SearchEngine& e) {
    return e.ExecFileSearch(kind, mode, detail, callback) ? ZWIL_OK : ZWIL_FAILED;
  });
}

std::int32_t ZwilAbortFileSearching(void) {
  if (engine == nullptr) return ERR_NO_ENGINE;
  if (!engine->IsActive()) return ZWIL_FAILED;
  engine->RequestAbort();
  return ZWIL_OK;
}

std::int32_t ZwilIsActive(void) {
  return engine != nullptr && engine->IsActive() ? 1 : 0;
}

std::int32_t ZwilIsSearching(void) {
  return engine != nullptr && engine->IsSearching() ? 1 : 0;
}

std::int32_t ZwilSetExtensionSearchType(std::int32_t type) {
  if (engine == nullptr) return 0;
  engine->SetExtensionSearchType(type);
  return type;
}

std::int32_t ZwilGetCurrentSearchResult(DuplicatedFileInfo* out) {
  if (engine == nullptr) return 0;
  if (out == nullptr) return ZWIL_FAILED;
  engine->CopyCurrentResult(*out);
  return ZWIL_OK;
}

std::int32_t ZwilGetCurrentSearchInfo(SearchInfo* out) {
  if (engine == nullptr) return 0;
  if (out == nullptr) return ZWIL_FAILED;
  engine->CopyProgress(*out);
  return ZWIL_OK;
}

std::int32_t ZwilGetDuplicatedFileInfoSize(void) {
  if (engine == nullptr) return 0;
  return static_cast<std::int32_t>(engine->ResultCount());
}

std::int32_t ZwilGetFirstDuplicatedFileInfo(DuplicatedFileInfo* out) {
  if (engine == nullptr) return 0;
  if (out == nullptr) return ZWIL_FAILED;
  engine->RewindResults();
  engine->NextResult(*out);
  return ZWIL_OK;
}

std::int32_t ZwilGetNextDuplicatedFileInfo(DuplicatedFileInfo* out) {
  if (engine == nullptr) return 0;
  if (out == nullptr) return ZWIL_FAILED;
  return engine->NextResult(*out) ? ZWIL_OK : ZWIL_FAILED;
}

std::int32_t zwil_interface_version(void) {
  return ZWIL_INTERFACE_VERSION;
}

std::int32_t zwil_problem_count(void) {
  if (engine == nullptr) return ERR_NO_ENGINE;
  if (engine->IsActive()) return ZWIL_E_BUSY;
  const std::size_t count = engine->Problems().Count();
  return count > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(count);
}

std::int32_t zwil_problem_get(std::int32_t index, ZwilProblem* problem, char* path,
                              std::uint32_t pathSize) {
  if (engine == nullptr) return ERR_NO_ENGINE;
  if (problem == nullptr || problem->StructSize < sizeof(std::uint32_t) ||
      (path == nullptr && pathSize != 0)) {
    return ZWIL_E_ARGUMENT;
  }
  if (engine->IsActive()) return ZWIL_E_BUSY;
  const zwil::ProblemList& problems = engine->Problems();
  if (index < 0 || static_cast<std::size_t>(index) >= problems.Count()) return ZWIL_E_RANGE;
  const zwil::Problem& found = problems[static_cast<std::size_t>(index)];
  ZwilProblem filled{};
  filled.StructSize = std::min<std::uint32_t>(problem->StructSize, sizeof filled);
  filled.Kind = static_cast<std::int32_t>(found.Kind);
  filled.Error = found.Error;
  filled.PathLength = static_cast<std::uint32_t>(found.Path.size());
  std::memcpy(problem, &filled, filled.StructSize);
  if (path == nullptr) return ZWIL_OK;
  if (found.Path.size() >= pathSize) {
    if (pathSize != 0) path[0] = '\0';
    return ZWIL_E_SPACE;
  }
  std::memcpy(path, found.Path.data(), found.Path.size());
  path[found.Path.size()] = '\0';
  return ZWIL_OK;
}

}  // extern "C"
