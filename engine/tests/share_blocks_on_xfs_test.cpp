// Sharing blocks for real, on an XFS file system made in a file and mounted through a loop
// device: the space a copy held comes free, and both files keep their names, inodes and bytes.
// Needs root, mkfs.xfs and a loop device; skipped, saying which is missing, without them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "proved_identity.h"
#include "scratch_directory.h"
#include "zwilscan.h"

namespace zwil::testing {
namespace {

// Runs `command` through the shell, its output hidden; true when it succeeded.
bool RunQuietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Free blocks of the file system holding `path`, in bytes, once everything is on disk.
unsigned long long FreeBytes(const std::string& path) {
  ::sync();
  struct statvfs status = {};
  EXPECT_EQ(::statvfs(path.c_str(), &status), 0);
  return static_cast<unsigned long long>(status.f_bfree) * status.f_frsize;
}

// Bytes that change from position to position, so that no block equals another.
std::string PatternedData(std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
  return data;
}

class ShareBlocksOnXfs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system image needs root";
    if (!RunQuietly("command -v mkfs.xfs")) GTEST_SKIP() << "mkfs.xfs is not installed (xfsprogs)";
    const std::string image = scratch_.Path() + "/xfs.img";
    mountPoint_ = scratch_.MakeDirectory("mounted");
    // A sparse image of the smallest size mkfs.xfs accepts; it takes little real space.
    const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{300} << 20), 0);
    ::close(fd);
    ASSERT_TRUE(RunQuietly("mkfs.xfs -q -K -m reflink=1 '" + image + "'"));
    if (!RunQuietly("mount -o loop '" + image + "' '" + mountPoint_ + "'")) {
      GTEST_SKIP() << "no loop device can be had to mount the image (a container?)";
    }
    mounted_ = true;
    kept_ = mountPoint_ + "/kept";
    copy_ = mountPoint_ + "/copy";
  }

  void TearDown() override {
    if (!mounted_) return;
    ::sync();
    for (int tries = 0; ::umount2(mountPoint_.c_str(), 0) != 0; ++tries) {
      if (errno != EBUSY || tries == 50) {
        EXPECT_EQ(::umount2(mountPoint_.c_str(), MNT_DETACH), 0) << std::strerror(errno);
        break;
      }
      ::usleep(100'000);
    }
  }

  // Writes the kept file and its copy on the mounted file system and takes their identities.
  void WritePair(const std::string& keptData, const std::string& copyData) {
    WriteFile(kept_, keptData);
    WriteFile(copy_, copyData);
    keptIdentity_ = IdentityOf(kept_);
    copyIdentity_ = IdentityOf(copy_);
  }

  int32_t ShareBlocks() {
    return zwil_share_blocks(kept_.c_str(), &keptIdentity_, copy_.c_str(), &copyIdentity_);
  }

  ScratchDirectory scratch_;
  std::string mountPoint_;
  bool mounted_ = false;
  std::string kept_;
  std::string copy_;
  ZwilFileIdentity keptIdentity_{};
  ZwilFileIdentity copyIdentity_{};
};

TEST_F(ShareBlocksOnXfs, TheCopysSpaceComesFreeAndBothFilesStay) {
  // Longer than one call of the kernel shares, and not ending on a block's end.
  const std::string data = PatternedData((std::size_t{20} << 20) + 1000);
  WritePair(data, data);
  const unsigned long long freeBefore = FreeBytes(mountPoint_);

  ASSERT_EQ(ShareBlocks(), ZWIL_OK);

  EXPECT_GE(FreeBytes(mountPoint_), freeBefore + (std::size_t{19} << 20));
  EXPECT_EQ(IdentityOf(kept_).Inode, keptIdentity_.Inode);
  EXPECT_EQ(IdentityOf(copy_).Inode, copyIdentity_.Inode);
  EXPECT_EQ(ReadFile(kept_), data);
  EXPECT_EQ(ReadFile(copy_), data);
}

TEST_F(ShareBlocksOnXfs, BytesThatDifferNowAreLeftAsTheyAre) {
  const std::string data = PatternedData(std::size_t{20} << 20);
  std::string changed = data;
  changed.back() ^= 1;  // in the second range the kernel compares
  WritePair(data, changed);

  EXPECT_EQ(ShareBlocks(), ZWIL_E_DIFFERS);
  EXPECT_EQ(ReadFile(kept_), data);
  EXPECT_EQ(ReadFile(copy_), changed);
}

}  // namespace
}  // namespace zwil::testing
