// Delete, move and copy through the engine's C interface. None of these calls needs an engine
// object, and none is made here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_delete_move_copy.h"
#include "scratch_directory.h"
#include "zwilscan.h"

namespace zwil::testing {
namespace {

// Bytes that change from position to position, so a chunk copied twice or skipped shows.
std::string PatternedData(std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  return data;
}

struct stat StatusOf(const std::string& path) {
  struct stat status = {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

void SetTimes(const std::string& path, timespec access, timespec modification) {
  const timespec times[2] = {access, modification};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

void ExpectSameTime(const timespec& actual, const timespec& expected) {
  EXPECT_EQ(actual.tv_sec, expected.tv_sec);
  EXPECT_EQ(actual.tv_nsec, expected.tv_nsec);
}

// Sparse test files are 16 MiB long; only a few KiB of them hold data.
constexpr off_t kSparseSize = off_t{16} << 20;
// Far more blocks than the data of a sparse test file needs, far fewer than its length.
constexpr blkcnt_t kFewBlocks = (off_t{1} << 20) / 512;
// Length of each piece of data in a sparse test file.
constexpr off_t kPiece = 6000;

// Where the data of a sparse test file lies; holes are everywhere else.
struct SparseLayout {
  const char* Name;
  std::vector<off_t> Pieces;  // where each piece of data begins
};
const SparseLayout kSparseLayouts[] = {
    {"data at start, middle and end", {0, kSparseSize / 2, kSparseSize - kPiece}},
    {"holes at start and end", {kSparseSize / 3, kSparseSize / 2 + 12345}},
};

// Writes a file of kSparseSize bytes holding data as `layout` says, and returns its contents;
// nothing when the file system here fills holes, or the file cannot be written.
std::optional<std::string> WriteSparseFile(const std::string& path, const SparseLayout& layout) {
  const std::string piece = PatternedData(kPiece);
  std::string contents(kSparseSize, '\0');
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::nullopt;
  bool written = true;
  for (const off_t offset : layout.Pieces) {
    written = written && ::pwrite(fd, piece.data(), piece.size(), offset) == kPiece;
    contents.replace(static_cast<std::size_t>(offset), piece.size(), piece);
  }
  written = ::ftruncate(fd, kSparseSize) == 0 && ::close(fd) == 0 && written;
  if (!written || StatusOf(path).st_blocks >= kFewBlocks) return std::nullopt;
  return contents;
}

// Offset of the first byte where the file at `path` differs from `contents`, or -1 when it holds
// exactly `contents` (0 when it cannot be read). Reads in pieces: the sparse files are large.
off_t FirstDifference(const std::string& path, const std::string& contents) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::vector<char> buffer(std::size_t{1} << 20);
  off_t offset = 0;
  bool same = false;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got <= 0) {
      same = got == 0 && offset == static_cast<off_t>(contents.size());
      break;
    }
    const std::size_t compared =
        std::min(static_cast<std::size_t>(got), contents.size() - static_cast<std::size_t>(offset));
    const auto mismatch =
        std::mismatch(buffer.begin(), buffer.begin() + compared, contents.begin() + offset);
    offset += mismatch.first - buffer.begin();
    if (mismatch.first != buffer.begin() + got) break;  // a difference, or the file is longer
  }
  ::close(fd);
  return same ? -1 : offset;
}

// Expects the file at `path` to hold `contents` in few blocks.
void ExpectSparseFile(const std::string& path, const std::string& contents) {
  EXPECT_EQ(FirstDifference(path, contents), -1) << path;
  EXPECT_LT(StatusOf(path).st_blocks, kFewBlocks);
}

// Runs `operation` in a child process that may write files of at most `limit` bytes, so that
// writing anything larger fails part-way with EFBIG. Returns the operation's result.
int32_t RunWithFileSizeLimit(rlim_t limit, const std::function<int32_t()>& operation) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize = {limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) ::_exit(3);
    const int32_t result = operation();
    ::_exit(result == ZWIL_OK ? 0 : result == ZWIL_FAILED ? 1 : 2);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 3) << "setrlimit refused";
  return WEXITSTATUS(status) == 0 ? ZWIL_OK : WEXITSTATUS(status) == 1 ? ZWIL_FAILED : 99;
}

using platform::MoveMethod;

