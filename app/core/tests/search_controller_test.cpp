// The search controller through a fake view, with the real engine over small temporary trees:
// what the view is told during a whole search and in which order, cancelling, the places a
// search could not look at, and saving the results.
#include "search_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/user_session.h"

namespace zwil::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Notes every call as a line; the polling loop's calls ("events", "progress") depend on the
// engine's pace and are kept apart from the others by Steps().
class FakeView : public SearchView {
 public:
  struct Progress {
    std::string file;
    std::uint32_t files;
    std::uint32_t duplicates;
  };

  void ShowStatus(std::string_view text) override { Note("status " + std::string(text)); }
  void ShowProgress(std::string_view file, std::uint32_t files, std::uint32_t duplicates) override {
    progress.push_back({std::string(file), files, duplicates});
    Note("progress");
  }
  void ShowDuplicatesFound(std::uint32_t duplicates) override {
    Note("duplicates " + std::to_string(duplicates));
  }
  void ShowResultTotals(std::uint32_t files, std::int32_t listed) override {
    Note("totals " + std::to_string(files) + " " + std::to_string(listed));
  }
  std::int32_t ShowMessage(std::string_view text, MessageKind kind,
                           MessageButtonSet buttons) override {
    Note("message " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(buttons) + " " +
         std::string(text));
    if (message_answers.empty()) return MessageButtonResult(MessageButton::Ok);
    const MessageButton answer = message_answers.front();
    message_answers.pop_front();
    return MessageButtonResult(answer);
  }
  std::optional<std::string> ChooseDirectory(std::string_view title,
                                             std::string_view initial_directory) override {
    Note("directory " + std::string(title) + " | " + std::string(initial_directory));
    return directory_answer;
  }
  std::optional<std::string> ChooseSaveFile(std::string_view title,
                                            std::string_view initial_directory,
                                            std::string_view filter) override {
    Note("save " + std::string(title) + " | " + std::string(initial_directory) + " | " +
         std::string(filter));
    std::optional<std::string> answer;
    if (!save_answers.empty()) {
      answer = save_answers.front();
      save_answers.pop_front();
    }
    return answer;
  }
  void PushCursor(CursorId cursor) override {
    ++cursors;
    Note("cursor+ " + std::to_string(cursor));
  }
  void PopCursor() override {
    --cursors;
    Note("cursor-");
  }
  void ProcessPendingEvents(std::chrono::milliseconds wait) override {
    EXPECT_EQ(wait, SearchController::kPollInterval);
    Note("events");
    if (on_events) on_events();
  }
  void SetupResultGrid() override { Note("grid set up"); }
  void ClearResultTree() override { Note("tree cleared"); }
  void BeginResultsChange() override { Note("results changing"); }
  void EndResultsChange() override { Note("results changed"); }
  void ShowSearchResults() override {
    Note("results shown " + std::to_string(controller->Session().ResultCount()));
  }
  void UpdateSearchButtons() override {
    Note(std::string("buttons running=") + (controller->SearchRunning() ? "1" : "0"));
  }
  void UpdateResultItems() override {
    Note("items problems=" + std::to_string(controller->SearchProblems().size()) +
         " export=" + (controller->CanExport() ? "1" : "0"));
  }

  // The calls but those of the polling loop.
  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    for (const std::string& call : calls) {
      if (call != "events" && call != "progress") steps.push_back(call);
    }
    return steps;
  }

  const SearchController* controller = nullptr;
  std::vector<std::string> calls;
  std::vector<Progress> progress;
  int cursors = 0;
  std::function<void()> on_events;  // run in each pass of the polling loop
  std::deque<std::optional<std::string>> save_answers;
  std::optional<std::string> directory_answer;
  std::deque<MessageButton> message_answers;  // then OK

 private:
  void Note(std::string call) { calls.push_back(std::move(call)); }
};

class SearchControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZwilCreateObj(), ZWIL_OK);
    std::string pattern = (fs::temp_directory_path() / "zwil-search-controller-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    view_.controller = &controller_;
  }
  void TearDown() override {
    ZwilDestroyObj();
    fs::remove_all(root_);
  }

  void File(const std::string& relative, const std::string& contents) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << contents;
  }
  // Six files: a.txt three times (two of them alike), c.dat twice with other sizes, d.txt.
  void MakeTree() {
    File("a.txt", "same");
    File("one/a.txt", "same");
    File("two/a.txt", "diff");
    File("c.dat", "1");
    File("two/c.dat", "22");
    File("d.txt", "d");
  }
  // Runs a search by name over the tree.
  void SearchTree() {
    MakeTree();
    controller_.Conditions().directories = {root_.string()};
    controller_.Execute();
    ASSERT_EQ(controller_.Session().ResultCount(), 5);
  }

  fs::path root_;
  FakeView view_;
  SearchController controller_{view_};
};

TEST_F(SearchControllerTest, AWholeSearchTellsTheViewEachStepInOrder) {
  struct Case {
    const char* what;
    SearchConditions conditions;
    bool missing_root;  // a second root that does not exist
    int listed;
    const char* finished;
  };
  const Case cases[] = {
      {"by name", {.criterion = ZWIL_MATCH_NAME}, false, 5, "検索を終了しました"},
      {"by name without dat",
       {.extensions = {"dat"}, .extension_mode = ZWIL_EXTENSIONS_EXCLUDE},
       false,
       3,
       "検索を終了しました"},
      {"by contents with a root that does not exist",
       {.criterion = ZWIL_MATCH_CONTENT},
       true,
       2,
       // Keeping one a.txt of the two alike frees 4 bytes.
       "検索を終了しました　検索できなかった場所：1件　1つずつ残すと空く容量：4 bytes"},
  };
  MakeTree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A window of its own: its labels have shown no count yet.
    FakeView view;
    SearchController controller(view);
    view.controller = &controller;
    controller.Conditions() = c.conditions;
    controller.Conditions().directories = {root_.string()};
    if (c.missing_root) controller.Conditions().directories.push_back((root_ / "gone").string());

    controller.Execute();

    const std::string listed = std::to_string(c.listed);
    const std::string problems = c.missing_root ? "1" : "0";
    EXPECT_THAT(view.Steps(), ElementsAreArray(std::vector<::testing::Matcher<std::string>>{
                                  "cursor+ -19",
                                  "status 検索を開始します.",
                                  "items problems=0 export=0",
                                  "grid set up",
                                  "tree cleared",
                                  "status 拡張子を指定しています...",
                                  "status 検索ディレクトリを指定しています...",
                                  "status ファイルを検索しています...",
                                  "buttons running=1",
                                  "status 重複ファイルをチェックしています...",
                                  "results changing",
                                  "results changed",
                                  // The count of the last pass of the polling loop, which may have
                                  // come before the grouping.
                                  ::testing::StartsWith("duplicates "),
                                  "status 重複ファイルを表示しています...",
                                  "results shown " + listed,
                                  "totals 6 " + listed,
                                  "items problems=" + problems + " export=0",
                                  std::string("status ") + c.finished,
                                  "buttons running=0",
                                  "cursor-",
                              }));
    // The polling loop looks at the window's events before it shows any progress.
    const auto running = std::find(view.calls.begin(), view.calls.end(), "buttons running=1");
    ASSERT_NE(running + 1, view.calls.end());
    EXPECT_EQ(running[1], "events");
    // The labels end with the count of files met (they change only with it); the file shown
    // is one the walk met, if any.
    ASSERT_FALSE(view.progress.empty());
    EXPECT_EQ(view.progress.back().files, 6u);
    for (const FakeView::Progress& shown : view.progress) {
      EXPECT_TRUE(shown.file.empty() || shown.file.starts_with(root_.string())) << shown.file;
    }
    EXPECT_EQ(controller.Session().ResultCount(), c.listed);
    EXPECT_EQ(controller.SearchProblems().size(), c.missing_root ? 1u : 0u);
    EXPECT_EQ(view.cursors, 0);
    EXPECT_TRUE(controller.CanExport());
    if (c.missing_root) {
      EXPECT_EQ(controller.SearchProblems()[0].path, (root_ / "gone").string());
    }
  }
}

