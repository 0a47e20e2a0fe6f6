// Turning the engine's file entries into the records it hands out.
#pragma once

#include <cstdint>
#include <ctime>

#include "file_entry.h"
#include "zwilscan.h"

namespace zwil {

// Builds records; one builder serves one thread. Records of one search often share their
// minute and their size, so the builder remembers the last text of each field.
class RecordBuilder {
 public:
  // Fills all 872 bytes of `out` from `entry`: names and directory (at most 260 bytes each),
  // the three time texts in local time as of now, the short size text and the size halves.
  void BuildDuplicatedFileInfo(DuplicatedFileInfo& out, const FileEntry& entry);

 private:
  struct TimeText {
    bool valid = false;
    std::int64_t minute = 0;  // local minute the text shows; -1 for every time before 1601
    std::int64_t offset = 0;
    char text[20] = {};
  };
  void FormatTime(TimeText& cache, std::uint64_t time, std::int64_t offset, char (&out)[20]);
  void FormatSize(std::uint64_t size, char (&out)[20]);
  std::int64_t UtcOffsetNow();

  TimeText creation_, lastWrite_, lastAccess_;
  bool sizeValid_ = false;
  std::uint64_t lastSize_ = 0;
  char sizeText_[20] = {};
  std::time_t offsetAskedAt_ = -1;
  std::int64_t offset_ = 0;
};

}  // namespace zwil
