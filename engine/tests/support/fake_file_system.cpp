/*
 * Serves directory listings from a map of nodes keyed by full path, and hands paths it does not
 * hold to the system. The Add methods build nodes through Make, and the Fail methods record
 * failures by path. OpenDirectory consults the open failures first, then picks the listing, then
 * wraps it if it is to break off. Listings refer back to the fake and its nodes, so the fake must
 * outlive them.
 */
#include "support/fake_file_system.h"

#include <cerrno>

namespace zwil::testing {
namespace {

// Gives "/a" for "/a/b", but an empty string for "/a" or a bare name, which is what ends the
// recursion in Make.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The device of every directory and file held in memory.
constexpr std::uint64_t kFakeDevice = 0xFA4E;

}  // namespace

// A directory held in memory.
class FakeFileSystem::Listing final : public platform::DirectoryListing {
 public:
  Listing(const FakeFileSystem& owner, std::string path, const Node& node)
      : owner_(owner), path_(std::move(path)), node_(node) {}
  bool IsOpen() const override { return true; }
  platform::DirectoryIdentity Identity() const override { return {kFakeDevice, node_.Inode}; }
  bool Next(platform::DirectoryEntry& entry) override {
    if (next_ >= node_.Children.size()) return false;
    const std::string& name = node_.Children[next_++];
    entry.Name = name.c_str();
    // Make enters a child's name in its parent and then adds the child's own node, so this lookup
    // finds it.
    entry.Kind = owner_.nodes_.at(path_ + "/" + name).IsDirectory
                     ? platform::EntryKind::Directory
                     : platform::EntryKind::RegularFile;
    return true;
  }
  int Error() const override { return 0; }
  int ReadAttributes(const char* name, platform::FileAttributeData& data) const override {
    const std::string path = path_ + "/" + name;
    // A planned failure comes before the lookup, so it applies even to a name with no node, and
    // the hook below does not run for it.
    if (const auto failure = owner_.attributeFailures_.find(path);
        failure != owner_.attributeFailures_.end()) {
      return failure->second;
    }
    const auto found = owner_.nodes_.find(path);
    if (found == owner_.nodes_.end()) return ENOENT;
    if (owner_.attributesRead_) owner_.attributesRead_();
    // A hard link's own node has neither the contents nor the link count; both are taken from the
    // node of the first name. Only one step is followed, so a link is to be made to a path added
    // as a file.
    const Node& file =
        found->second.FirstName.empty() ? found->second : owner_.nodes_.at(found->second.FirstName);
    data = {};
    data.FileSizeLow = static_cast<std::uint32_t>(file.Contents.size());
    data.LastWriteTime = data.CreationTime = data.LastAccessTime = 133'000'000'000'000'000ULL;
    data.ChangeTime = data.LastWriteTime + 1;
    data.LinkCount = file.Links;
    data.Identity = {kFakeDevice, file.Inode};
    return 0;
  }

 private:
  const FakeFileSystem& owner_;
  std::string path_;
  const Node& node_;
  std::size_t next_ = 0;
};

// A listing that breaks off after a number of entries, or one that could not be opened.
class FakeFileSystem::FailingListing final : public platform::DirectoryListing {
 public:
  FailingListing(std::unique_ptr<platform::DirectoryListing> inner, std::size_t entries, int error)
      : inner_(std::move(inner)), entriesLeft_(entries), error_(error) {}
  bool IsOpen() const override { return inner_ != nullptr && inner_->IsOpen(); }
  platform::DirectoryIdentity Identity() const override { return inner_->Identity(); }
  // With two entries allowed, two calls go to the inner listing and the third reports the failure.
  // If the inner listing ends sooner, its own end and error stand.
  bool Next(platform::DirectoryEntry& entry) override {
    if (entriesLeft_ == 0) {
      failed_ = true;
      return false;
    }
    --entriesLeft_;
    return inner_->Next(entry);
  }
  // Without an inner listing the error is there from the start, matching IsOpen being false;
  // Identity and ReadAttributes need an inner listing.
  int Error() const override { return inner_ == nullptr || failed_ ? error_ : inner_->Error(); }
  int ReadAttributes(const char* name, platform::FileAttributeData& data) const override {
    return inner_->ReadAttributes(name, data);
  }

 private:
  std::unique_ptr<platform::DirectoryListing> inner_;
  std::size_t entriesLeft_;
  int error_;
  bool failed_ = false;
};

// Returns an existing node unchanged, whatever `directory` says, so a name enters its parent's
// children once. Parents come first: in a new fake, "/a/b/f" gives inode 1 to "/a", 2 to "/a/b"
// and 3 to the file.
FakeFileSystem::Node& FakeFileSystem::Make(const std::string& path, bool directory) {
  if (const auto found = nodes_.find(path); found != nodes_.end()) return found->second;
  if (const std::string parent = ParentOf(path); !parent.empty()) {
    Make(parent, true).Children.push_back(NameOf(path));
  }
  Node& node = nodes_[path];
  node.IsDirectory = directory;
  node.Inode = nextInode_++;
  return node;
}

void FakeFileSystem::AddDirectory(const std::string& path) {
  Make(path, true);
}

void FakeFileSystem::AddFile(const std::string& path, const std::string& contents) {
  Make(path, false).Contents = contents;
  // The node supplies the size seen in a listing and contents_ the bytes read by the proof, so
  // both must get the same contents.
  contents_.Add(path, contents);
}

void FakeFileSystem::AddHardLink(const std::string& path, const std::string& existing) {
  Node& file = nodes_.at(existing);
  ++file.Links;
  // `file` stays valid across this insertion because std::map does not move its elements.
  Node& link = Make(path, false);
  link.Inode = file.Inode;
  link.FirstName = existing;
  contents_.Add(path, file.Contents);
}

void FakeFileSystem::FailOpen(const std::string& path, int error, int times) {
  openFailures_[path] = {error, times};
}

void FakeFileSystem::FailListing(const std::string& path, std::size_t entries, int error) {
  listingFailures_[path] = {entries, error};
}

void FakeFileSystem::FailAttributes(const std::string& path, int error) {
  attributeFailures_[path] = error;
}

std::unique_ptr<platform::DirectoryListing> FakeFileSystem::OpenDirectory(
    const platform::DirectoryListing* parent, const char* name, const char* path) {
  ++openCounts_[path];
  if (auto failure = openFailures_.find(path); failure != openFailures_.end()) {
    OpenFailure& open = failure->second;
    // A count of 2 fails two opens and lets the third through, while a negative count is never
    // lowered and so fails each time.
    if (open.Times != 0) {
      if (open.Times > 0) --open.Times;
      return std::make_unique<FailingListing>(nullptr, 0, open.Error);
    }
  }
  std::unique_ptr<platform::DirectoryListing> listing;
  if (const auto found = nodes_.find(path); found != nodes_.end() && found->second.IsDirectory) {
    listing = std::make_unique<Listing>(*this, path, found->second);
  } else {
    listing = platform::OpenDirectoryListing(parent, name, path);
  }
  if (const auto failure = listingFailures_.find(path); failure != listingFailures_.end()) {
    return std::make_unique<FailingListing>(std::move(listing), failure->second.Entries,
                                            failure->second.Error);
  }
  return listing;
}

}  // namespace zwil::testing
