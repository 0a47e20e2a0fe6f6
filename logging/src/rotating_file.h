// A log file with a size bound: when a line would take it past the bound, the file moves aside
// as <path>.1 (older generations to .2, .3, ...; the oldest is dropped) and a new file starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace scrivo {

class RotatingFile {
 public:
  // `maxBytes` is the bound; `generations` how many moved-aside files are kept (at least 1).
  RotatingFile(std::string path, std::uint64_t maxBytes, int generations);

  // Opens (or creates) the file. False when it cannot be opened; Append then fails.
  bool Open();

  // Appends `line` with one write, rotating first when the file is not empty and the line would
  // take it past the bound (a longer line goes alone into a new file). With `sync` the data is
  // durable on disk before this returns.
  bool Append(std::string_view line, bool sync);

 private:
  std::string GenerationPath(int generation) const;
  void Rotate();

  std::string path_;
  std::uint64_t maxBytes_;
  int generations_;
  platform::AppendFile file_;
};

}  // namespace scrivo
