// The actions on proved copies through the engine's C interface: delete, link and share, each
// refused whenever a file is no longer the one proved, whether it changed before the call or
// while the action was under way.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/proved_copy_actions.h"
#include "proved_identity.h"
#include "scratch_directory.h"
#include "support/deep_tree.h"
#include "zwilscan.h"

namespace zwil::testing {
namespace {

// One entry of a directory as a test sees it: which file, and what it holds or points to.
struct EntryState {
  ino_t Inode = 0;
  nlink_t Links = 0;
  std::string Contents;  // a link's target, a file's bytes
  friend bool operator==(const EntryState&, const EntryState&) = default;
};

// Every entry of the directory `path`, by name.
std::map<std::string, EntryState> Snapshot(const std::string& path) {
  std::map<std::string, EntryState> entries;
  DIR* directory = ::opendir(path.c_str());
  EXPECT_NE(directory, nullptr) << path;
  if (directory == nullptr) return entries;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = path + "/" + name;
    struct stat status = {};
    EXPECT_EQ(::lstat(full.c_str(), &status), 0) << full;
    EntryState state{status.st_ino, status.st_nlink, {}};
    if (S_ISLNK(status.st_mode)) {
      char target[PATH_MAX];
      const ssize_t length = ::readlink(full.c_str(), target, sizeof target);
      state.Contents.assign(target, length > 0 ? static_cast<std::size_t>(length) : 0);
    } else {
      state.Contents = ReadFile(full).value_or("(unreadable)");
    }
    entries.emplace(name, std::move(state));
  }
  ::closedir(directory);
  return entries;
}

ino_t InodeOf(const std::string& path) {
  struct stat status = {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_ino;
}

// Runs `call` in every action on this thread between its check and what it does, while alive.
class BeforeAction {
 public:
  explicit BeforeAction(std::function<void()> call) {
    platform::SetBeforeActionForTesting(std::move(call));
  }
  ~BeforeAction() { platform::SetBeforeActionForTesting({}); }
  BeforeAction(const BeforeAction&) = delete;
  BeforeAction& operator=(const BeforeAction&) = delete;
};

// Whether a link takes the copy's place by swapping the two names, while alive.
class LinkSwap {
 public:
  explicit LinkSwap(bool allowed) { platform::SetLinkSwapForTesting(allowed); }
  ~LinkSwap() { platform::SetLinkSwapForTesting(true); }
  LinkSwap(const LinkSwap&) = delete;
  LinkSwap& operator=(const LinkSwap&) = delete;
};

using ActionFunction = int32_t (*)(const char*, ZwilFileIdentity*, const char*,
                                   const ZwilFileIdentity*);

struct Action {
  const char* Name;
  ActionFunction Run;
  bool Swap = true;  // for a link: whether the two names may be swapped
};

const Action kDelete{"delete", zwil_delete_copy};
const Action kLink{"link", zwil_link_copy};
const Action kLinkByRename{"link by rename", zwil_link_copy, false};
const Action kShare{"share", zwil_share_blocks};

constexpr const char* kBytes = "the same bytes, twice\n";

class ProvedCopies : public ::testing::Test {
 protected:
  // Writes a kept file and its copy of identical bytes under `keptName` and `copyName` in
  // `directory` (the scratch directory if empty).
  void MakePair(const std::string& keptName = "kept", const std::string& copyName = "copy",
                std::string directory = {}) {
    if (directory.empty()) directory = scratch_.Path();
    kept_ = directory + "/" + keptName;
    copy_ = directory + "/" + copyName;
    WriteFile(kept_, kBytes);
    WriteFile(copy_, kBytes);
    keptIdentity_ = IdentityOf(kept_);
    copyIdentity_ = IdentityOf(copy_);
  }

  int32_t Run(const Action& action) {
    const LinkSwap swap(action.Swap);
    return action.Run(kept_.c_str(), &keptIdentity_, copy_.c_str(), &copyIdentity_);
  }

  ScratchDirectory scratch_;
  std::string kept_;
  std::string copy_;
  ZwilFileIdentity keptIdentity_{};
  ZwilFileIdentity copyIdentity_{};
};

TEST_F(ProvedCopies, DeleteAndLinkFreeTheCopyKeepingTheBytesUnderBothNames) {
  // Names may hold any byte but '/' and NUL: a newline and a terminal's escape among them.
  const std::pair<const char*, const char*> names[] = {
      {"kept", "copy"}, {"kept\nsecond line", "copy \x1b[31mred\x1b[0m\t\\"}};
  for (const auto& [keptName, copyName] : names) {
    for (const Action& action : {kDelete, kLink, kLinkByRename}) {
      SCOPED_TRACE(std::string(action.Name) + " " + copyName);
      MakePair(keptName, copyName);
      const ino_t keptInode = InodeOf(kept_);
      ASSERT_EQ(Run(action), ZWIL_OK);
      const auto entries = Snapshot(scratch_.Path());
      if (action.Run == zwil_delete_copy) {
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries.at(keptName), (EntryState{keptInode, 1, kBytes}));
      } else {
        // One file under two names, and no other name left in the directory.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries.at(keptName), (EntryState{keptInode, 2, kBytes}));
        EXPECT_EQ(entries.at(copyName), (EntryState{keptInode, 2, kBytes}));
        ::unlink(copy_.c_str());
      }
      ::unlink(kept_.c_str());
    }
  }
}

TEST_F(ProvedCopies, ASetsCopiesAreLinkedOneAfterAnotherToTheFileItKeeps) {
  for (const Action& action : {kLink, kLinkByRename}) {
    SCOPED_TRACE(action.Name);
    MakePair();
    const std::string second = scratch_.Path() + "/second copy";
    WriteFile(second, kBytes);
    ZwilFileIdentity secondIdentity = IdentityOf(second);
    const ZwilFileIdentity keptBefore = keptIdentity_;
    ASSERT_EQ(Run(action), ZWIL_OK);
    // The first link moved the kept file's change time; the identity given back says so.
    EXPECT_EQ(keptIdentity_.ChangeTime, IdentityOf(kept_).ChangeTime);
    EXPECT_EQ(keptIdentity_.Inode, keptBefore.Inode);
    const LinkSwap swap(action.Swap);
    ASSERT_EQ(zwil_link_copy(kept_.c_str(), &keptIdentity_, second.c_str(), &secondIdentity),
              ZWIL_OK);
    EXPECT_EQ(Snapshot(scratch_.Path()).at("second copy"),
              (EntryState{static_cast<ino_t>(keptBefore.Inode), 3, kBytes}));
    for (const std::string& path : {kept_, copy_, second}) ::unlink(path.c_str());
  }
}

TEST_F(ProvedCopies, WorkOnPathsLongerThanTheSystemTakesInOnePath) {
  const NestedDirectory deep(scratch_.Path(), Repeated(std::string(200, 'd'), 24));
  ASSERT_GT(deep.Path().size(), std::size_t{PATH_MAX});
  for (const Action& action : {kDelete, kLink}) {
    SCOPED_TRACE(action.Name);
    kept_ = deep.File("kept", kBytes);
    copy_ = deep.File("copy", kBytes);
    keptIdentity_ = IdentityOf(kept_);
    copyIdentity_ = IdentityOf(copy_);
    EXPECT_EQ(zwil_check_file(copy_.c_str(), &copyIdentity_), ZWIL_OK);
    ASSERT_EQ(Run(action), ZWIL_OK);
    const ZwilFileIdentity keptNow = IdentityOf(kept_);
    EXPECT_EQ(keptNow.Inode, keptIdentity_.Inode);
    if (action.Run == zwil_link_copy) {
      EXPECT_EQ(IdentityOf(copy_).Inode, keptIdentity_.Inode);
    } else {
      EXPECT_EQ(zwil_check_file(copy_.c_str(), &copyIdentity_), ZWIL_E_CHANGED);
    }
  }
  RemoveTree(scratch_.Path() + "/" + std::string(200, 'd'));
}

// Ways a file can stop being the one proved, each done to the file at `path`; `other` is a
// third file of the same bytes.
struct Change {
  const char* Name;
  void (*Make)(const std::string& path, const std::string& other);
};

const Change kChanges[] = {
    {"changed",
     [](const std::string& path, const std::string&) {
       WriteFile(path, std::string(kBytes) + "and one line more\n");
     }},
    {"replaced",  // the same bytes in a new file under the same name, as editors save
     [](const std::string& path, const std::string&) {
       WriteFile(path + ".new", kBytes);
       ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
     }},
    {"relinked",
     [](const std::string& path, const std::string& other) {
       ASSERT_EQ(::unlink(path.c_str()), 0);
       ASSERT_EQ(::link(other.c_str(), path.c_str()), 0);
     }},
    {"turned into a symbolic link",
     [](const std::string& path, const std::string& other) {
       ASSERT_EQ(::unlink(path.c_str()), 0);
       ASSERT_EQ(::symlink(other.c_str(), path.c_str()), 0);
     }},
    {"removed",
     [](const std::string& path, const std::string&) { ASSERT_EQ(::unlink(path.c_str()), 0); }},
};

TEST_F(ProvedCopies, NothingIsDoneOnceAFileIsNoLongerTheOneProved) {
  for (const Action& action : {kDelete, kLink, kLinkByRename, kShare}) {
    for (const Change& change : kChanges) {
      for (const bool keptChanges : {true, false}) {
        for (const bool underWay : {false, true}) {
          SCOPED_TRACE(std::string(action.Name) + ": the " + (keptChanges ? "kept" : "copy") +
                       " file " + change.Name + (underWay ? " while under way" : " before"));
          MakePair();
          const std::string other = scratch_.Path() + "/other";
          WriteFile(other, kBytes);
          const std::string& changed = keptChanges ? kept_ : copy_;
          std::map<std::string, EntryState> expected;
          const auto makeChange = [&] {
            change.Make(changed, other);
            expected = Snapshot(scratch_.Path());
          };
          if (underWay) {
            const BeforeAction seam(makeChange);
            EXPECT_EQ(Run(action), ZWIL_E_CHANGED);
          } else {
            makeChange();
            EXPECT_EQ(Run(action), ZWIL_E_CHANGED);
          }
          // Every name names what it named after the change, and no new name is left.
          EXPECT_EQ(Snapshot(scratch_.Path()), expected);
          for (const std::string& path : {kept_, copy_, other}) ::unlink(path.c_str());
        }
      }
    }
  }
}

TEST_F(ProvedCopies, TwoNamesOfOneFileAreLeftAlone) {
  MakePair();
  ASSERT_EQ(::unlink(copy_.c_str()), 0);
  ASSERT_EQ(::link(kept_.c_str(), copy_.c_str()), 0);
  keptIdentity_ = copyIdentity_ = IdentityOf(kept_);
  const auto before = Snapshot(scratch_.Path());
  for (const Action& action : {kDelete, kLink, kLinkByRename, kShare}) {
    SCOPED_TRACE(action.Name);
    EXPECT_EQ(Run(action), ZWIL_SAME_FILE);
    // One path given twice is one file too.
    EXPECT_EQ(action.Run(kept_.c_str(), &keptIdentity_, kept_.c_str(), &keptIdentity_),
              ZWIL_SAME_FILE);
    EXPECT_EQ(Snapshot(scratch_.Path()), before);
  }
}

TEST_F(ProvedCopies, LinksAndSharesAreNotMadeAcrossFileSystems) {
  struct stat scratch = {};
  struct stat shm = {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(scratch_.Path().c_str(), &scratch) != 0 ||
      shm.st_dev == scratch.st_dev) {
    GTEST_SKIP() << "/dev/shm is missing or on the file system of " << scratch_.Path();
  }
  const ScratchDirectory elsewhere("/dev/shm");
  MakePair();
  copy_ = elsewhere.Path() + "/copy";
  WriteFile(copy_, kBytes);
  copyIdentity_ = IdentityOf(copy_);
  const auto here = Snapshot(scratch_.Path());
  const auto there = Snapshot(elsewhere.Path());
  for (const Action& action : {kLink, kLinkByRename, kShare}) {
    SCOPED_TRACE(action.Name);
    EXPECT_EQ(Run(action), ZWIL_E_CROSS_DEVICE);
    EXPECT_EQ(Snapshot(scratch_.Path()), here);
    EXPECT_EQ(Snapshot(elsewhere.Path()), there);
  }
}

TEST_F(ProvedCopies, SharingIsRefusedWhereTheFileSystemCannotShareBlocks) {
  constexpr long kExt4 = 0xEF53;
  constexpr long kTmpfs = 0x01021994;
  for (const char* parent : {"/tmp", "/dev/shm"}) {
    SCOPED_TRACE(parent);
    struct statfs fileSystem = {};
    if (::statfs(parent, &fileSystem) != 0 ||
        (fileSystem.f_type != kExt4 && fileSystem.f_type != kTmpfs)) {
      continue;  // not a file system known to have no shared blocks
    }
    const ScratchDirectory directory(parent);
    MakePair("kept", "copy", directory.Path());
    const auto before = Snapshot(directory.Path());
    EXPECT_EQ(Run(kShare), ZWIL_E_UNSUPPORTED);
    EXPECT_EQ(Snapshot(directory.Path()), before);
    EXPECT_EQ(zwil_check_file(copy_.c_str(), &copyIdentity_), ZWIL_OK);
  }
}

TEST_F(ProvedCopies, CheckTellsWhetherAPathStillNamesTheFile) {
  MakePair();
  EXPECT_EQ(zwil_check_file(copy_.c_str(), &copyIdentity_), ZWIL_OK);
  EXPECT_EQ(zwil_check_file(kept_.c_str(), &copyIdentity_), ZWIL_E_CHANGED);
  EXPECT_EQ(zwil_check_file((copy_ + "/").c_str(), &copyIdentity_), ZWIL_E_CHANGED);
  EXPECT_EQ(zwil_check_file("", &copyIdentity_), ZWIL_E_CHANGED);
  const ZwilFileIdentity unread{};  // a record that read no identity names no file
  EXPECT_EQ(zwil_check_file(copy_.c_str(), &unread), ZWIL_E_CHANGED);
  // A name longer than the system takes cannot be looked at: the system's reason is kept.
  errno = 0;
  EXPECT_EQ(
      zwil_check_file((scratch_.Path() + "/" + std::string(300, 'n')).c_str(), &copyIdentity_),
      ZWIL_E_SYSTEM);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(zwil_check_file(nullptr, &copyIdentity_), ZWIL_E_ARGUMENT);
  EXPECT_EQ(zwil_check_file(copy_.c_str(), nullptr), ZWIL_E_ARGUMENT);
}

TEST_F(ProvedCopies, NullArgumentsAreRefused) {
  MakePair();
  const auto before = Snapshot(scratch_.Path());
  const char* kept = kept_.c_str();
  const char* copy = copy_.c_str();
  for (const Action& action : {kDelete, kLink, kShare}) {
    SCOPED_TRACE(action.Name);
    EXPECT_EQ(action.Run(nullptr, &keptIdentity_, copy, &copyIdentity_), ZWIL_E_ARGUMENT);
    EXPECT_EQ(action.Run(kept, nullptr, copy, &copyIdentity_), ZWIL_E_ARGUMENT);
    EXPECT_EQ(action.Run(kept, &keptIdentity_, nullptr, &copyIdentity_), ZWIL_E_ARGUMENT);
    EXPECT_EQ(action.Run(kept, &keptIdentity_, copy, nullptr), ZWIL_E_ARGUMENT);
  }
  EXPECT_EQ(Snapshot(scratch_.Path()), before);
}

}  // namespace
}  // namespace zwil::testing