// Makes the moves of this thread start with `method`, and run `beforeRemoval` right before the
// source's name is checked and removed, for as long as it lives.
class MoveSeams {
 public:
  explicit MoveSeams(MoveMethod method, std::function<void()> beforeRemoval = {}) {
    platform::SetFirstMoveMethodForTesting(method);
    platform::SetBeforeSourceRemovalForTesting(std::move(beforeRemoval));
  }
  ~MoveSeams() {
    platform::SetFirstMoveMethodForTesting(MoveMethod::Rename);
    platform::SetBeforeSourceRemovalForTesting({});
  }
  MoveSeams(const MoveSeams&) = delete;
  MoveSeams& operator=(const MoveSeams&) = delete;
};

using Operation = int32_t (*)(const char* name, const char* source, const char* target);

struct NamedOperation {
  const char* Name;
  Operation Run;
};

const NamedOperation kCopyAndMove[] = {{"copy", ZwilCopyFile}, {"move", ZwilMoveFile}};

class FileOperations : public ::testing::Test {
 protected:
  std::string SourcePath(const std::string& name) const { return source_ + "/" + name; }
  std::string TargetPath(const std::string& name) const { return target_ + "/" + name; }

  ScratchDirectory scratch_;
  std::string source_ = scratch_.MakeDirectory("source");
  std::string target_ = scratch_.MakeDirectory("target");
};

TEST_F(FileOperations, DeleteRemovesTheFileWithOrWithoutATrailingSeparator) {
  for (const std::string& directory : {source_, source_ + "/"}) {
    WriteFile(SourcePath("a.txt"), "a");
    EXPECT_EQ(ZwilDeleteFile("a.txt", directory.c_str()), ZWIL_OK) << directory;
    EXPECT_FALSE(Exists(SourcePath("a.txt"))) << directory;
  }
}

TEST_F(FileOperations, DeleteRefusesMissingFilesDirectoriesAndNullArguments) {
  EXPECT_EQ(ZwilDeleteFile("missing", source_.c_str()), ZWIL_FAILED);

  scratch_.MakeDirectory("source/sub");
  EXPECT_EQ(ZwilDeleteFile("sub", source_.c_str()), ZWIL_FAILED);
  EXPECT_TRUE(Exists(SourcePath("sub")));

  WriteFile(SourcePath("a"), "a");
  EXPECT_EQ(ZwilDeleteFile(nullptr, source_.c_str()), ZWIL_FAILED);
  EXPECT_EQ(ZwilDeleteFile("a", nullptr), ZWIL_FAILED);
  EXPECT_TRUE(Exists(SourcePath("a")));
}

TEST_F(FileOperations, CopyKeepsDataPermissionBitsAndTimes) {
  // More than one buffer of data; 0767 would lose bits to a umask, and a set-user-ID bit must not
  // reach a copy that belongs to the caller.
  struct Case {
    mode_t Source;
    mode_t Copy;
  };
  const std::string data = PatternedData(300 * 1024 + 7);
  const timespec accessed = {1000000000, 123456789};
  const timespec modified = {1200000000, 987654321};
  for (const Case c : {Case{0767, 0767}, Case{04755, 0755}, Case{0400, 0400}}) {
    SCOPED_TRACE(c.Source);
    const std::string name = "data" + std::to_string(c.Source);
    WriteFile(SourcePath(name), data, c.Source);
    SetTimes(SourcePath(name), accessed, modified);

    ASSERT_EQ(ZwilCopyFile(name.c_str(), source_.c_str(), (target_ + "/").c_str()), ZWIL_OK);

    EXPECT_EQ(ReadFile(TargetPath(name)), data);
    const struct stat copy = StatusOf(TargetPath(name));
    EXPECT_EQ(copy.st_mode & 07777, c.Copy);
    ExpectSameTime(copy.st_mtim, modified);
    EXPECT_EQ(ReadFile(SourcePath(name)), data);
  }
}

TEST_F(FileOperations, CopyOfAnEmptyFileMakesAnEmptyFile) {
  WriteFile(SourcePath("empty"), "");
  ASSERT_EQ(ZwilCopyFile("empty", source_.c_str(), target_.c_str()), ZWIL_OK);
  EXPECT_EQ(ReadFile(TargetPath("empty")), "");
}

