/*
 * Stores the files of a search as fixed-size entries whose texts lie in append-only blocks and are
 * reached by a 64-bit reference. An append copies the name into the blocks, finds or adds the
 * directory through a hash table, then pushes the entry; FinishLoading drops that table. The
 * accessors index without a bounds check, so the index must be below size(). The views they return
 * point into the blocks, so they stay valid through further appends and an Erase.
 */
#include "result_records.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "record_texts.h"

namespace zwil {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// Lowers A to Z only, whatever the locale, so bytes of 0x80 and above pass unchanged and UTF-8
// text stays whole.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Copies at most Width - 1 bytes and writes no terminator, so the field must be zeroed beforehand,
// as EngineRecord does. A 10-byte text in an 8-byte field leaves 7 bytes and the zero.
template <std::size_t Width>
void CopyCut(char (&field)[Width], std::string_view text) {
  std::memcpy(field, text.data(), std::min(text.size(), Width - 1));
}

}  // namespace

void ResultRecords::Reserve(std::size_t count) {
  entries_.reserve(count);
}

// Sizes the table for `count` directories in all, not `count` more. The size stays a power of two
// so that `& mask` can stand for a modulo: 33 directories need 66 slots and get 128.
void ResultRecords::GrowDirectorySlots(std::size_t count) {
  // At most half the slots are used.
  std::size_t size = 64;
  while (size < 2 * count) size *= 2;
  if (size <= directory_slots_.size()) return;
  std::vector<DirectorySlot> slots(size);
  const std::size_t mask = size - 1;
  for (const DirectorySlot& slot : directory_slots_) {
    if (slot.index_plus_one == 0) continue;
    std::size_t at = slot.hash & mask;
    while (slots[at].index_plus_one != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
  directory_slots_.swap(slots);
}

std::uint32_t ResultRecords::DirectoryHash(std::string_view directory) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>()(directory));
}

// Probes linearly from the hash's home slot; reaching an empty slot proves the directory new. The
// table grows first, so at least half the slots are free and the loop ends.
std::uint32_t ResultRecords::DirectoryIndex(std::string_view directory, std::uint32_t hash) {
  if (2 * (directories_.size() + 1) > directory_slots_.size()) {
    GrowDirectorySlots(directories_.size() + 1);
  }
  const std::size_t mask = directory_slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    DirectorySlot& slot = directory_slots_[at];
    if (slot.index_plus_one == 0) {
      directories_.push_back({StoreText(directory), static_cast<std::uint32_t>(directory.size())});
      // The size after push_back is the new index + 1, so the first directory is stored as 1 and 0
      // goes on meaning empty.
      slot = {hash, static_cast<std::uint32_t>(directories_.size())};
      return slot.index_plus_one - 1;
    }
    if (slot.hash == hash) {
      const DirectoryText& known = directories_[slot.index_plus_one - 1];
      if (TextAt(known.text, known.length) == directory) return slot.index_plus_one - 1;
    }
  }
}

// A text never straddles two blocks: one that does not fit opens a new block and leaves the old
// one's tail unused, and one above 1 MiB gets a block of its own size.
std::uint64_t ResultRecords::StoreText(std::string_view text) {
  if (blocks_.empty() || block_used_ + text.size() > block_sizes_.back()) {
    const std::size_t size = std::max(kBlockSize, text.size());
    blocks_.push_back(std::make_unique<char[]>(size));
    block_sizes_.push_back(size);
    block_used_ = 0;
  }
  // Block number in the upper 32 bits, offset in the lower: offset 16 in the third block gives
  // 0x200000010. TextAt takes it apart; the length has to be kept beside the reference.
  const std::uint64_t ref = (static_cast<std::uint64_t>(blocks_.size() - 1) << 32) | block_used_;
  if (!text.empty()) std::memcpy(blocks_.back().get() + block_used_, text.data(), text.size());
  block_used_ += text.size();
  return ref;
}

