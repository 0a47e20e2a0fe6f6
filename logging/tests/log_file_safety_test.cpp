// What the log does with files it did not make: a symbolic link planted in the log's place is
// never written through, and a line that does not fit in the file leaves no part of it behind.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "log_test_fixture.h"
#include "scrivo.h"

namespace scrivo::testing {
namespace {

namespace fs = std::filesystem;

// A place outside the log's directory that a planted link points to: an existing file, or a
// name that nothing may create.
struct LinkTarget {
  LinkTarget(const fs::path& outside, bool exists) : Path(outside / "target"), Exists(exists) {
    fs::create_directories(outside);
    if (Exists) std::ofstream(Path) << kContents;
  }

  static constexpr std::string_view kContents = "not the log\n";
  fs::path Path;
  bool Exists;
};

class LogFileSafetyTest : public LogTest {
 protected:
  // `target` is as it was: the file unchanged, or still nothing there.
  static void ExpectUntouched(const LinkTarget& target) {
    if (target.Exists) {
      EXPECT_EQ(ReadFile(target.Path), LinkTarget::kContents);
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(target.Path))) << target.Path << " was created";
    }
  }
};

TEST_F(LogFileSafetyTest, LinkPlantedBeforeOpeningIsNeverWrittenThrough) {
  // Two lines with a bound of 10 bytes: the second rotates the first into T.log.1.
  SetEnvironment("SCRIVO_MAX_BYTES", "10");
  struct Case {
    const char* Planted;  // the name in the log's directory that is a link
    bool TargetExists;
    bool Written;  // whether the lines still go into the log
  };
  const Case cases[] = {
      {"T.log", true, false},
      {"T.log", false, false},
      {"T.log.lock", true, true},  // the lines go in, only without the lock
      {"T.log.lock", false, true},
      {"T.log.1", true, true},  // rotation replaces the link, never writes through it
      {"T.log.1", false, true},
      {"T.log.3", false, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Planted) + (c.TargetExists ? " to a file" : " dangling"));
    const fs::path caseRoot = Root() / ("case" + std::to_string(index++));
    const LinkTarget target(caseRoot / "outside", c.TargetExists);
    const fs::path logDirectory = caseRoot / "log";
    fs::create_directories(logDirectory);
    fs::create_symlink(target.Path, logDirectory / c.Planted);
    // The directory itself may well be reached through a link.
    fs::create_directory_symlink(logDirectory, caseRoot / "log-link");

    const uint32_t handle = OpenSimpleLog(caseRoot / "log-link");
    const int32_t expected = c.Written ? SCRIVO_OK : SCRIVO_FAILED;
    EXPECT_EQ(LOGOutput(handle, 0, "first"), expected);
    EXPECT_EQ(LOGOutput(handle, 0, "second"), expected);

    ExpectUntouched(target);
    if (c.Written) {
      EXPECT_EQ(ReadFile(logDirectory / "T.log"), "second\n");
      EXPECT_EQ(ReadFile(logDirectory / "T.log.1"), "first\n");
    } else {
      EXPECT_TRUE(fs::is_symlink(logDirectory / "T.log"));
    }
  }
}

TEST_F(LogFileSafetyTest, LinkThatReplacesTheLogIsNotWrittenThrough) {
  enum class Replacement { kLinkToFile, kDanglingLink, kLinkToTheMovedLog };
  int index = 0;
  for (const Replacement replacement :
       {Replacement::kLinkToFile, Replacement::kDanglingLink, Replacement::kLinkToTheMovedLog}) {
    SCOPED_TRACE(index);
    const fs::path caseRoot = Root() / ("case" + std::to_string(index++));
    const LinkTarget target(caseRoot / "outside", replacement == Replacement::kLinkToFile);
    const fs::path log = caseRoot / "T.log";
    const uint32_t handle = OpenSimpleLog(caseRoot);
    ASSERT_EQ(LOGOutput(handle, 0, "first"), SCRIVO_OK);

    if (replacement == Replacement::kLinkToTheMovedLog) {
      // The log itself, moved out of the directory, is not the log any more.
      fs::rename(log, target.Path);
    } else {
      fs::remove(log);
    }
    fs::create_symlink(target.Path, log);
    EXPECT_EQ(LOGOutput(handle, 0, "second"), SCRIVO_FAILED);
    if (replacement == Replacement::kLinkToTheMovedLog) {
      EXPECT_EQ(ReadFile(target.Path), "first\n");
    } else {
      ExpectUntouched(target);
    }

    // Once the link is gone the log starts afresh.
    fs::remove(log);
    EXPECT_EQ(LOGOutput(handle, 0, "third"), SCRIVO_OK);
    EXPECT_EQ(ReadFile(log), "third\n");
  }
}

TEST_F(LogFileSafetyTest, LineThatDoesNotFitLeavesNothingOfItselfBehind) {
  // A full disk, as the writer sees it: the file size limit lets a write put in only part of a
  // line, and the next write fails. Once there is room again, the next line must start a line
  // of its own.
  const std::string first = "the first line";
  const std::string tooLong(1054, 'x');
  for (const int32_t flush : {0, 1}) {
    SCOPED_TRACE(flush);
    const fs::path directory = Root() / ("flush" + std::to_string(flush));
    const bool childDone = RunInChildProcess([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit;
      if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
      const struct rlimit original = limit;
      const uint32_t handle = OpenSimpleLog(directory, flush);
      if (LOGOutput(handle, 0, first.c_str()) != SCRIVO_OK) return false;
      limit.rlim_cur = first.size() + 1 + 100;  // room for 100 bytes of the next line
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
      const int32_t tornResult = LOGOutput(handle, 0, tooLong.c_str());
      if (::setrlimit(RLIMIT_FSIZE, &original) != 0) return false;
      return tornResult == SCRIVO_FAILED &&
             LOGOutput(handle, 0, "after room was made") == SCRIVO_OK;
    });
    EXPECT_TRUE(childDone) << "the line that did not fit was reported, the next one written";
    EXPECT_EQ(ReadFile(directory / "T.log"), first + "\nafter room was made\n");
  }
}

}  // namespace
}  // namespace scrivo::testing
