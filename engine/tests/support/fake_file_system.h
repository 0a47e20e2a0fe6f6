// A file system for tests: directories and files held in memory beside the system's, and
// failures put in place at will — a directory that cannot be opened (EMFILE, EACCES), a
// listing that breaks off, attributes that cannot be read, contents that cannot be read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "search_engine.h"
#include "search_file_system.h"
#include "support/fake_proof_files.h"

namespace zwil::testing {

class FakeFileSystem final : public SearchFileSystem {
 public:
  // A directory held in memory, with its parents; a path the fake does not hold is listed by
  // the system.
  void AddDirectory(const std::string& path);
  // A file held in memory (its parents made too), of these contents.
  void AddFile(const std::string& path, const std::string& contents);
  // Another name `path` for the file held at `existing` (a hard link): one inode, one contents.
  void AddHardLink(const std::string& path, const std::string& existing);

  // Opening the directory at `path` fails with `error`, the next `times` times (or always).
  void FailOpen(const std::string& path, int error, int times = kAlways);
  // How many times the directory at `path` was asked to be opened.
  int OpenCount(const std::string& path) const {
    const auto found = openCounts_.find(path);
    return found == openCounts_.end() ? 0 : found->second;
  }
  // The listing of `path` fails with `error` after `entries` entries.
  void FailListing(const std::string& path, std::size_t entries, int error);
  // Reading the attributes of the file at `path` fails with `error`.
  void FailAttributes(const std::string& path, int error);
  // Called each time the attributes of a file held in memory are read, on the reading thread.
  void OnAttributesRead(std::function<void()> hook) { attributesRead_ = std::move(hook); }

  // The contents the proof reads: those of the files held in memory, unless other proof files
  // are given.
  FakeProofFiles& Contents() { return contents_; }
  void UseProofFiles(ProofFileSource& source) { proofFiles_ = &source; }

  std::unique_ptr<platform::DirectoryListing> OpenDirectory(
      const platform::DirectoryListing* parent, const char* name, const char* path) override;
  ProofFileSource& ProofFiles() override { return *proofFiles_; }

  static constexpr int kAlways = -1;

 private:
  struct Node {
    bool IsDirectory = false;
    std::vector<std::string> Children;  // names, in the order they were added
    std::string Contents;
    std::uint64_t Inode = 0;
    std::uint32_t Links = 1;  // names of a file, counted on its first name
    std::string FirstName;    // of a hard link: the path of the file's first name
  };
  struct OpenFailure {
    int Error = 0;
    int Times = kAlways;
  };
  struct ListingFailure {
    std::size_t Entries = 0;
    int Error = 0;
  };
  class Listing;
  class FailingListing;

  Node& Make(const std::string& path, bool directory);

  std::map<std::string, Node> nodes_;
  std::map<std::string, OpenFailure> openFailures_;
  std::map<std::string, int> openCounts_;
  std::map<std::string, ListingFailure> listingFailures_;
  std::map<std::string, int> attributeFailures_;
  std::function<void()> attributesRead_;
  FakeProofFiles contents_;
  ProofFileSource* proofFiles_ = &contents_;
  std::uint64_t nextInode_ = 1;
};

}  // namespace zwil::testing
