// The contents pass: a fault of a reading thread reaches the caller instead of ending the
// process.
#include "contents_pass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

namespace zwil {
namespace {

// Files whose every read fails for want of memory.
class ExhaustedFiles final : public ProofFileSource {
 public:
  std::unique_ptr<ProofFile> Make(const std::string&) override {
    struct File final : ProofFile {
      std::ptrdiff_t ReadAt(std::uint64_t, char*, std::size_t, ProofFault&, int&) override {
        throw std::bad_alloc();
      }
      bool IsOpen() const override { return false; }
      void Close() override {}
    };
    return std::make_unique<File>();
  }
};

TEST(ContentsPass, AFaultOfAReadingThreadReachesTheCaller) {
  std::vector<FileEntry> entries(8);
  for (FileEntry& entry : entries) {
    entry.FileName = entry.FoldedName = "x.bin";
    entry.Directory = "/nowhere";
    entry.Size = 4;
  }
  std::vector<ContentsPass::Group> groups;
  for (std::size_t i = 0; i < entries.size(); i += 2)
    groups.push_back({&entries[i], &entries[i + 1]});
  const std::atomic<bool> stop{false};
  ProblemList problems;
  ContentsPass pass(stop, problems);
  ExhaustedFiles files;
  EXPECT_THROW(pass.Run(groups, files, 2), std::bad_alloc);
}

}  // namespace
}  // namespace zwil
