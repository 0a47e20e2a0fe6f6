#include "directory_reader.h"

#include <utility>

#include "hash_combine.h"

namespace zwil {

std::size_t DirectoryReader::IdentityHash::operator()(const platform::DirectoryIdentity& id) const {
  return CombineHash(std::hash<std::uint64_t>{}(id.Device), std::hash<std::uint64_t>{}(id.Inode));
}

DirectoryReader::DirectoryReader(const std::atomic<bool>& abortRequested, bool readsAttributes,
                                 SearchThreadIsBehind searchThreadIsBehind, TakeSegment take,
                                 EmitSegment emit)
    : abortRequested_(abortRequested),
      readsAttributes_(readsAttributes),
      searchThreadIsBehind_(std::move(searchThreadIsBehind)),
      take_(std::move(take)),
      emit_(std::move(emit)) {}

void DirectoryReader::Walk(const std::vector<std::string>& roots) {
  for (const std::string& root : roots) {
    if (abortRequested_.load() || !WalkDirectory(root, 0)) break;
  }
}

bool DirectoryReader::Emit(std::unique_ptr<WalkSegment> segment) {
  if (!stopped_ && !emit_(std::move(segment))) stopped_ = true;
  return !stopped_;
}

bool DirectoryReader::EmitPathTooLong(int depth) {
  auto segment = take_();
  segment->Reset(WalkSegment::Kind::PathTooLong, depth);
  return Emit(std::move(segment));
}

bool DirectoryReader::EmitFiles() {
  if (files_ == nullptr || files_->Files.empty()) return !stopped_;
  if (readsAttributes_) {
    const std::size_t step = searchThreadIsBehind_() ? 1 : 2;
    for (std::size_t i = step - 1; i < files_->Files.size(); i += step) {
      ListedFile& file = files_->Files[i];
      file.AttributesValid =
          files_->Listing->ReadAttributes(files_->NameOf(file).data(), file.Attributes);
      file.AttributesRead = true;
    }
  }
  auto next = take_();
  next->Reset(WalkSegment::Kind::Files, files_->Depth);
  next->Listing = files_->Listing;
  return Emit(std::exchange(files_, std::move(next)));
}

bool DirectoryReader::WalkDirectory(std::string_view path, int depth,
                                    const platform::DirectoryListing* parent, const char* name) {
  platform::PathBuffer pattern = {};
  if (!platform::JoinPath(pattern, path, "*.*")) return EmitPathTooLong(depth);

  auto enter = take_();
  enter->Reset(WalkSegment::Kind::EnterDirectory, depth);
  enter->Texts.assign(path);
  auto listing = std::make_shared<platform::DirectoryListing>();
  const bool opened = parent != nullptr ? listing->OpenEntry(*parent, name, enter->Texts.c_str())
                                        : listing->Open(enter->Texts.c_str());
  const bool listed = opened && listed_.insert(listing->Identity()).second;
  if (!Emit(std::move(enter))) return false;
  if (!listed) return true;

  auto parentFiles = std::move(files_);
  files_ = take_();
  files_->Reset(WalkSegment::Kind::Files, depth);
  files_->Listing = listing;
  platform::DirectoryEntry entry;
  bool going = true;
  while (going && listing->Next(entry)) {
    if (entry.Kind == platform::EntryKind::Directory) {
      platform::PathBuffer child = {};
      going = EmitFiles() && (platform::JoinPath(child, path, entry.Name)
                                  ? WalkDirectory(child, depth + 1, listing.get(), entry.Name)
                                  : EmitPathTooLong(depth + 1));
    } else if (entry.Kind == platform::EntryKind::RegularFile) {
      ListedFile& file = files_->Files.emplace_back();
      const std::string_view name(entry.Name);
      file.NameOffset = static_cast<std::uint32_t>(files_->Texts.size());
      file.NameLength = static_cast<std::uint32_t>(name.size());
      files_->Texts.append(name).push_back('\0');
      if (files_->Files.size() == kFilesPerSegment) going = EmitFiles();
    }
    // Links to files, FIFOs, sockets and devices are neither counted nor grouped.
    if (abortRequested_.load()) going = false;
  }
  going = going && EmitFiles();
  files_ = std::move(parentFiles);
  return going;
}

}  // namespace zwil
