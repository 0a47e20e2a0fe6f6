#include "rotating_file.h"

#include <algorithm>
#include <utility>

namespace scrivo {

RotatingFile::RotatingFile(std::string path, std::uint64_t maxBytes, int generations)
    : path_(std::move(path)), maxBytes_(maxBytes), generations_(std::max(generations, 1)) {}

bool RotatingFile::Open() {
  return file_.Open(path_);
}

bool RotatingFile::Append(std::string_view line, bool sync) {
  if (!file_.IsOpen()) return false;
  // The size is read from the file each time, so that a file shortened or replaced under the
  // same descriptor is still measured right.
  const auto size = file_.Size();
  if (size && *size > 0 && *size + line.size() > maxBytes_) {
    Rotate();
    if (!file_.IsOpen()) return false;
  }
  if (!file_.Append(line)) return false;
  return !sync || file_.Sync();
}

std::string RotatingFile::GenerationPath(int generation) const {
  return path_ + "." + std::to_string(generation);
}

void RotatingFile::Rotate() {
  file_.Close();
  // A generation that does not exist yet simply fails to move.
  for (int generation = generations_ - 1; generation >= 1; --generation) {
    platform::RenameFile(GenerationPath(generation), GenerationPath(generation + 1));
  }
  platform::RenameFile(path_, GenerationPath(1));
  file_.Open(path_);
}

}  // namespace scrivo
