/*
 * Copies the engine's records into files and cuts them into sets wherever the set number changes,
 * so a set's files must come one after another.
 */
#include "duplicate_groups.h"

namespace zwil::cli {

std::string FullPath(const SetFile& file) {
  std::string path = file.directory;
  // "/" and "a" give "/a"; an empty directory gives the name alone.
  if (!path.empty() && path.back() != '/') path += '/';
  path += file.name;
  return path;
}

SetReader::SetReader(RecordCountFunction count, RecordsGetFunction get) : reader_(count, get) {}

bool SetReader::Next(SetFile& file) {
  results::RecordView view;
  if (!reader_.Next(view)) return false;
  file.set = view.record->SetNumber;
  file.name.assign(view.name);
  file.directory.assign(view.directory);
  file.size = view.record->Size;
  file.lastWriteTime = view.record->LastWriteTime;
  file.linkCount = view.record->LinkCount;
  file.device = view.record->Device;
  file.inode = view.record->Inode;
  file.changeTime = view.record->ChangeTime;
  return true;
}

bool SetReader::NextSet(Group& set) {
  set.clear();
  if (!hasPending_ && !Next(pending_)) return false;
  set.push_back(pending_);
  hasPending_ = false;
  while (Next(pending_)) {
    // With set numbers 1, 1, 2 the third file ends the first call and waits in pending_ to open
    // the next set; calling Next directly in between would pass over it.
    if (pending_.set != set.front().set) {
      hasPending_ = true;
      break;
    }
    set.push_back(pending_);
  }
  return true;
}

}  // namespace zwil::cli