std::string_view ResultRecords::TextAt(std::uint64_t ref, std::uint32_t length) const {
  return {blocks_[static_cast<std::size_t>(ref >> 32)].get() + (ref & 0xFFFFFFFFu), length};
}

void ResultRecords::Append(const ResultFile& file) {
  AppendEntry(file, DirectoryHash(file.directory));
}

void ResultRecords::Append(std::span<const ResultFile> files) {
  // Files come in name order, their directories in no order: each lookup would wait for the
  // table's slot, then the directory's entry, then its text. Asking for each level for every
  // file before the next level is read lets those waits overlap.
  constexpr std::size_t kStep = 64;
  std::uint32_t hashes[kStep];
  for (std::size_t first = 0; first < files.size(); first += kStep) {
    const std::size_t count = std::min(kStep, files.size() - first);
    const std::span<const ResultFile> step = files.subspan(first, count);
    // Room for a whole step is made up front, as if all its directories were new. DirectoryIndex
    // then cannot grow the table halfway, and the slots fetched early stay the ones it reads.
    if (2 * (directories_.size() + count) > directory_slots_.size()) {
      GrowDirectorySlots(directories_.size() + count);
    }
    const std::size_t mask = directory_slots_.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
      hashes[i] = DirectoryHash(step[i].directory);
      __builtin_prefetch(&directory_slots_[hashes[i] & mask]);
    }
    for (std::size_t i = 0; i < count; ++i) {
      const DirectorySlot& slot = directory_slots_[hashes[i] & mask];
      if (slot.index_plus_one != 0) __builtin_prefetch(&directories_[slot.index_plus_one - 1]);
    }
    for (std::size_t i = 0; i < count; ++i) {
      const DirectorySlot& slot = directory_slots_[hashes[i] & mask];
      if (slot.index_plus_one != 0 && slot.hash == hashes[i]) {
        const DirectoryText& known = directories_[slot.index_plus_one - 1];
        __builtin_prefetch(TextAt(known.text, known.length).data());
      }
    }
    for (std::size_t i = 0; i < count; ++i) AppendEntry(step[i], hashes[i]);
  }
}

void ResultRecords::AppendEntry(const ResultFile& file, std::uint32_t directory_hash) {
  Entry entry;
  entry.name = StoreText(file.name);
  entry.name_length = static_cast<std::uint32_t>(file.name.size());
  entry.directory = DirectoryIndex(file.directory, directory_hash);
  entry.set_number = file.set_number;
  entry.size = file.size;
  entry.creation_time = file.creation_time;
  entry.last_write_time = file.last_write_time;
  entry.last_access_time = file.last_access_time;
  entry.device = file.device;
  entry.inode = file.inode;
  entry.change_time = file.change_time;
  entries_.push_back(entry);
}

// Swapping with an empty vector gives the table's memory back, which clear() would not. A later
// append still works but starts with an empty table, so a directory stored before gets a second
// entry.
void ResultRecords::FinishLoading() {
  std::vector<DirectorySlot>().swap(directory_slots_);
  entries_.shrink_to_fit();
  directories_.shrink_to_fit();
}

std::string_view ResultRecords::Name(std::size_t i) const {
  return TextAt(entries_[i].name, entries_[i].name_length);
}

std::string_view ResultRecords::Directory(std::size_t i) const {
  const DirectoryText& directory = directories_[entries_[i].directory];
  return TextAt(directory.text, directory.length);
}

std::string ResultRecords::FoldedName(std::size_t i) const {
  std::string folded(Name(i));
  std::transform(folded.begin(), folded.end(), folded.begin(), AsciiLower);
  return folded;
}

// `key` must be folded already, since only the name's side is lowered: "A.TXT" equals the key
// "a.txt" but not the key "A.txt". No string is built for the comparison.
bool ResultRecords::FoldedNameEquals(std::size_t i, std::string_view key) const {
  const std::string_view name = Name(i);
  if (name.size() != key.size()) return false;
  for (std::size_t c = 0; c < name.size(); ++c) {
    if (AsciiLower(name[c]) != key[c]) return false;
  }
  return true;
}

