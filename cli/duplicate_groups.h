// Reading the engine's numbered sets: the files zwil-cli prints, set by set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "record_reader.h"
#include "zwilscan.h"

namespace zwil::cli {

// One file of a set of duplicates.
struct SetFile {
  std::uint32_t set = 0;            // the engine's set number, from 1
  std::string name;                 // as the directory listing gave it
  std::string directory;            // the directory holding the file, of any length
  std::int64_t size = 0;            // bytes; 0 when not read
  std::uint64_t lastWriteTime = 0;  // 100-ns steps since 1601-01-01 UTC; 0 when not read
  // What the file was when the search met it, for acting on it later; 0 when not read.
  std::uint32_t linkCount = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t changeTime = 0;  // of the file's status, in the form of lastWriteTime
};

using Group = std::vector<SetFile>;

// The directory joined with the name.
std::string FullPath(const SetFile& file);

using results::RecordCountFunction;
using results::RecordsGetFunction;

// Reads the list of numbered sets through `count` and `get` (zwil_record_count and
// zwil_records_get) a batch of records at a time, each text in full however long; only the
// batch read last is held. A list that cannot be read (a search still running, no engine)
// reads as empty; a record that cannot be read is skipped.
class SetReader {
 public:
  SetReader(RecordCountFunction count, RecordsGetFunction get);

  // Fills `file` with the next record; false at the end of the list.
  bool Next(SetFile& file);
  // Fills `set` with the files of the next set; false at the end of the list.
  bool NextSet(Group& set);

 private:
  results::RecordReader reader_;
  SetFile pending_;  // the first file of the next set, read by NextSet
  bool hasPending_ = false;
};

}  // namespace zwil::cli
