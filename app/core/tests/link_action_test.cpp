// Replacing the marked copies by the file their set keeps, with a fake linker that checks the
// files as the engine does: which file is kept, the questions, the identities after each link,
// the failures and their wording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <map>

#include "session_fixture.h"

namespace zwil::testing {
namespace {

bool operator==(const ZwilFileIdentity& a, const ZwilFileIdentity& b) {
  return a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size &&
         a.LastWriteTime == b.LastWriteTime && a.ChangeTime == b.ChangeTime;
}

// The files on a pretend disk, by "<directory>/<name>". A link refuses, as the engine does, when
// either file is not the one given; a hard link gives the copy's name the kept file and changes
// the kept file's status time (its link count), shared blocks change both files' status times.
class FakeLinker : public CopyLinker {
 public:
  LinkResult Link(LinkKind kind, const IdentifiedFile& kept, const IdentifiedFile& copy) override {
    const std::string kept_path = Path(kept.file), copy_path = Path(copy.file);
    calls.push_back(std::string(kind == LinkKind::HardLink ? "link " : "share ") + copy_path +
                    " > " + kept_path);
    if (refusals.count(copy_path) != 0) return {refusals.at(copy_path), 0};
    if (!(disk.at(kept_path) == kept.identity) || !(disk.at(copy_path) == copy.identity))
      return {ZWIL_E_CHANGED, 0};
    disk[kept_path].ChangeTime += 1;
    if (kind == LinkKind::HardLink) {
      disk[copy_path] = disk[kept_path];
    } else {
      disk[copy_path].ChangeTime += 1;
    }
    if (after_link) after_link();
    return {};
  }
  std::optional<ZwilFileIdentity> ReadIdentity(const FileRef& file) override {
    return disk.at(Path(file));
  }

  static std::string Path(const FileRef& file) { return file.directory + "/" + file.name; }

  std::map<std::string, ZwilFileIdentity> disk;
  std::map<std::string, std::int32_t> refusals;  // the result a copy's link gives
  std::vector<std::string> calls;
  std::function<void()> after_link;  // another hand at work right after a link
};

class LinkActionTest : public ::testing::Test {
 protected:
  // Set 1: /a, /b, /c /d of f; set 2: /a, /b of g. Each file its own inode.
  void SetUp() override {
    const std::vector<FileRow> rows = {{"/a", "f", 1, 4, 100}, {"/b", "f", 1, 4, 100},
                                       {"/c", "f", 1, 4, 100}, {"/d", "f", 1, 4, 100},
                                       {"/a", "g", 2, 2, 300}, {"/b", "g", 2, 2, 300}};
    ResultRecords records = MakeRecords(rows);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const ZwilFileIdentity identity{7, 1000 + i, records.Size(i), records.LastWriteTime(i),
                                      500 + i};
      records.SetIdentity(i, identity);
      linker_.disk[std::string(records.Directory(i)) + "/" + std::string(records.Name(i))] =
          identity;
    }
    session_.SetRecords(std::move(records));
    session_.ShowAllRecords();
  }

  void Mark(const std::vector<int>& rows) {
    for (int row : rows) ASSERT_TRUE(session_.ToggleRowMark(row)) << row;
  }

  LinkActionOutcome Run(LinkKind kind = LinkKind::HardLink, bool guarded = true) {
    LinkActionHooks hooks;
    hooks.linker = &linker_;
    hooks.confirm = [this](const FileRef& copy, const FileRef& kept) {
      questions_.push_back(FakeLinker::Path(copy) + " > " + FakeLinker::Path(kept));
      const std::int32_t answer = answers_.empty() ? kAnswerYes : answers_.front();
      if (answers_.size() > 1) answers_.pop_front();
      return answer;
    };
    if (guarded) {
      hooks.all_marked = [this](const std::vector<ListedSet>& sets) {
        for (const ListedSet& set : sets)
          asked_sets_.push_back(set.name + "#" + std::to_string(set.set_number));
        return guard_answer_;
      };
    }
    return session_.RunLinkAction(kind, hooks);
  }

