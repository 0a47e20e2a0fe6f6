// The engine's C interface: thin functions around the one global engine object.
//
// Any thread may call any function. Every call that uses the engine holds the life lock shared,
// so the engine cannot be destroyed under it; making and destroying it hold the lock alone.
// Calls that change the engine's state (the guarded controls and the result cursor) are also
// taken one at a time.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "search_engine.h"
#include "zwilscan.h"

namespace {

// The one engine of the process; null until ZwilCreateObj.
zwil::SearchEngine* engine = nullptr;
std::shared_mutex engineLife;
// Serialises the calls that change the engine's state.
std::mutex engineControl;

// Whether the caller is the search thread of an engine destroyed since (its callback still
// running): such a thread finds no engine, whatever engine was made after.
bool OnOlderEnginesThread() {
  const std::uint64_t own = zwil::SearchEngine::SerialOfCallersSearchThread();
  return own != 0 && own != engine->Serial();
}

// Runs `action` on the engine while it cannot be destroyed; `absent` without an engine.
template <typename Action>
std::int32_t WithEngine(std::int32_t absent, Action action) noexcept {
  std::shared_lock life(engineLife);
  if (engine == nullptr || OnOlderEnginesThread()) return absent;
  try {
    return action(*engine);
  } catch (...) {
    return ZWIL_FAILED;
  }
}

// Runs `action` as the one caller changing the engine's state.
template <typename Action>
std::int32_t Controlled(std::int32_t absent, Action action) noexcept {
  return WithEngine(absent, [&](zwil::SearchEngine& e) {
    std::lock_guard control(engineControl);
    return action(e);
  });
}

// Runs a busy-guarded control function.
template <typename Action>
std::int32_t Guarded(Action action) noexcept {
  return Controlled(ERR_NO_ENGINE, [&](zwil::SearchEngine& e) {
    if (e.IsActive()) return ZWIL_FAILED;
    return action(e);
  });
}

// Copies problem `index` into the caller's record and path buffer.
std::int32_t CopyProblem(const zwil::ProblemList& problems, std::int32_t index,
                         ZwilProblem& problem, char* path, std::uint32_t pathSize) {
  if (index < 0 || static_cast<std::size_t>(index) >= problems.Count()) return ZWIL_E_RANGE;
  const zwil::Problem& found = problems[static_cast<std::size_t>(index)];
  ZwilProblem filled{};
  filled.StructSize = std::min<std::uint32_t>(problem.StructSize, sizeof filled);
  filled.Kind = static_cast<std::int32_t>(found.Kind);
  filled.Error = found.Error;
  filled.PathLength = static_cast<std::uint32_t>(found.Path.size());
  std::memcpy(&problem, &filled, filled.StructSize);
  if (path == nullptr) return ZWIL_OK;
  if (found.Path.size() >= pathSize) {
    if (pathSize != 0) path[0] = '\0';
    return ZWIL_E_SPACE;
  }
  std::memcpy(path, found.Path.data(), found.Path.size());
  path[found.Path.size()] = '\0';
  return ZWIL_OK;
}

// The count of a list as an int32_t result.
std::int32_t CountResult(std::size_t count) {
  return count > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(count);
}

// The texts of a record of the numbered sets: its name, folded name and directory.
struct RecordTexts {
  std::pair<const char*, std::size_t> Parts[3];

  explicit RecordTexts(const zwil::FileEntry& entry)
      // Names come from the search's name table, which keeps their lengths.
      : Parts{{entry.FileName, zwil::NameTable::ViewOf(entry.FileName).size()},
              {entry.FoldedName, zwil::NameTable::ViewOf(entry.FoldedName).size()},
              {entry.Directory, std::strlen(entry.Directory)}} {}