TEST_F(SearchControllerTest, CancellingStopsTheSearchAndTheRunEndsWithWhatItFound) {
  // Two large files of one name and size keep a search by contents busy.
  MakeTree();
  for (const char* name : {"big.bin", "one/big.bin"}) {
    std::ofstream(root_ / name).close();
    fs::resize_file(root_ / name, std::uintmax_t{64} << 20);
  }
  controller_.Conditions().directories = {root_.string()};
  controller_.Conditions().criterion = ZWIL_MATCH_CONTENT;
  std::vector<std::string> during;
  view_.on_events = [&] {
    if (!during.empty()) return;
    const std::size_t before = view_.calls.size();
    controller_.Cancel();
    during.assign(view_.calls.begin() + static_cast<std::ptrdiff_t>(before), view_.calls.end());
    during.push_back("cursors " + std::to_string(view_.cursors));
  };

  controller_.Execute();

  // The buttons follow at once; the busy cursor stays until the run ends.
  EXPECT_THAT(during, ElementsAre("buttons running=0", "cursors 1"));
  const std::vector<std::string> steps = view_.Steps();
  ASSERT_GE(steps.size(), 3u);
  EXPECT_THAT(std::vector(steps.end() - 3, steps.end()),
              ElementsAre(::testing::StartsWith("status 検索を終了しました　1つずつ残すと空く容量："),
                          "buttons running=0", "cursor-"));
  EXPECT_EQ(view_.cursors, 0);
  EXPECT_FALSE(controller_.SearchRunning());

  // Cancelling when no search runs does nothing.
  view_.calls.clear();
  controller_.Cancel();
  EXPECT_TRUE(view_.calls.empty());
}

TEST_F(SearchControllerTest, TheSearchDirectoryDialogOpensAtTheLastDirectoryListed) {
  view_.directory_answer = "/data/a";
  EXPECT_EQ(controller_.ChooseSearchDirectory(), "/data/a");
  controller_.SetLastDirectory("/data/a");
  view_.directory_answer = std::nullopt;
  EXPECT_EQ(controller_.ChooseSearchDirectory(), std::nullopt);
  const std::string dialog = "directory 検索ディレクトリ指定 | ";
  EXPECT_THAT(view_.calls,
              ElementsAre(dialog + platform::HomeDirectory().string(), dialog + "/data/a"));
}

TEST_F(SearchControllerTest, SavesTheListedFilesToTheChosenFileAndReportsAFailure) {
  // Nothing to save before a search.
  EXPECT_FALSE(controller_.ExportSearchResults(results::RowForm::Csv));
  EXPECT_TRUE(view_.calls.empty());
  SearchTree();
  view_.calls.clear();
  const std::string missing = (root_ / "missing" / "saved.csv").string();
  const std::string saved = (root_ / "out" / "saved.csv").string();
  fs::create_directories(root_ / "out");
  view_.save_answers = {missing, std::nullopt, saved, std::nullopt};

  EXPECT_FALSE(controller_.ExportSearchResults(results::RowForm::Csv));  // cannot be written
  EXPECT_FALSE(controller_.ExportSearchResults(results::RowForm::Csv));  // cancelled
  EXPECT_TRUE(controller_.ExportSearchResults(results::RowForm::Csv));
  EXPECT_FALSE(controller_.ExportSearchResults(results::RowForm::Json));  // cancelled

  const std::string home = platform::HomeDirectory().string();
  const std::string csv_dialog = "save 検索結果をCSVで保存 | ";
  EXPECT_THAT(
      view_.calls,
      ElementsAre(
          csv_dialog + home + " | CSV (*.csv)", "cursor+ -11", "cursor-",
          "message 1 4 ファイル：" + missing + " に保存できません：" + std::strerror(ENOENT),
          csv_dialog + home + " | CSV (*.csv)", csv_dialog + home + " | CSV (*.csv)", "cursor+ -11",
          "cursor-",
          // The next dialog opens where the last file was saved.
          "save 検索結果をJSONで保存 | " + (root_ / "out").string() + " | JSON (*.json)"));
  EXPECT_FALSE(fs::exists(root_ / "missing"));

  // Every loaded file in the records' order; a search by name reads no sizes or times.
  std::ostringstream expected;
  expected << "set,name,directory,size,modified\r\n";
  const ResultRecords& records = controller_.Session().Records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    expected << records.SetNumber(i) << ',' << records.Name(i) << ',' << records.Directory(i)
             << ",,\r\n";
  }
  std::ifstream file(saved, std::ios::binary);
  std::ostringstream written;
  written << file.rdbuf();
  EXPECT_EQ(written.str(), expected.str());
}

