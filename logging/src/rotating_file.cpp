#include "rotating_file.h"

#include <algorithm>
#include <utility>

namespace scrivo {

RotatingFile::RotatingFile(std::string path, std::uint64_t maxBytes, int generations)
    : path_(std::move(path)),
      lockPath_(path_ + ".lock"),
      maxBytes_(maxBytes),
      generations_(std::max(generations, 1)) {}

bool RotatingFile::Open() {
  return file_.Open(path_);
}

bool RotatingFile::Append(std::string_view line, bool sync) {
  platform::FileLock lock;
  const bool locked =
      lock.Acquire(lockPath_, lockWaitedInVain_ ? std::chrono::milliseconds{0} : kLockPatience);
  lockWaitedInVain_ = !locked;
  // Another writer may have rotated the file since the last line: then the descriptor names a
  // generation moved aside, or a file already dropped, and the line belongs in the new file.
  // A file that could not be opened again last time is tried again here.
  if (!file_.IsAt(path_) && !file_.Open(path_)) return false;
  // The size is read from the file each time, so that lines of the other writers count.
  const auto size = file_.Size();
  if (size && *size > 0 && *size + line.size() > maxBytes_) {
    Rotate();
    if (!file_.IsOpen()) return false;
  }
  if (!file_.Append(line)) return false;
  // The line is in place; making it durable needs no lock, and keeping it through a slow sync
  // would hold up every other writer.
  lock.Release();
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