ResultFile ResultRecords::File(std::size_t i) const {
  const Entry& entry = entries_[i];
  return {Name(i),
          Directory(i),
          entry.set_number,
          entry.size,
          entry.creation_time,
          entry.last_write_time,
          entry.last_access_time,
          entry.device,
          entry.inode,
          entry.change_time};
}

ZwilFileIdentity ResultRecords::Identity(std::size_t i) const {
  const Entry& entry = entries_[i];
  return {entry.device, entry.inode, entry.size, entry.last_write_time, entry.change_time};
}

void ResultRecords::SetIdentity(std::size_t i, const ZwilFileIdentity& identity) {
  Entry& entry = entries_[i];
  entry.device = identity.Device;
  entry.inode = identity.Inode;
  entry.size = identity.Size;
  entry.last_write_time = identity.LastWriteTime;
  entry.change_time = identity.ChangeTime;
}

// Closes the gaps in one pass instead of shifting once per index. With five entries and indexes
// {3, 1, 3, 9}, the first steps leave 1 and 3; entry 2 then moves to 1, entry 4 to 2, and three
// remain. The texts and directories of removed entries stay stored.
void ResultRecords::Erase(std::vector<std::size_t> indexes) {
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  std::erase_if(indexes, [this](std::size_t i) { return i >= entries_.size(); });
  if (indexes.empty()) return;
  auto next_gone = indexes.begin();
  std::size_t write = indexes.front();
  for (std::size_t read = write; read < entries_.size(); ++read) {
    if (next_gone != indexes.end() && *next_gone == read) {
      ++next_gone;
      continue;
    }
    entries_[write++] = entries_[read];
  }
  entries_.resize(write);
}

std::string ResultRecords::SizeText(std::size_t i) const {
  return FileSizeText(static_cast<std::uint64_t>(entries_[i].size));
}

std::string ResultRecords::LastWriteTimeText(std::size_t i) const {
  return FileTimeText(entries_[i].last_write_time, utc_offset_);
}

DuplicatedFileInfo ResultRecords::EngineRecord(std::size_t i) const {
  DuplicatedFileInfo out{};
  const Entry& entry = entries_[i];
  const std::string_view name = Name(i);
  CopyCut(out.FileName, name);
  CopyCut(out.FoldedName, FoldedName(i));
  const std::string_view directory = Directory(i);
  // A cut path would name another directory, so one that leaves no byte for the terminating zero
  // is not copied at all.
  if (directory.size() < sizeof out.Directory) {
    std::memcpy(out.Directory, directory.data(), directory.size());
  }
  WriteFileTimeField(entry.creation_time, utc_offset_, out.CreationTimeText);
  WriteFileTimeField(entry.last_write_time, utc_offset_, out.LastWriteTimeText);
  WriteFileTimeField(entry.last_access_time, utc_offset_, out.LastAccessTimeText);
  const auto size = static_cast<std::uint64_t>(entry.size);
  WriteFileSizeField(size, out.SizeText);
  // A size of 5 GiB, 0x140000000, becomes low 0x40000000 and high 1.
  out.SizeLow = static_cast<std::uint32_t>(size & 0xFFFFFFFFu);
  out.SizeHigh = static_cast<std::uint32_t>(size >> 32);
  return out;
}

ResultRecords::operator std::vector<DuplicatedFileInfo>() const {
  std::vector<DuplicatedFileInfo> records;
  records.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) records.push_back(EngineRecord(i));
  return records;
}

std::size_t ResultRecords::MemoryBytes() const {
  std::size_t bytes =
      entries_.capacity() * sizeof(Entry) + directories_.capacity() * sizeof(DirectoryText) +
      blocks_.capacity() * sizeof(blocks_[0]) + block_sizes_.capacity() * sizeof(std::size_t);
  // Blocks count at their full allocated size, so a single short name already costs 1 MiB.
  for (const std::size_t size : block_sizes_) bytes += size;
  return bytes;
}

}  // namespace zwil