// Holes stay holes, also when a move copies: a sparse disk image must not fill the target.
TEST_F(FileOperations, CopyAndMoveByCopyingKeepTheHolesOfASparseFile) {
  for (const NamedOperation& operation : kCopyAndMove) {
    for (const SparseLayout& layout : kSparseLayouts) {
      SCOPED_TRACE(std::string(operation.Name) + ", " + layout.Name);
      const std::optional<std::string> contents = WriteSparseFile(SourcePath("image"), layout);
      if (!contents) GTEST_SKIP() << "the file system here does not keep holes";
      {
        const MoveSeams seams(MoveMethod::Copy);  // the move copies, even on one file system
        ASSERT_EQ(operation.Run("image", source_.c_str(), target_.c_str()), ZWIL_OK);
      }
      ExpectSparseFile(TargetPath("image"), *contents);
      ::unlink(SourcePath("image").c_str());
      ASSERT_EQ(::unlink(TargetPath("image").c_str()), 0);
    }
  }
}

// Files in /proc report a length of 0 and refuse SEEK_DATA, yet hold data.
TEST_F(FileOperations, CopyTakesTheDataOfAFileThatReportsNoLength) {
  const std::optional<std::string> version = ReadFile("/proc/version");
  if (!version || version->empty()) GTEST_SKIP() << "no /proc here";
  ASSERT_EQ(StatusOf("/proc/version").st_size, 0);
  ASSERT_EQ(ZwilCopyFile("version", "/proc", target_.c_str()), ZWIL_OK);
  EXPECT_EQ(ReadFile(TargetPath("version")), version);
}

TEST_F(FileOperations, CopyAndMoveNeverReplaceAnExistingFile) {
  for (const NamedOperation& operation : kCopyAndMove) {
    SCOPED_TRACE(operation.Name);
    WriteFile(SourcePath("a"), "new");
    WriteFile(TargetPath("a"), "old");
    EXPECT_EQ(operation.Run("a", source_.c_str(), target_.c_str()), ZWIL_FAILED);
    EXPECT_EQ(ReadFile(TargetPath("a")), "old");
    EXPECT_EQ(ReadFile(SourcePath("a")), "new");

    // Source and target are the same directory, spelt differently.
    EXPECT_EQ(operation.Run("a", source_.c_str(), (source_ + "/").c_str()), ZWIL_FAILED);
    EXPECT_EQ(ReadFile(SourcePath("a")), "new");

    // A dangling link in the target is a name that is taken, not a way to write elsewhere.
    const std::string elsewhere = scratch_.Path() + "/elsewhere";
    ASSERT_EQ(::symlink(elsewhere.c_str(), TargetPath("b").c_str()), 0);
    WriteFile(SourcePath("b"), "b");
    EXPECT_EQ(operation.Run("b", source_.c_str(), target_.c_str()), ZWIL_FAILED);
    EXPECT_FALSE(Exists(elsewhere));
    EXPECT_EQ(ReadFile(SourcePath("b")), "b");
    ASSERT_EQ(::unlink(TargetPath("b").c_str()), 0);
  }
}

TEST_F(FileOperations, CopyAndMoveTakeOnlyRegularFiles) {
  scratch_.MakeDirectory("source/folder");
  ASSERT_EQ(::mkfifo(SourcePath("fifo").c_str(), 0644), 0);  // opening it could block
  std::vector<std::string> names = {"folder", "fifo", "missing"};
  if (::mknod(SourcePath("device").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
    names.push_back("device");  // a character device like /dev/null
  }
  for (const NamedOperation& operation : kCopyAndMove) {
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(operation.Name) + " " + name);
      EXPECT_EQ(operation.Run(name.c_str(), source_.c_str(), target_.c_str()), ZWIL_FAILED);
      EXPECT_FALSE(Exists(TargetPath(name)));
      EXPECT_EQ(Exists(SourcePath(name)), name != "missing");
    }
  }
}

