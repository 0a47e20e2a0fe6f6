// The window's copies of the engine's live records during a search: the file the walk met last
// and the progress counts. One lock guards both, for the main thread's polling and for the
// progress callback on the search thread.
#pragma once

#include <cstdint>
#include <mutex>

#include "zwilscan.h"

namespace zwil {

class LiveSearchRecords {
 public:
  struct Copy {
    DuplicatedFileInfo file{};
    SearchInfo info{};
  };

  // Empties the shown path and zeroes both counts, before a search starts.
  void Reset();
  // Copies the engine's current-file and progress records.
  void Poll();
  // Copies the engine's progress record alone.
  void PollInfo();
  // Stores records handed over by the engine's callback (any thread).
  void Store(const DuplicatedFileInfo* file, const SearchInfo* info);
  // Lowers the count of files met by `removed` (files that left the result), not below 0.
  void LowerFileCount(std::uint32_t removed);
  // A consistent copy of both records.
  Copy Read() const;

 private:
  mutable std::mutex lock_;
  Copy records_;
};

}  // namespace zwil
