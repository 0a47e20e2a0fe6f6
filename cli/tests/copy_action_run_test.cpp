/*
 * Drives CopyActionRun against sets made up in memory and against recorded fakes, so that no file
 * is deleted, linked or moved. Each test builds Options and a Group, hands the run the functions
 * from RecordedCalls::Calls(), lets ActOnSet work through the set, and then compares the report
 * text, the calls made and the totals. Those functions keep a pointer to their RecordedCalls, so
 * that object has to outlive the run and must not be moved meanwhile. The order of calls matters
 * throughout, since answers are handed out one per call.
 */
#include "copy_action_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

namespace zwil::cli {
namespace {

// Device and both times are the same for every entry, so the inode alone tells files apart: two
// entries with equal inodes are two names of one file. The default size of 2000 is where the "2000
// bytes (1.95 KB)" of the expected summaries comes from.
SetFile Copy(std::uint32_t set, const char* directory, const char* name, std::uint64_t inode,
             std::int64_t size = 2000, std::uint32_t links = 1) {
  return SetFile{.set = set,
                 .name = name,
                 .directory = directory,
                 .size = size,
                 .lastWriteTime = 1,
                 .linkCount = links,
                 .device = 7,
                 .inode = inode,
                 .changeTime = 1};
}

// Whatever is not set here keeps its default, among it the output form and the keep rule. Tests
// that need another one change the returned object before they build the run.
Options ActionOptions(CopyAction action, bool dryRun = false) {
  Options options;
  options.match = Match::Bytes;
  options.action = action;
  options.dryRun = dryRun;
  return options;
}

// Calls that record what was asked and answer with the codes given, one per call in turn.
struct RecordedCalls {
  std::vector<std::string> calls;
  // Used up from the front. Once empty, each further call is answered with ZWIL_OK, so a test
  // lists codes only up to the last one that matters.
  std::vector<std::int32_t> answers;
  // Put into errno only together with a ZWIL_E_SYSTEM answer, as the other codes carry their own
  // meaning.
  int errorToSet = 0;
  // When not null, the flag is raised within every call, so the stop comes after the run has begun
  // with a file and before it gets the result.
  std::atomic<bool>* stopDuringCall = nullptr;

