// Files for the proof of equal contents held in memory: they count what is read and can fail.
// They may be made and read on several threads at once, as ChecksumAndProve reads them.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "byte_proof.h"

namespace zwil::testing {

class FakeProofFiles final : public ProofFileSource {
 public:
  struct Stats {
    std::size_t Reads = 0;
    std::uint64_t BytesRead = 0;
    std::uint64_t FurthestRead = 0;  // one past the last byte asked for
  };

  // A file of these contents (more or fewer bytes than the size given to the proof make a
  // changed file).
  void Add(const std::string& path, std::string contents) {
    std::lock_guard lock(mutex_);
    files_[path].Contents = std::move(contents);
  }
  // Reads of `path` at `offset` or later fail with `error`.
  void FailReads(const std::string& path, int error, std::uint64_t offset = 0) {
    std::lock_guard lock(mutex_);
    files_[path].Error = error;
    files_[path].FailFrom = offset;
  }
  Stats StatsOf(const std::string& path) {
    std::lock_guard lock(mutex_);
    return files_[path].Counts;
  }
  std::size_t TotalReads() const {
    std::lock_guard lock(mutex_);
    std::size_t total = 0;
    for (const auto& [path, file] : files_) total += file.Counts.Reads;
    return total;
  }
  std::size_t MostOpenAtOnce() const {
    std::lock_guard lock(mutex_);
    return mostOpen_;
  }
  // Called before every read.
  std::function<void()> BeforeRead;

  // Files made for reading, read or not.
  std::size_t FilesMade() const { return made_; }

  std::unique_ptr<ProofFile> Make(const std::string& path) override {
    ++made_;
    std::lock_guard lock(mutex_);
    return std::make_unique<File>(*this, files_[path]);
  }

 private:
  struct Entry {
    std::string Contents;
    int Error = 0;
    std::uint64_t FailFrom = 0;
    Stats Counts;
  };

  class File final : public ProofFile {
   public:
    File(FakeProofFiles& owner, Entry& entry) : owner_(owner), entry_(entry) {}
    ~File() override { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t length, ProofFault& fault,
                          int& error) override {
      if (owner_.BeforeRead) owner_.BeforeRead();
      std::lock_guard lock(owner_.mutex_);
      if (!open_) {
        open_ = true;
        owner_.mostOpen_ = std::max(owner_.mostOpen_, ++owner_.open_);
      }
      ++entry_.Counts.Reads;
      entry_.Counts.FurthestRead = std::max(entry_.Counts.FurthestRead, offset + length);
      if (entry_.Error != 0 && offset + length > entry_.FailFrom) {
        fault = ProofFault::Unreadable;
        error = entry_.Error;
        CloseLocked();
        return -1;
      }
      const std::string& data = entry_.Contents;
      const std::size_t start = std::min<std::size_t>(offset, data.size());
      const std::size_t count = std::min(length, data.size() - start);
      std::memcpy(buffer, data.data() + start, count);
      entry_.Counts.BytesRead += count;
      return static_cast<std::ptrdiff_t>(count);
    }
    bool IsOpen() const override { return open_; }
    void Close() override {
      std::lock_guard lock(owner_.mutex_);
      CloseLocked();
    }

   private:
    void CloseLocked() {
      if (open_) --owner_.open_;
      open_ = false;
    }

    FakeProofFiles& owner_;
    Entry& entry_;
    bool open_ = false;
  };

  mutable std::mutex mutex_;  // guards the entries and the counts of open files
  std::map<std::string, Entry> files_;
  std::size_t open_ = 0;
  std::atomic<std::size_t> made_{0};
  std::size_t mostOpen_ = 0;
};

}  // namespace zwil::testing