  // Bytes the three texts take with their terminators.
  std::uint64_t Size() const {
    return std::uint64_t{Parts[0].second} + Parts[1].second + Parts[2].second + 3;
  }
  // Writes the texts one after another, each with its terminator; `out` has Size() bytes.
  void WriteTo(char* out) const {
    for (const auto& [text, length] : Parts) {
      std::memcpy(out, text, length);
      out[length] = '\0';
      out += length + 1;
    }
  }
};

// Fills the first `recordSize` bytes (at most a ZwilRecord) at `record` from a set record.
void FillRecord(const zwil::SearchEngine::SetRecord& found, const RecordTexts& texts, void* record,
                std::uint32_t recordSize) {
  const zwil::FileEntry& entry = *found.Entry;
  ZwilRecord filled{};
  filled.StructSize = std::min<std::uint32_t>(recordSize, sizeof filled);
  filled.SetNumber = found.SetNumber;
  filled.Size = entry.Size;
  const zwil::FileStatus status = zwil::EntryStore::StatusOf(entry);
  filled.CreationTime = status.CreationTime;
  filled.LastWriteTime = status.LastWriteTime;
  filled.LastAccessTime = status.LastAccessTime;
  filled.NameLength = static_cast<std::uint32_t>(texts.Parts[0].second);
  filled.FoldedNameLength = static_cast<std::uint32_t>(texts.Parts[1].second);
  filled.DirectoryLength = static_cast<std::uint32_t>(texts.Parts[2].second);
  filled.LinkCount = status.LinkCount;
  filled.Device = status.Identity.Device;
  filled.Inode = status.Identity.Inode;
  filled.ChangeTime = status.ChangeTime;
  std::memcpy(record, &filled, filled.StructSize);
}

// Copies record `index` of the numbered sets into the caller's record and texts buffer.
std::int32_t CopySetRecord(const zwil::ResultSet::SetRecordList& records, std::int32_t index,
                           ZwilRecord& record, char* texts, std::uint32_t textsSize) {
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return ZWIL_E_RANGE;
  const zwil::SearchEngine::SetRecord found = records[static_cast<std::size_t>(index)];
  const RecordTexts recordTexts(*found.Entry);
  FillRecord(found, recordTexts, &record, record.StructSize);
  if (texts == nullptr) return ZWIL_OK;
  if (recordTexts.Size() > textsSize) {
    if (textsSize != 0) texts[0] = '\0';
    return ZWIL_E_SPACE;
  }
  recordTexts.WriteTo(texts);
  return ZWIL_OK;
}

// Copies up to `count` records of the numbered sets from `first` on, as many as the texts
// buffer holds; the number copied, or ZWIL_E_SPACE when not even the first one's texts fit.
std::int32_t CopySetRecords(const zwil::ResultSet::SetRecordList& records, std::int32_t first,
                            std::int32_t count, char* out, std::uint32_t recordSize, char* texts,
                            std::uint32_t textsSize) {
  if (first < 0 || static_cast<std::size_t>(first) > records.size()) return ZWIL_E_RANGE;
  const std::size_t end =
      std::min(records.size(), static_cast<std::size_t>(first) + static_cast<std::size_t>(count));
  std::uint64_t used = 0;
  std::int32_t copied = 0;
  // The entries and their texts lie where the walk left them, in no order of the list: each is
  // asked for a few records before it is copied, so that the waits for memory overlap.
  constexpr std::size_t kAhead = 8;
  for (std::size_t index = static_cast<std::size_t>(first); index < end; ++index) {
    if (index + 2 * kAhead < end) __builtin_prefetch(records[index + 2 * kAhead].Entry);
    if (index + kAhead < end) {
      const zwil::FileEntry& ahead = *records[index + kAhead].Entry;
      __builtin_prefetch(ahead.FileName);
      __builtin_prefetch(ahead.FoldedName);
      __builtin_prefetch(ahead.Directory);
      __builtin_prefetch(ahead.Directory + 64);
    }
    const zwil::SearchEngine::SetRecord found = records[index];
    const RecordTexts recordTexts(*found.Entry);
    const bool fits = texts == nullptr || used + recordTexts.Size() <= textsSize;
    if (!fits && copied > 0) break;
    FillRecord(found, recordTexts, out + std::size_t{recordSize} * static_cast<std::size_t>(copied),
               recordSize);
    if (!fits) {
      if (textsSize != 0) texts[0] = '\0';
      return ZWIL_E_SPACE;
    }
    if (texts != nullptr) recordTexts.WriteTo(texts + used);
    used += recordTexts.Size();
    ++copied;
  }
  return copied;
}

}  // namespace

