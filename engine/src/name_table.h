// The file names of a search, each distinct text stored once. Names repeat a great deal in a
// duplicate search, so this saves memory, and it makes comparing two names for equality a
// comparison of addresses. Each text carries its length and a tag for the grouping's use. A
// text can also be kept unshared, with its length, where a lookup would cost more than it saves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/memory_blocks.h"
#include "text_storage.h"

namespace zwil {

class NameTable {
 public:
  NameTable() = default;
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;

  // The table's zero-terminated copy of `text`: the same address for equal texts. Throws
  // std::bad_alloc.
  const char* Intern(std::string_view text) { return Intern(text, HashOf(text)); }
  // The same, for a caller that has `hash` = HashOf(text) at hand already.
  const char* Intern(std::string_view text, std::uint32_t hash);
  // A zero-terminated copy of `text` that is not shared: no lookup, so it costs no wait for
  // the index, for texts that seldom repeat. ViewOf serves it like an interned text. It is
  // stored with the texts whose first byte is `near`. Throws std::bad_alloc.
  const char* Keep(std::string_view text, char near) { return StoredText(Store(text, near)); }
  // The hash by which the table places a text.
  static std::uint32_t HashOf(std::string_view text);

  // The length and the tag of a text handed out by Intern. A tag is 0 until set; whoever sets
  // tags sets them back to 0 when done.
  static std::string_view ViewOf(const char* text) { return {text, HeaderOf(text).Length}; }
  static std::uint32_t TagOf(const char* text) { return HeaderOf(text).Tag; }
  static void SetTag(const char* text, std::uint32_t tag);
  // Asks for a text's length and tag to be fetched into the cache ahead of use.
  static void Prefetch(const char* text) { __builtin_prefetch(text - sizeof(Header)); }
  // Ask for what an Intern of the text of `hash` will read, in two steps some texts apart:
  // first the index's place for it, then the text stored there.
  void PrefetchPlace(std::uint32_t hash) const;
  void PrefetchStoredText(std::uint32_t hash) const;

  // Takes the blocks for its texts from `supply` (none: allocates them) from now on.
  void TakeBlocksFrom(BlockSupply* supply) {
    supply_ = supply;
    storage_.TakeBlocksFrom(supply);
  }
  // Forgets every text.
  void Clear();
  std::size_t Size() const { return size_; }

 private:
  // Stored just before each text.
  struct Header {
    std::uint32_t Tag;
    std::uint32_t Length;
  };
  // One place of the open-addressing index: the text's hash and the number of its header in
  // the storage, 0 where the place is empty. Eight bytes, so that a large table costs little
  // memory and a probe reads little of it.
  struct Slot {
    std::uint32_t Hash;
    std::uint32_t Text;
  };
  const char* StoredText(std::uint32_t number) const {
    return storage_.RoomOf(number) + sizeof(Header);
  }
  static Header HeaderOf(const char* text) {
    Header header;
    std::memcpy(&header, text - sizeof header, sizeof header);
    return header;
  }
  // Stores `text` after its header, with the texts whose first byte is `near` (those lie
  // together, as the grouping's buckets do); returns the header's number.
  std::uint32_t Store(std::string_view text, char near);
  void Grow();

  TextStorage storage_;
  BlockSupply* supply_ = nullptr;
  platform::LargeBlock slotBlock_;
  Slot* slots_ = nullptr;
  std::size_t capacity_ = 0;  // a power of two
  std::size_t size_ = 0;
};

}  // namespace zwil
