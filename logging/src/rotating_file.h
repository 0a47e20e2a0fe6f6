// A log file with a size bound: when a line would take it past the bound, the file moves aside
// as <path>.1 (older generations to .2, .3, ...; the oldest is dropped) and a new file starts.
//
// Several writers may share the file: other RotatingFiles of this process and of other
// processes, each with its own descriptor. Every Append holds the lock file <path>.lock while it
// makes sure its descriptor still names the file at <path> (another writer may have rotated it
// away since), rotates when needed and writes, so a line never goes into a file that has moved
// aside or been dropped. The lock file is never renamed or removed.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace scrivo {

class RotatingFile {
 public:
  // How long Append waits for a lock that another writer keeps. After that the line is written
  // without the lock (see Append).
  static constexpr std::chrono::milliseconds kLockPatience{1000};

  // `maxBytes` is the bound; `generations` how many moved-aside files are kept (at least 1).
  RotatingFile(std::string path, std::uint64_t maxBytes, int generations);

  // Opens (or creates) the file. False when it cannot be opened.
  bool Open();

  // Appends `line` with one write to the file now at the path, rotating first when that file is
  // not empty and the line would take it past the bound (a longer line goes alone into a new
  // file). With `sync` the data is durable on disk before this returns.
  //
  // When the lock cannot be had (its file cannot be opened, or another writer kept it beyond
  // kLockPatience) the line is still written, with the same checks but without the lock: losing
  // it would be worse than the slight chance of meeting another writer's rotation halfway. After
  // such a wait, later lines do not wait again until the lock has been taken once more, so that
  // a writer stopped while holding it slows the log down only once.
  bool Append(std::string_view line, bool sync);

 private:
  std::string GenerationPath(int generation) const;
  void Rotate();

  std::string path_;
  std::string lockPath_;
  std::uint64_t maxBytes_;
  int generations_;
  platform::AppendFile file_;
  bool lockWaitedInVain_ = false;
};

}  // namespace scrivo
