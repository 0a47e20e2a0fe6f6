#include "name_table.h"

#include <functional>
#include <utility>

namespace zwil {

std::uint32_t NameTable::HashOf(std::string_view text) {
  const std::size_t hash = std::hash<std::string_view>{}(text);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

const char* NameTable::Intern(std::string_view text, std::uint32_t hash) {
  // Linear probing in a table at most three quarters full: the probe compares the hash kept in
  // the place before it looks at any text.
  if ((size_ + 1) * 4 > capacity_ * 3) Grow();
  const std::size_t mask = capacity_ - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.Text == 0) {
      slot = {hash, Store(text, text.empty() ? '\0' : text[0])};
      ++size_;
      // Some way before the index grows, its next block is ordered, to be ready by then.
      if (size_ * 8 == capacity_ * 5 && supply_ != nullptr) {
        supply_->Order(2 * capacity_ * sizeof(Slot));
      }
      return StoredText(slot.Text);
    }
    if (slot.Hash == hash) {
      const char* stored = StoredText(slot.Text);
      if (ViewOf(stored) == text) return stored;
    }
  }
}

void NameTable::PrefetchPlace(std::uint32_t hash) const {
  if (capacity_ != 0) __builtin_prefetch(&slots_[hash & (capacity_ - 1)]);
}

void NameTable::PrefetchStoredText(std::uint32_t hash) const {
  if (capacity_ == 0) return;
  const Slot& slot = slots_[hash & (capacity_ - 1)];
  if (slot.Text != 0) __builtin_prefetch(StoredText(slot.Text));
}

std::uint32_t NameTable::Store(std::string_view text, char near) {
  static_assert(sizeof(Header) % TextStorage::kAlignment == 0);
  const auto [room, number] =
      storage_.AllocateNumbered(sizeof(Header) + text.size() + 1, static_cast<std::uint8_t>(near));
  const Header header{0, static_cast<std::uint32_t>(text.size())};
  std::memcpy(room, &header, sizeof header);
  char* copy = room + sizeof header;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return number;
}

void NameTable::Grow() {
  const std::size_t capacity =
      capacity_ == 0 ? platform::kLargeBlockBytes / sizeof(Slot) : capacity_ * 2;
  platform::LargeBlock block =
      supply_ != nullptr ? supply_->Take(capacity * sizeof(Slot))
                         : platform::AllocateLargeBlock(capacity * sizeof(Slot),
                                                        platform::BlockPages::OnFirstWrite,
                                                        platform::BlockAccess::AllOver);
  auto* slots = static_cast<Slot*>(block.get());  // zero-filled: every place empty
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < capacity_; ++i) {
    if (slots_[i].Text == 0) continue;
    std::size_t place = slots_[i].Hash & mask;
    while (slots[place].Text != 0) place = (place + 1) & mask;
    slots[place] = slots_[i];
  }
  slotBlock_ = std::move(block);
  slots_ = slots;
  capacity_ = capacity;
}

void NameTable::SetTag(const char* text, std::uint32_t tag) {
  // The texts live in the table's own writable storage; only the header is written.
  std::memcpy(const_cast<char*>(text) - sizeof(Header), &tag, sizeof tag);
}

void NameTable::Clear() {
  slotBlock_.reset();
  slots_ = nullptr;
  capacity_ = 0;
  size_ = 0;
  storage_.Clear();
}

}  // namespace zwil