TEST_F(FileOperations, ALinkIsCopiedAsItsFileButNeverMoved) {
  WriteFile(scratch_.Path() + "/real", "contents");
  ASSERT_EQ(::symlink((scratch_.Path() + "/real").c_str(), SourcePath("link").c_str()), 0);

  EXPECT_EQ(ZwilMoveFile("link", source_.c_str(), target_.c_str()), ZWIL_FAILED);
  EXPECT_TRUE(S_ISLNK(StatusOf(SourcePath("link")).st_mode));
  EXPECT_FALSE(Exists(TargetPath("link")));

  ASSERT_EQ(ZwilCopyFile("link", source_.c_str(), target_.c_str()), ZWIL_OK);
  EXPECT_TRUE(S_ISREG(StatusOf(TargetPath("link")).st_mode));
  EXPECT_EQ(ReadFile(TargetPath("link")), "contents");
}

TEST_F(FileOperations, MoveWithinAFileSystemRenames) {
  WriteFile(SourcePath("m"), "moved", 0640);
  const struct stat before = StatusOf(SourcePath("m"));

  ASSERT_EQ(ZwilMoveFile("m", (source_ + "/").c_str(), target_.c_str()), ZWIL_OK);

  EXPECT_FALSE(Exists(SourcePath("m")));
  const struct stat after = StatusOf(TargetPath("m"));
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same file under its new name, not a copy
  EXPECT_EQ(ReadFile(TargetPath("m")), "moved");
}

TEST_F(FileOperations, MoveByLinkOrCopyLeavesTheFileUnderItsNewNameOnly) {
  const std::string data = PatternedData(200 * 1024 + 1);
  const timespec modified = {1250000000, 250000000};
  for (const MoveMethod method : {MoveMethod::Link, MoveMethod::Copy}) {
    SCOPED_TRACE(method == MoveMethod::Link ? "link" : "copy");
    WriteFile(SourcePath("m"), data, 0751);
    SetTimes(SourcePath("m"), modified, modified);
    const struct stat before = StatusOf(SourcePath("m"));
    {
      const MoveSeams seams(method);
      ASSERT_EQ(ZwilMoveFile("m", source_.c_str(), target_.c_str()), ZWIL_OK);
    }
    EXPECT_FALSE(Exists(SourcePath("m")));
    EXPECT_EQ(ReadFile(TargetPath("m")), data);
    const struct stat after = StatusOf(TargetPath("m"));
    EXPECT_EQ(after.st_ino == before.st_ino, method == MoveMethod::Link);
    EXPECT_EQ(after.st_mode & 07777, 0751u);
    ExpectSameTime(after.st_mtim, modified);
    ASSERT_EQ(::unlink(TargetPath("m").c_str()), 0);
  }
}

