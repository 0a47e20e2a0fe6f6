/*
 * Passes a search's directory listings and proof reads on to the platform layer, through one
 * stateless object built on the first call of SystemFileSystem and shared afterwards.
 */
#include "search_file_system.h"

namespace zwil {
namespace {

class SystemSearchFileSystem final : public SearchFileSystem {
 public:
  std::unique_ptr<platform::DirectoryListing> OpenDirectory(
      const platform::DirectoryListing* parent, const char* name, const char* path) override {
    return platform::OpenDirectoryListing(parent, name, path);
  }
  ProofFileSource& ProofFiles() override { return SystemProofFiles(); }
};

}  // namespace

SearchFileSystem& SystemFileSystem() {
  static SystemSearchFileSystem system;
  return system;
}

}  // namespace zwil