  // Logs the call before the answer is chosen, so refused calls appear in the list as well.
  std::int32_t Answer(const std::string& call) {
    calls.push_back(call);
    if (stopDuringCall != nullptr) stopDuringCall->store(true);
    const std::int32_t answer = answers.empty() ? ZWIL_OK : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    // Set after the work on the vectors, so nothing else in this function can change errno before
    // the caller reads it.
    if (answer == ZWIL_E_SYSTEM) errno = errorToSet;
    return answer;
  }
  CopyActionCalls Calls() {
    // Deleting, linking and sharing take the same parameters, so one maker serves all three. The
    // kept file is the first argument, but the log names the copy first: "delete /c/f keeping
    // /k/f". The pointer `what` is stored as it is, which holds because only string literals are
    // passed.
    const auto pair = [this](const char* what) {
      return [this, what](const char* kept, ZwilFileIdentity*, const char* copy,
                          const ZwilFileIdentity*) {
        return Answer(std::string(what) + " " + copy + " keeping " + kept);
      };
    };
    return {.check = [this](const char* path,
                            const ZwilFileIdentity*) { return Answer(std::string("check ") + path); },
            .deleteCopy = pair("delete"),
            .linkCopy = pair("link"),
            .shareBlocks = pair("share"),
            .trash = [this](const char* name, const char* directory) {
              // This function answers with a bool, so any code but ZWIL_OK becomes false and the
              // run never learns which one it was.
              return Answer(std::string("trash ") + directory + "/" + name) == ZWIL_OK;
            }};
  }
};

TEST(CopyActionRun, DryRunListsTheCopiesInTheChosenFormAndCallsNothing) {
  const Group set = {Copy(1, "/k", "f", 1), Copy(1, "/c", "line\nbreak", 2),
                     Copy(1, "/k2", "f", 1)};  // a second name of the kept file
  // The explicit length keeps the closing NUL in the string: 3 bytes for "/c/", 4 for "line", the
  // line break, 5 for "break" and the NUL make 14.
  const struct {
    OutputForm form;
    std::string listing;
  } cases[] = {
      {OutputForm::Plain, "/c/line\\nbreak\n"},
      {OutputForm::Null, std::string("/c/line\nbreak\0", 14)},
  };
  for (const auto& c : cases) {
    Options options = ActionOptions(CopyAction::Delete, true);
    options.output = c.form;
    RecordedCalls recorded;
    std::ostringstream out;
    std::ostringstream err;
    std::atomic<bool> stop{false};
    CopyActionRun run(options, out, err, stop, recorded.Calls());
    run.Begin();
    EXPECT_TRUE(run.ActOnSet(set));
    run.Flush();
    EXPECT_EQ(out.str(), c.listing);
    EXPECT_TRUE(recorded.calls.empty());
    // Only one file is counted although two entries besides the kept one are in the set: /k2/f has
    // inode 1 like /k/f, so removing that name would free nothing.
    EXPECT_EQ(run.Summary(),
              "dry run: 1 file would be deleted; 2000 bytes (1.95 KB) would be freed; nothing "
              "was changed; 1 name of a kept file (hard links) left as they are");
  }
}

TEST(CopyActionRun, ReportsEachFileDoneOrRefusedWithTheReason) {
  const struct {
    CopyAction action;
    std::int32_t code;
    int error;
    // What stands after the path and a tab in the report line. A refusal has a second tab and then
    // the reason.
    std::string result;
  } cases[] = {
      {CopyAction::Delete, ZWIL_OK, 0, "deleted"},
      {CopyAction::Link, ZWIL_OK, 0, "linked"},
      {CopyAction::Reflink, ZWIL_OK, 0, "reflinked"},
      {CopyAction::Delete, ZWIL_E_CHANGED, 0, "not deleted\tchanged since the search"},
      {CopyAction::Link, ZWIL_E_CROSS_DEVICE, 0,
       "not linked\tnot on one file system with the kept file"},
      {CopyAction::Link, ZWIL_E_UNSUPPORTED, 0, "not linked\tthe file system cannot make the link"},
      {CopyAction::Reflink, ZWIL_E_UNSUPPORTED, 0,
       "not reflinked\tthe file system cannot share blocks"},
      {CopyAction::Reflink, ZWIL_E_DIFFERS, 0, "not reflinked\tthe bytes differ now"},
      {CopyAction::Delete, ZWIL_SAME_FILE, 0, "not deleted\talready one file with the kept file"},
      {CopyAction::Delete, ZWIL_E_SYSTEM, EACCES, "not deleted\tPermission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    RecordedCalls recorded;
    recorded.answers = {c.code};
    recorded.errorToSet = c.error;
    std::ostringstream out;
    std::ostringstream err;
    std::atomic<bool> stop{false};
    const Options options = ActionOptions(c.action);
    CopyActionRun run(options, out, err, stop, recorded.Calls());
    EXPECT_TRUE(run.ActOnSet({Copy(1, "/k", "f", 1), Copy(1, "/c", "tab\tname", 2)}));
    // The tab within the name is written as a backslash and a t, so raw tabs on the line only
    // separate fields.
    EXPECT_EQ(out.str(), "/c/tab\\tname\t" + c.result + "\n");
    ASSERT_EQ(recorded.calls.size(), 1u);
    // The verb differs by action and is cut off at the first blank. The rest shows that the call
    // got the name with its raw tab, not the escaped form of the report.
    EXPECT_EQ(recorded.calls[0].substr(recorded.calls[0].find(' ')), " /c/tab\tname keeping /k/f");
    // Each case has a single copy, so exactly one of the two counters is 1. ZWIL_SAME_FILE counts
    // as refused too, though it is not an error of the file system.
    EXPECT_EQ(run.Totals().done, c.code == ZWIL_OK ? 1u : 0u);
    EXPECT_EQ(run.Totals().refused, c.code == ZWIL_OK ? 0u : 1u);
  }
}

TEST(CopyActionRun, JsonReportNamesTheKeptFileAndTheReason) {
  RecordedCalls recorded;
  recorded.answers = {ZWIL_OK, ZWIL_E_CHANGED};
  std::ostringstream out;
  std::ostringstream err;
  std::atomic<bool> stop{false};
  Options options = ActionOptions(CopyAction::Link);
  options.output = OutputForm::Json;
  CopyActionRun run(options, out, err, stop, recorded.Calls());
  EXPECT_TRUE(run.ActOnSet({Copy(3, "/k", "f", 1), Copy(3, "/c", "f", 2), Copy(3, "/d", "f", 3)}));
  EXPECT_EQ(out.str(),
            "{\"set\":3,\"path\":\"/c/f\",\"kept\":\"/k/f\",\"result\":\"linked\"}\n"
            "{\"set\":3,\"path\":\"/d/f\",\"kept\":\"/k/f\",\"result\":\"not linked\","
            "\"reason\":\"changed since the search\"}\n");
  // The bytes of /d/f are not counted because its link was refused: 2000, not 4000.
  EXPECT_EQ(run.Summary(), "1 file linked, 1 not linked; 2000 bytes (1.95 KB) freed");
}

TEST(CopyActionRun, TrashChecksBothFilesFirstAndMovesOnlyAnotherFile) {
  const Group set = {Copy(1, "/k", "f", 1), Copy(1, "/c", "f", 2)};
  const struct {
    std::vector<std::int32_t> answers;
    // As long as the list of answers in each case: the first answer other than ZWIL_OK ends the
    // sequence. When the kept file fails its check, the copy is not even looked at.
    std::vector<std::string> calls;
    std::string result;
  } cases[] = {
      {{ZWIL_OK, ZWIL_OK, ZWIL_OK},
       {"check /k/f", "check /c/f", "trash /c/f"},
       "moved to the trash"},
      {{ZWIL_E_CHANGED}, {"check /k/f"}, "not moved to the trash\tchanged since the search"},
      {{ZWIL_OK, ZWIL_E_CHANGED},
       {"check /k/f", "check /c/f"},
       "not moved to the trash\tchanged since the search"},
      {{ZWIL_OK, ZWIL_OK, ZWIL_FAILED},
       {"check /k/f", "check /c/f", "trash /c/f"},
       "not moved to the trash\tthe trash did not take it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    RecordedCalls recorded;
    recorded.answers = c.answers;
    std::ostringstream out;
    std::ostringstream err;
    std::atomic<bool> stop{false};
    const Options options = ActionOptions(CopyAction::Trash);
    CopyActionRun run(options, out, err, stop, recorded.Calls());
    run.ActOnSet(set);
    EXPECT_EQ(recorded.calls, c.calls);
    EXPECT_EQ(out.str(), "/c/f\t" + c.result + "\n");
  }
}

TEST(CopyActionRun, StopsBeforeTheNextFileOnceAStopCameOrTheReportFailed) {
  const Group first = {Copy(1, "/k", "f", 1), Copy(1, "/c", "f", 2), Copy(1, "/d", "f", 3)};
  const Group second = {Copy(2, "/k", "g", 4), Copy(2, "/c", "g", 5)};
  {
    // A Ctrl-C while the first file is deleted: that one finishes, no other starts.
    RecordedCalls recorded;
    std::atomic<bool> stop{false};
    recorded.stopDuringCall = &stop;
    std::ostringstream out;
    std::ostringstream err;
    const Options options = ActionOptions(CopyAction::Delete);
    CopyActionRun run(options, out, err, stop, recorded.Calls());
    EXPECT_FALSE(run.ActOnSet(first));
    // A stopped run stays stopped. Had it begun the second set, another delete would follow in the
    // calls compared below.
    EXPECT_FALSE(run.ActOnSet(second));
    EXPECT_EQ(recorded.calls, std::vector<std::string>{"delete /c/f keeping /k/f"});
    EXPECT_EQ(out.str(), "/c/f\tdeleted\n");
    EXPECT_TRUE(run.Totals().stopped);
    EXPECT_EQ(run.Totals().done, 1u);
  }
  {
    // Standard output that takes nothing: the file acted on is the last.
    RecordedCalls recorded;
    std::atomic<bool> stop{false};
    // This buffer has no room of its own, so the first character written goes to overflow, whose
    // end-of-file answer puts the stream into a failed state.
    struct : std::streambuf {
      int_type overflow(int_type) override { return traits_type::eof(); }
    } refusing;
    std::ostream out(&refusing);
    std::ostringstream err;
    const Options options = ActionOptions(CopyAction::Delete);
    CopyActionRun run(options, out, err, stop, recorded.Calls());
    EXPECT_FALSE(run.ActOnSet(first));
    EXPECT_FALSE(run.ActOnSet(second));
    // The stop flag is never raised here, so it is the failed report alone that keeps /d/f and the
    // second set untouched.
    EXPECT_EQ(recorded.calls.size(), 1u);
    EXPECT_TRUE(run.Totals().outputFailed);
  }
}

TEST(CopyActionRun, AFileOfManyNamesIsFreedWithItsLastNameAndSharedBlocksOnce) {
  // /c/f and /d/f are two names of one file; /e/f a file of its own.
  const Group set = {Copy(1, "/k", "f", 1), Copy(1, "/c", "f", 2, 4096, 2),
                     Copy(1, "/d", "f", 2, 4096, 2), Copy(1, "/e", "f", 3, 4096)};
  for (const CopyAction action : {CopyAction::Delete, CopyAction::Reflink}) {
    RecordedCalls recorded;
    std::ostringstream out;
    std::ostringstream err;
    std::atomic<bool> stop{false};
    const Options options = ActionOptions(action);
    CopyActionRun run(options, out, err, stop, recorded.Calls());
    run.ActOnSet(set);
    // Inode 2 counts once for its two names and /e/f once: 4096 + 4096 = 8192, not 12288.
    EXPECT_EQ(run.Totals().bytesFreed, 8192u) << ActionOption(action);
  }
  // Only one of the two names deleted: its bytes stay with the other.
  RecordedCalls recorded;
  // Answers in list order: /c/f is deleted, /d/f refused, /e/f deleted. Inode 2 still has a name,
  // so only the 4096 bytes of /e/f are freed.
  recorded.answers = {ZWIL_OK, ZWIL_E_CHANGED, ZWIL_OK};
  std::ostringstream out;
  std::ostringstream err;
  std::atomic<bool> stop{false};
  const Options options = ActionOptions(CopyAction::Delete);
  CopyActionRun run(options, out, err, stop, recorded.Calls());
  run.ActOnSet(set);
  EXPECT_EQ(run.Totals().bytesFreed, 4096u);
}

TEST(CopyActionRun, ASetWithNoFileUnderTheDirectoryIsLeftAloneAndSaidSo) {
  RecordedCalls recorded;
  std::ostringstream out;
  std::ostringstream err;
  std::atomic<bool> stop{false};
  Options options = ActionOptions(CopyAction::Delete);
  options.keep = {.kind = KeepRule::Kind::Under, .directory = "/keep"};
  CopyActionRun run(options, out, err, stop, recorded.Calls());
  // Leaving a set alone is no reason to end the run, so the result is true and the next set is
  // handled. The message names the first file of the set, with its line break escaped.
  EXPECT_TRUE(run.ActOnSet({Copy(4, "/a", "new\nline", 1), Copy(4, "/b", "f", 2)}));
  EXPECT_TRUE(run.ActOnSet({Copy(5, "/a", "g", 3), Copy(5, "/keep/x", "g", 4)}));
  EXPECT_EQ(err.str(),
            "zwil-cli: set 4 left alone: none of its files is under /keep (/a/new\\nline)\n");
  // In set 5 the file under /keep is listed second and still kept, so the file listed first is the
  // one deleted.
  EXPECT_EQ(recorded.calls, std::vector<std::string>{"delete /a/g keeping /keep/x/g"});
  EXPECT_EQ(run.Summary(), "1 file deleted, 0 not deleted; 2000 bytes (1.95 KB) freed; 1 set "
                           "left alone");
}

}  // namespace
}  // namespace zwil::cli