// Another program acts on the source's name after the move has linked or copied the file and
// before it removes the source: the source's name is removed only while it names the file that
// was linked or copied, and the only copy of that file is never removed.
TEST_F(FileOperations, MoveRemovesTheSourceOnlyWhileItsNameNamesTheMovedFile) {
  const std::string from = SourcePath("doc");
  const std::string newcomer = scratch_.Path() + "/newcomer";
  struct Case {
    const char* Name;
    MoveMethod Method;
    std::function<void()> Meanwhile;
    std::optional<std::string> SourceAfter;
    std::optional<std::string> TargetAfter;
  };
  const auto replace = [&] {  // an editor's or a sync client's atomic save
    WriteFile(newcomer, "NEW VERSION");
    ASSERT_EQ(::rename(newcomer.c_str(), from.c_str()), 0);
  };
  const auto remove = [&] { ASSERT_EQ(::unlink(from.c_str()), 0); };
  const auto append = [&] { WriteFile(from, "original, edited"); };
  const Case cases[] = {
      {"link, replaced", MoveMethod::Link, replace, "NEW VERSION", "original"},
      {"copy, replaced", MoveMethod::Copy, replace, "NEW VERSION", "original"},
      {"link, removed", MoveMethod::Link, remove, std::nullopt, "original"},
      {"copy, removed", MoveMethod::Copy, remove, std::nullopt, "original"},
      {"copy, written to", MoveMethod::Copy, append, "original, edited", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(from, "original");
    {
      const MoveSeams seams(c.Method, c.Meanwhile);
      EXPECT_EQ(ZwilMoveFile("doc", source_.c_str(), target_.c_str()), ZWIL_FAILED);
    }
    EXPECT_EQ(ReadFile(from), c.SourceAfter);
    EXPECT_EQ(ReadFile(TargetPath("doc")), c.TargetAfter);
    ::unlink(from.c_str());
    ::unlink(TargetPath("doc").c_str());
  }
}

TEST_F(FileOperations, NullArgumentsAreRefused) {
  WriteFile(SourcePath("a"), "a");
  const char* source = source_.c_str();
  const char* target = target_.c_str();
  for (const NamedOperation& operation : kCopyAndMove) {
    SCOPED_TRACE(operation.Name);
    EXPECT_EQ(operation.Run(nullptr, source, target), ZWIL_FAILED);
    EXPECT_EQ(operation.Run("a", nullptr, target), ZWIL_FAILED);
    EXPECT_EQ(operation.Run("a", source, nullptr), ZWIL_FAILED);
    EXPECT_TRUE(Exists(SourcePath("a")));
    EXPECT_FALSE(Exists(TargetPath("a")));
  }
}

TEST_F(FileOperations, PathsBeyond260BytesAreRefusedAndNothingIsTouched) {
  const std::string deep = scratch_.MakeDirectoryLongerThan(ZWIL_MAX_PATH);
  WriteFile(deep + "/f", "deep");
  WriteFile(SourcePath("f"), "shallow");

  EXPECT_EQ(ZwilDeleteFile("f", deep.c_str()), ZWIL_FAILED);
  for (const NamedOperation& operation : kCopyAndMove) {
    SCOPED_TRACE(operation.Name);
    EXPECT_EQ(operation.Run("f", deep.c_str(), target_.c_str()), ZWIL_FAILED);
    EXPECT_FALSE(Exists(TargetPath("f")));
    EXPECT_EQ(operation.Run("f", source_.c_str(), deep.c_str()), ZWIL_FAILED);
    EXPECT_EQ(ReadFile(SourcePath("f")), "shallow");
  }
  EXPECT_EQ(ReadFile(deep + "/f"), "deep");
}

TEST_F(FileOperations, CopyFailingPartWayLeavesNoFile) {
  struct Case {
    const char* Name;
    std::string Data;
  };
  std::vector<Case> cases = {{"dense", PatternedData(512 * 1024)}};
  WriteFile(SourcePath("dense"), cases[0].Data);
  if (std::optional<std::string> sparse =
          WriteSparseFile(SourcePath("sparse"), kSparseLayouts[0])) {
    cases.push_back({"sparse", std::move(*sparse)});  // its second piece lies beyond the limit
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const int32_t result = RunWithFileSizeLimit(
        64 * 1024, [&] { return ZwilCopyFile(c.Name, source_.c_str(), target_.c_str()); });
    EXPECT_EQ(result, ZWIL_FAILED);
    EXPECT_FALSE(Exists(TargetPath(c.Name)));
    EXPECT_EQ(FirstDifference(SourcePath(c.Name), c.Data), -1);
  }
}

// A move between a directory on disk and one in memory (/dev/shm), which rename cannot do.
class CrossFileSystemMove : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat memory = {};
    struct stat disk = {};
    if (::stat("/dev/shm", &memory) != 0 || ::stat(disk_.Path().c_str(), &disk) != 0 ||
        memory.st_dev == disk.st_dev) {
      GTEST_SKIP() << "/dev/shm and /tmp are not two file systems here";
    }
    memory_.emplace("/dev/shm");
  }

  struct Direction {
    const char* Name;
    std::string Source;
    std::string Target;
  };
  std::vector<Direction> Directions() const {
    return {{"disk to memory", disk_.Path(), memory_->Path()},
            {"memory to disk", memory_->Path(), disk_.Path()}};
  }

  ScratchDirectory disk_;
  std::optional<ScratchDirectory> memory_;
};

TEST_F(CrossFileSystemMove, CopiesWithPermissionBitsAndTimesThenRemovesTheSource) {
  const std::string data = PatternedData(300 * 1024 + 3);
  const timespec modified = {1300000000, 555000111};
  for (const Direction& direction : Directions()) {
    SCOPED_TRACE(direction.Name);
    const std::string from = direction.Source + "/moving";
    const std::string to = direction.Target + "/moving";
    WriteFile(from, data, 0751);
    SetTimes(from, modified, modified);

    ASSERT_EQ(ZwilMoveFile("moving", direction.Source.c_str(), direction.Target.c_str()), ZWIL_OK);

    EXPECT_FALSE(Exists(from));
    EXPECT_EQ(ReadFile(to), data);
    const struct stat moved = StatusOf(to);
    EXPECT_EQ(moved.st_mode & 07777, 0751u);
    ExpectSameTime(moved.st_mtim, modified);
    ASSERT_EQ(::unlink(to.c_str()), 0);
  }
}