  ZwilFileIdentity OnDisk(const char* path) { return linker_.disk.at(path); }

  ResultsSession session_;
  FakeLinker linker_;
  std::deque<std::int32_t> answers_;  // the last one answers every further question
  std::vector<std::string> questions_;
  LastCopyAnswer guard_answer_ = LastCopyAnswer::GoOn;
  std::vector<std::string> asked_sets_;
};

TEST_F(LinkActionTest, EachMarkedCopyBecomesTheFirstUnmarkedFileOfItsSet) {
  Mark({0, 2, 3, 5});
  const LinkActionOutcome outcome = Run();
  // Set 1 keeps /b/f, its first unmarked file, also for the marked file listed before it.
  EXPECT_EQ(questions_, std::vector<std::string>({"/a/f > /b/f", "/c/f > /b/f", "/d/f > /b/f",
                                                  "/b/g > /a/g"}));
  EXPECT_EQ(linker_.calls, std::vector<std::string>({"link /a/f > /b/f", "link /c/f > /b/f",
                                                     "link /d/f > /b/f", "link /b/g > /a/g"}));
  // Three links to one kept file: each sees the status time the one before it left.
  EXPECT_EQ(outcome.replaced, 4);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_TRUE(asked_sets_.empty());
  // Every file stays listed, unmarked, and each record is what its path names now.
  EXPECT_EQ(session_.ResultCount(), 6);
  EXPECT_EQ(session_.ShownRowCount(), 6);
  EXPECT_TRUE(MarkedRows(session_).empty());
  for (const char* path : {"/a/f", "/b/f", "/c/f", "/d/f"}) EXPECT_EQ(OnDisk(path).Inode, 1001u);
  for (std::size_t i = 0; i < 6; ++i) {
    const FileRef file = session_.RowFile(static_cast<int>(i));
    EXPECT_TRUE(session_.Records().Identity(i) == OnDisk(FakeLinker::Path(file).c_str())) << i;
  }
  // So that a second run finds them as they are: nothing changed since.
  Mark({1});
  EXPECT_EQ(Run().replaced, 1);
}

TEST_F(LinkActionTest, SetsWhoseFilesAreAllMarkedAreAskedAboutFirst) {
  const struct {
    const char* label;
    LastCopyAnswer answer;
    bool guarded;
    std::vector<std::string> links;
  } cases[] = {
      {"go on: the first file stays as it is", LastCopyAnswer::GoOn, true,
       {"link /b/g > /a/g", "link /c/f > /a/f"}},
      {"leave those sets alone", LastCopyAnswer::SkipSets, true, {"link /c/f > /a/f"}},
      {"cancel", LastCopyAnswer::Cancel, true, {}},
      {"without the question: as go on", LastCopyAnswer::Cancel, false,
       {"link /b/g > /a/g", "link /c/f > /a/f"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    linker_.calls.clear();
    asked_sets_.clear();
    guard_answer_ = c.answer;
    Mark({2, 4, 5});
    const LinkActionOutcome outcome = Run(LinkKind::HardLink, c.guarded);
    EXPECT_EQ(asked_sets_, c.guarded ? std::vector<std::string>({"g#2"})
                                     : std::vector<std::string>());
    EXPECT_EQ(outcome.cancelled, c.answer == LastCopyAnswer::Cancel && c.guarded);
    std::sort(linker_.calls.begin(), linker_.calls.end());
    EXPECT_EQ(linker_.calls, c.links);
    if (outcome.cancelled) {
      EXPECT_EQ(MarkedRows(session_), std::vector<int>({2, 4, 5}));
    }
  }
}

TEST_F(LinkActionTest, TheQuestionsAnswersAreThoseOfTheDelete) {
  Mark({1, 2, 3, 5});
  answers_ = {kAnswerNo, kAnswerYesToAll};
  EXPECT_EQ(Run().replaced, 3);
  EXPECT_EQ(questions_.size(), 2u);
  EXPECT_EQ(linker_.calls.size(), 3u);

  SetUp();
  questions_.clear();
  linker_.calls.clear();
  Mark({1, 2, 3});
  answers_ = {kAnswerYes, kAnswerCancel};
  EXPECT_EQ(Run().replaced, 1);
  EXPECT_EQ(questions_.size(), 2u);
  EXPECT_TRUE(MarkedRows(session_).empty());
}

TEST_F(LinkActionTest, AFileThatCannotBeReplacedIsNamedWithWhyAndStaysAsItWas) {
  // /c/f was written after the search; /d/f is refused by its file system.
  linker_.disk["/c/f"].LastWriteTime += 1;
  linker_.refusals["/d/f"] = ZWIL_E_UNSUPPORTED;
  Mark({1, 2, 3});
  const LinkActionOutcome outcome = Run(LinkKind::SharedBlocks);
  EXPECT_EQ(outcome.replaced, 1);
  ASSERT_EQ(outcome.failures.size(), 2u);
  EXPECT_EQ(outcome.failures[0].result.code, ZWIL_E_CHANGED);
  EXPECT_EQ(outcome.failures[1].result.code, ZWIL_E_UNSUPPORTED);
  EXPECT_TRUE(MarkedRows(session_).empty());
  EXPECT_EQ(session_.ShownRowCount(), 6);
  EXPECT_EQ(LinkFailuresText(LinkKind::SharedBlocks, outcome.failures),
            "次のファイルはブロックを共有できませんでした：\n"
            "　/c/f：検索の後で変更されています\n"
            "　/d/f：ファイルシステムがブロックを共有できません");
  // Shared blocks keep each file's own inode; the record follows its new status time.
  EXPECT_EQ(session_.Records().Identity(1).Inode, 1001u);
  EXPECT_TRUE(session_.Records().Identity(1) == OnDisk("/b/f"));
}

TEST_F(LinkActionTest, AKeptFileChangedByAnotherHandIsNotTakenAsItIsNow) {
  // The kept file is written right after the first link: the second link must find it changed,
  // not take over what the disk says now.
  Mark({1, 2});
  linker_.after_link = [this] {
    linker_.disk["/a/f"].LastWriteTime += 1;
    linker_.after_link = nullptr;
  };
  const LinkActionOutcome outcome = Run();
  EXPECT_EQ(outcome.replaced, 1);
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].file.directory, "/c");
  EXPECT_EQ(outcome.failures[0].result.code, ZWIL_E_CHANGED);
}

TEST(LinkFailuresText, NamesEveryReasonAndCountsTheFilesBeyondTen) {
  const struct {
    LinkKind kind;
    LinkResult result;
    const char* reason;
  } cases[] = {
      {LinkKind::HardLink, {ZWIL_E_CHANGED, 0}, "検索の後で変更されています"},
      {LinkKind::HardLink, {ZWIL_E_CROSS_DEVICE, 0}, "残すファイルと別のファイルシステムにあります"},
      {LinkKind::HardLink, {ZWIL_E_UNSUPPORTED, 0},
       "ファイルシステムがハードリンクを作れないか、残すファイルのリンク数が上限です"},
      {LinkKind::SharedBlocks, {ZWIL_E_DIFFERS, 0}, "内容が残すファイルと同じではなくなっています"},
      {LinkKind::HardLink, {ZWIL_E_SYSTEM, EACCES}, "システムのエラー：Permission denied"},
      {LinkKind::HardLink, {ZWIL_E_ARGUMENT, 0}, "処理できませんでした（-4）"},
  };
  for (const auto& c : cases) {
    const std::string text = LinkFailuresText(c.kind, {{{"x", "/d"}, c.result}});
    EXPECT_EQ(text.substr(text.find('\n') + 1), std::string("　/d/x：") + c.reason);
  }
  std::vector<LinkFailure> many(13, {{"x", "/d"}, {ZWIL_E_CHANGED, 0}});
  const std::string text = LinkFailuresText(LinkKind::HardLink, many);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "　ほか 3 件");
}

}  // namespace
}  // namespace zwil::testing