TEST_F(SearchControllerTest, MarkingAsksOnceAfterASearchThatComparedNoContents) {
  MakeTree();
  controller_.Conditions().directories = {root_.string()};
  const std::string question =
      "message 0 3 この検索は内容を比べていないため、同じセットのファイルでも内容が異なることが"
      "あります。マークを続けますか？";
  const struct {
    std::int32_t criterion;
    bool asks;
  } cases[] = {{ZWIL_MATCH_NAME, true}, {ZWIL_MATCH_SIZE, true}, {ZWIL_MATCH_CONTENT, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.criterion);
    controller_.Conditions().criterion = c.criterion;
    for (const MessageButton answer : {MessageButton::No, MessageButton::Yes}) {
      controller_.Execute();
      view_.calls.clear();
      view_.message_answers = {answer};
      const bool goes_on = !c.asks || answer == MessageButton::Yes;
      EXPECT_EQ(controller_.MayMarkSets(), goes_on);
      EXPECT_EQ(controller_.MayMarkSets(), goes_on);  // the answer holds
      EXPECT_EQ(view_.calls, c.asks ? std::vector<std::string>({question})
                                    : std::vector<std::string>());
    }
    // Only sets proved by their contents can be linked.
    EXPECT_EQ(controller_.CanLinkCopies(), c.criterion == ZWIL_MATCH_CONTENT);
  }
}

TEST_F(SearchControllerTest, KeepingAFolderAsksForItAndSaysWhenNoFileIsThere) {
  SearchTree();
  controller_.Session().ShowAllRecords();  // as the window's list shows them
  view_.message_answers = {MessageButton::Yes};
  view_.directory_answer = std::nullopt;
  EXPECT_FALSE(controller_.MarkKeepingFolder());
  view_.directory_answer = (root_ / "two").string();
  EXPECT_TRUE(controller_.MarkKeepingFolder());
  // a.txt and c.dat each have a file in two: their other files are marked.
  std::vector<std::string> marked;
  for (int row = 0; row < controller_.Session().ShownRowCount(); ++row) {
    if (!controller_.Session().IsRowMarked(row)) continue;
    const FileRef file = controller_.Session().RowFile(row);
    marked.push_back(fs::relative(fs::path(file.directory) / file.name, root_).string());
  }
  std::sort(marked.begin(), marked.end());
  EXPECT_THAT(marked, ElementsAre("a.txt", "c.dat", "one/a.txt"));
  view_.directory_answer = (root_ / "none").string();
  EXPECT_FALSE(controller_.MarkKeepingFolder());
  const std::string dialog = "directory 残すファイルのフォルダ | ";
  EXPECT_THAT(view_.Steps(),
              ::testing::IsSupersetOf({dialog + platform::HomeDirectory().string(),
                                       dialog + (root_ / "two").string(),
                                       "message 2 4 フォルダ：" + (root_ / "none").string() +
                                           " の下に一覧のファイルはありません。"}));
}

TEST(FillPlaceholders, PutsEachTextInItsPlaceOnce) {
  struct Case {
    const char* text;
    const char* first;
    const char* second;
    const char* filled;
  };
  for (const Case& c : {
           Case{"file %1: %2", "a", "b", "file a: b"},
           Case{"%2 before %1", "a", "b", "b before a"},
           Case{"%1 and %2", "%2", "%1", "%2 and %1"},  // markers inside the texts stay
           Case{"100% %3 %", "a", "b", "100% %3 %"},
       }) {
    EXPECT_EQ(FillPlaceholders(c.text, c.first, c.second), c.filled) << c.text;
  }
}

}  // namespace
}  // namespace zwil::testing