TEST_F(CrossFileSystemMove, KeepsTheHolesOfASparseFile) {
  for (const Direction& direction : Directions()) {
    for (const SparseLayout& layout : kSparseLayouts) {
      SCOPED_TRACE(std::string(direction.Name) + ", " + layout.Name);
      const std::optional<std::string> contents =
          WriteSparseFile(direction.Source + "/image", layout);
      if (!contents) GTEST_SKIP() << "a file system here does not keep holes";
      ASSERT_EQ(ZwilMoveFile("image", direction.Source.c_str(), direction.Target.c_str()), ZWIL_OK);
      EXPECT_FALSE(Exists(direction.Source + "/image"));
      ExpectSparseFile(direction.Target + "/image", *contents);
      ASSERT_EQ(::unlink((direction.Target + "/image").c_str()), 0);
    }
  }
}

TEST_F(CrossFileSystemMove, NeverReplacesAnExistingFile) {
  for (const Direction& direction : Directions()) {
    SCOPED_TRACE(direction.Name);
    WriteFile(direction.Source + "/a", "new");
    WriteFile(direction.Target + "/a", "old");
    EXPECT_EQ(ZwilMoveFile("a", direction.Source.c_str(), direction.Target.c_str()), ZWIL_FAILED);
    EXPECT_EQ(ReadFile(direction.Source + "/a"), "new");
    EXPECT_EQ(ReadFile(direction.Target + "/a"), "old");
    ASSERT_EQ(::unlink((direction.Source + "/a").c_str()), 0);
    ASSERT_EQ(::unlink((direction.Target + "/a").c_str()), 0);
  }
}

TEST_F(CrossFileSystemMove, FailingPartWayKeepsTheSourceAndLeavesNoCopy) {
  const std::string data = PatternedData(512 * 1024);
  for (const Direction& direction : Directions()) {
    SCOPED_TRACE(direction.Name);
    WriteFile(direction.Source + "/big", data);
    const int32_t result = RunWithFileSizeLimit(64 * 1024, [&] {
      return ZwilMoveFile("big", direction.Source.c_str(), direction.Target.c_str());
    });
    EXPECT_EQ(result, ZWIL_FAILED);
    EXPECT_FALSE(Exists(direction.Target + "/big"));
    EXPECT_EQ(ReadFile(direction.Source + "/big"), data);
    ASSERT_EQ(::unlink((direction.Source + "/big").c_str()), 0);
  }
}

TEST(FileOperationsThreads, CopyMoveAndDeleteRunOnManyThreadsAtOnce) {
  ScratchDirectory scratch;
  const std::string source = scratch.MakeDirectory("source");
  const std::string copies = scratch.MakeDirectory("copies");
  const std::string moved = scratch.MakeDirectory("moved");
  constexpr int kThreads = 4;
  constexpr int kFilesEach = 25;
  for (int t = 0; t < kThreads; ++t) {
    for (int f = 0; f < kFilesEach; ++f) {
      const std::string name = std::to_string(t) + "-" + std::to_string(f);
      WriteFile(source + "/" + name, PatternedData(1000 + f));
    }
  }

  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int f = 0; f < kFilesEach; ++f) {
        const std::string name = std::to_string(t) + "-" + std::to_string(f);
        if (ZwilCopyFile(name.c_str(), source.c_str(), copies.c_str()) != ZWIL_OK ||
            ZwilMoveFile(name.c_str(), copies.c_str(), moved.c_str()) != ZWIL_OK ||
            ZwilDeleteFile(name.c_str(), source.c_str()) != ZWIL_OK) {
          ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], 0) << "thread " << t;
    for (int f = 0; f < kFilesEach; ++f) {
      const std::string name = std::to_string(t) + "-" + std::to_string(f);
      EXPECT_FALSE(Exists(source + "/" + name));
      EXPECT_FALSE(Exists(copies + "/" + name));
      EXPECT_EQ(ReadFile(moved + "/" + name), PatternedData(1000 + f));
    }
  }
}

}  // namespace
}  // namespace zwil::testing