extern "C" {

std::int32_t ZwilCreateObj(void) {
  std::unique_lock life(engineLife);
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
  std::unique_ptr<zwil::SearchEngine> doomed;
  {
    std::unique_lock life(engineLife);
    if (engine == nullptr || OnOlderEnginesThread()) return ERR_NO_ENGINE;
    // The search thread cannot wait for its own end: from inside the callback, refuse.
    if (engine->IsSearchThread()) return ZWIL_FAILED;
    doomed.reset(std::exchange(engine, nullptr));
  }
  // Stops and waits for a running search outside the lock, so that the search thread's
  // callback, which may still call in, finds no engine instead of waiting for the lock.
  doomed.reset();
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
  return WithEngine(ERR_NO_ENGINE, [](zwil::SearchEngine& e) {
    if (!e.IsActive()) return ZWIL_FAILED;
    e.RequestAbort();
    return ZWIL_OK;
  });
}

std::int32_t ZwilIsActive(void) {
  return WithEngine(0, [](zwil::SearchEngine& e) { return e.IsActive() ? 1 : 0; });
}

std::int32_t ZwilIsSearching(void) {
  return WithEngine(0, [](zwil::SearchEngine& e) { return e.IsSearching() ? 1 : 0; });
}

std::int32_t ZwilSetExtensionSearchType(std::int32_t type) {
  return WithEngine(0, [type](zwil::SearchEngine& e) {
    e.SetExtensionSearchType(type);
    return type;
  });
}

std::int32_t ZwilGetCurrentSearchResult(DuplicatedFileInfo* out) {
  return WithEngine(0, [out](zwil::SearchEngine& e) {
    if (out == nullptr) return ZWIL_FAILED;
    e.CopyCurrentResult(*out);
    return ZWIL_OK;
  });
}

std::int32_t ZwilGetCurrentSearchInfo(SearchInfo* out) {
  return WithEngine(0, [out](zwil::SearchEngine& e) {
    if (out == nullptr) return ZWIL_FAILED;
    e.CopyProgress(*out);
    return ZWIL_OK;
  });
}

std::int32_t ZwilGetDuplicatedFileInfoSize(void) {
  return WithEngine(
      0, [](zwil::SearchEngine& e) { return static_cast<std::int32_t>(e.ResultCount()); });
}

std::int32_t ZwilGetFirstDuplicatedFileInfo(DuplicatedFileInfo* out) {
  return Controlled(0, [out](zwil::SearchEngine& e) {
    if (out == nullptr) return ZWIL_FAILED;
    e.RewindResults();
    e.NextResult(*out);
    return ZWIL_OK;
  });
}

std::int32_t ZwilGetNextDuplicatedFileInfo(DuplicatedFileInfo* out) {
  return Controlled(0, [out](zwil::SearchEngine& e) {
    if (out == nullptr) return ZWIL_FAILED;
    return e.NextResult(*out) ? ZWIL_OK : ZWIL_FAILED;
  });
}

std::int32_t zwil_interface_version(void) {
  return ZWIL_INTERFACE_VERSION;
}

std::int32_t zwil_set_any_path_length(std::int32_t enabled) {
  return Controlled(ERR_NO_ENGINE, [=](zwil::SearchEngine& e) {
    if (enabled != 0 && enabled != 1) return ZWIL_E_ARGUMENT;
    if (e.IsActive()) return ZWIL_E_BUSY;
    e.SetAnyPathLength(enabled != 0);
    return ZWIL_OK;
  });
}

std::int32_t zwil_problem_count(void) {
  return Controlled(ERR_NO_ENGINE, [](zwil::SearchEngine& e) {
    if (e.IsActive()) return ZWIL_E_BUSY;
    return CountResult(e.Problems().Count());
  });
}

std::int32_t zwil_problem_get(std::int32_t index, ZwilProblem* problem, char* path,
                              std::uint32_t pathSize) {
  return Controlled(ERR_NO_ENGINE, [=](zwil::SearchEngine& e) {
    if (problem == nullptr || problem->StructSize < sizeof(std::uint32_t) ||
        (path == nullptr && pathSize != 0)) {
      return ZWIL_E_ARGUMENT;
    }
    if (e.IsActive()) return ZWIL_E_BUSY;
    return CopyProblem(e.Problems(), index, *problem, path, pathSize);
  });
}

std::int32_t zwil_record_count(void) {
  return Controlled(ERR_NO_ENGINE, [](zwil::SearchEngine& e) {
    if (e.IsActive()) return ZWIL_E_BUSY;
    return CountResult(e.SetRecords().size());
  });
}

std::int32_t zwil_set_count(void) {
  return Controlled(ERR_NO_ENGINE, [](zwil::SearchEngine& e) {
    if (e.IsActive()) return ZWIL_E_BUSY;
    return CountResult(e.SetCount());
  });
}

std::int32_t zwil_record_get(std::int32_t index, ZwilRecord* record, char* texts,
                             std::uint32_t textsSize) {
  return Controlled(ERR_NO_ENGINE, [=](zwil::SearchEngine& e) {
    if (record == nullptr || record->StructSize < sizeof(std::uint32_t) ||
        (texts == nullptr && textsSize != 0)) {
      return ZWIL_E_ARGUMENT;
    }
    if (e.IsActive()) return ZWIL_E_BUSY;
    return CopySetRecord(e.SetRecords(), index, *record, texts, textsSize);
  });
}

std::int32_t zwil_records_get(std::int32_t first, std::int32_t count, ZwilRecord* records,
                              std::uint32_t recordSize, char* texts, std::uint32_t textsSize) {
  return Controlled(ERR_NO_ENGINE, [=](zwil::SearchEngine& e) {
    if (records == nullptr || recordSize < sizeof(std::uint32_t) || count < 0 ||
        (texts == nullptr && textsSize != 0)) {
      return ZWIL_E_ARGUMENT;
    }
    if (e.IsActive()) return ZWIL_E_BUSY;
    return CopySetRecords(e.SetRecords(), first, count, reinterpret_cast<char*>(records),
                          recordSize, texts, textsSize);
  });
}

std::int32_t zwil_exec_search(std::int32_t kind, std::int32_t mode, std::int32_t detail,
                              SearchCallback callback) {
  if (kind != ZWIL_KIND_INCREMENTAL && kind != ZWIL_KIND_AFTER_WALK) return ZWIL_E_ARGUMENT;
  if (mode < ZWIL_MATCH_NAME || mode > ZWIL_MATCH_BYTES) return ZWIL_E_ARGUMENT;
  return Guarded([=](zwil::SearchEngine& e) {
    return e.ExecSearch(kind, mode, detail, callback) ? ZWIL_OK : ZWIL_FAILED;
  });
}

std::int32_t zwil_set_minimum_size(std::int64_t bytes) {
  return Controlled(ERR_NO_ENGINE, [=](zwil::SearchEngine& e) {
    if (bytes < 0) return ZWIL_E_ARGUMENT;
    if (e.IsActive()) return ZWIL_E_BUSY;
    e.SetMinimumSize(bytes);
    return ZWIL_OK;
  });
}

}  // extern "C"
