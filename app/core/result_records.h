// The duplicated files of the last search as the window keeps them: small fixed entries in the
// engine's order, their names in blocks of text and each directory once, however many files it
// holds. A search of millions of files costs a few dozen bytes per file here, and no text is
// made into a display string before a view asks for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zwilscan.h"

namespace zwil {

// What the engine tells of one file, its texts as byte strings of any length.
struct ResultFile {
  std::string_view name;
  std::string_view directory;
  std::uint32_t set_number = 0;  // 1-based; the files of one set are adjacent
  std::int64_t size = 0;
  std::uint64_t creation_time = 0;  // 100-ns steps since 1601-01-01 UTC, 0 when not read
  std::uint64_t last_write_time = 0;
  std::uint64_t last_access_time = 0;
  // Which file it is: read with the size and times, 0 when they were not read.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t change_time = 0;  // the last change of the file's status, in the form above
};

class ResultRecords {
 public:
  ResultRecords() = default;
  ResultRecords(ResultRecords&&) noexcept = default;
  ResultRecords& operator=(ResultRecords&&) noexcept = default;

  // Room for `count` files; the entries take one allocation.
  void Reserve(std::size_t count);
  void Append(const ResultFile& file);
  // Appends the files in their order, as Append does one by one; the directory index is looked
  // up for all of them at once, so that its memory is fetched for one file while another waits.
  void Append(std::span<const ResultFile> files);
  // Drops what only appending needs (the index of directories).
  void FinishLoading();

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  std::string_view Name(std::size_t i) const;
  std::string_view Directory(std::size_t i) const;
  // The grouping key: the name with ASCII A-Z lowered, as the engine folds it.
  std::string FoldedName(std::size_t i) const;
  bool FoldedNameEquals(std::size_t i, std::string_view key) const;
  std::uint32_t SetNumber(std::size_t i) const { return entries_[i].set_number; }
  std::int64_t Size(std::size_t i) const { return entries_[i].size; }
  std::uint64_t LastWriteTime(std::size_t i) const { return entries_[i].last_write_time; }
  ResultFile File(std::size_t i) const;
  // What file `i` was when the search met it, as the engine's actions on copies check it.
  ZwilFileIdentity Identity(std::size_t i) const;
  // Takes `identity` as what file `i` is now (after an action that changed it).
  void SetIdentity(std::size_t i, const ZwilFileIdentity& identity);

  // Removes the entries at `indexes` (in any order; repeats and indexes outside are ignored);
  // the others close up in their order.
  void Erase(std::vector<std::size_t> indexes);

  // The offset from UTC that the time texts use: the one in force when the search ended.
  std::int64_t UtcOffset() const { return utc_offset_; }
  void SetUtcOffset(std::int64_t seconds) { utc_offset_ = seconds; }
  std::string SizeText(std::size_t i) const;
  std::string LastWriteTimeText(std::size_t i) const;

  // File `i` as the engine's fixed record hands it out: texts cut to their fields, a
  // directory too long for its field left empty, sizes and times as texts.
  DuplicatedFileInfo EngineRecord(std::size_t i) const;
  DuplicatedFileInfo operator[](std::size_t i) const { return EngineRecord(i); }
  // Every file as the engine's fixed records, in order.
  operator std::vector<DuplicatedFileInfo>() const;  // NOLINT: a view of the same records

  // The bytes this object holds on the heap.
  std::size_t MemoryBytes() const;

 private:
  struct Entry {
    std::uint64_t name = 0;  // text reference (TextRef)
    std::uint32_t name_length = 0;
    std::uint32_t directory = 0;  // index into directories_
    std::uint32_t set_number = 0;
    std::int64_t size = 0;
    std::uint64_t creation_time = 0;
    std::uint64_t last_write_time = 0;
    std::uint64_t last_access_time = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t change_time = 0;
  };
  struct DirectoryText {
    std::uint64_t text = 0;
    std::uint32_t length = 0;
  };

  // Copies `text` into the blocks; returns where it went (block number, offset).
  std::uint64_t StoreText(std::string_view text);
  // The index of `directory` among directories_, stored first when it is new.
  std::uint32_t DirectoryIndex(std::string_view directory, std::uint32_t hash);
  static std::uint32_t DirectoryHash(std::string_view directory);
  void AppendEntry(const ResultFile& file, std::uint32_t directory_hash);
  void GrowDirectorySlots(std::size_t count);
  std::string_view TextAt(std::uint64_t ref, std::uint32_t length) const;

  std::vector<Entry> entries_;
  std::vector<DirectoryText> directories_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::size_t> block_sizes_;
  std::size_t block_used_ = 0;  // bytes used of the last block
  // While appending: an open-addressed table of the directories, each slot the directory's
  // index + 1 (0 for an empty slot) and the upper bits of its hash.
  struct DirectorySlot {
    std::uint32_t hash = 0;
    std::uint32_t index_plus_one = 0;
  };
  std::vector<DirectorySlot> directory_slots_;
  std::int64_t utc_offset_ = 0;
};

}  // namespace zwil
