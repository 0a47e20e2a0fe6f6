// The search thread against the caller's thread: the busy guard, polling, abort and
// destruction during a search. These also run under ThreadSanitizer.
#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "support/engine_fixture.h"
#include "support/fake_file_system.h"
#include "support/search_lists.h"

namespace zwil::testing {
namespace {

// A callback that holds the search thread until the test lets it go.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;

  // Waits (at most 30 seconds) until the search thread has reached the gate.
  bool WaitUntilEntered() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [this] { return entered; });
  }
  // Lets the search thread go on.
  void Open() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    changed.notify_all();
  }
};
Gate* gate = nullptr;

std::int32_t WaitAtGate(std::int32_t, DuplicatedFileInfo*, SearchInfo*) {
  std::unique_lock lock(gate->mutex);
  gate->entered = true;
  gate->changed.notify_all();
  gate->changed.wait(lock, [] { return gate->open; });
  return 0;
}

class SearchThread : public EngineTest {
 protected:
  // Starts a search of two files of one name whose callback, `callback`, stops at `g` as the
  // pair is reported; true once the search thread waits there.
  bool StartAndWaitAtGate(Gate& g, SearchCallback callback) {
    tree_.File("a/x.txt");
    tree_.File("b/x.txt");
    gate = &g;
    return StartSearch({.Roots = {tree_.Path("a"), tree_.Path("b")},
                        .Kind = ZWIL_KIND_INCREMENTAL,
                        .Callback = callback}) == 0 &&
           g.WaitUntilEntered();
  }
};

TEST_F(SearchThread, GuardedFunctionsAreRefusedWhileTheSearchRuns) {
  Gate g;
  ASSERT_TRUE(StartAndWaitAtGate(g, WaitAtGate));
  EXPECT_EQ(ZwilIsActive(), 1);
  EXPECT_EQ(ZwilIsSearching(), 1);
  EXPECT_EQ(ZwilStartFileSearching(), -1);
  EXPECT_EQ(ZwilAddSearchDirectory("/"), -1);
  EXPECT_EQ(ZwilAddSearchExtension("txt"), -1);
  EXPECT_EQ(ZwilClearSearchExtension(), -1);
  EXPECT_EQ(ZwilExecFileSearch(ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME, 0, nullptr), -1);
  EXPECT_EQ(ZwilSetExtensionSearchType(0), 0);
  EXPECT_EQ(ZwilGetDuplicatedFileInfoSize(), 1);
  // The single-file functions need no idle engine.
  const std::string copyTarget = tree_.Directory("copies");
  EXPECT_EQ(ZwilCopyFile("x.txt", tree_.Path("a").c_str(), copyTarget.c_str()), 0);
  EXPECT_EQ(ZwilDeleteFile("x.txt", copyTarget.c_str()), 0);
  EXPECT_EQ(ZwilAbortFileSearching(), 0);
  g.Open();
  ASSERT_TRUE(WaitForSearchEnd());
  gate = nullptr;
  EXPECT_EQ(ZwilIsActive(), 0);
  EXPECT_EQ(ZwilAbortFileSearching(), -1);
  // The stop came after the file that revealed the group: both are in the results.
  EXPECT_EQ(ZwilGetDuplicatedFileInfoSize(), 2);
}

void MakeWideTree(TempTree& tree, int directories, int filesEach) {
  for (int d = 0; d < directories; ++d) {
    for (int f = 0; f < filesEach; ++f) {
      tree.File("d" + std::to_string(d) + "/f" + std::to_string(f) + ".txt");
    }
  }
}

TEST_F(SearchThread, PollingCopiesTheLiveRecordsWhileTheWalkWritesThem) {
  MakeWideTree(tree_, 40, 50);
  ASSERT_EQ(StartSearch({.Roots = {tree_.Root()},
                         .Kind = ZWIL_KIND_AFTER_WALK,
                         .Mode = ZWIL_MATCH_SIZE,
                         .Detail = 1}),
            0);
  std::uint32_t lastCount = 0;
  while (ZwilIsSearching() != 0) {
    DuplicatedFileInfo current;
    SearchInfo info;
    ZwilGetCurrentSearchResult(&current);
    ZwilGetCurrentSearchInfo(&info);
    EXPECT_GE(info.FileCount, lastCount);
    lastCount = info.FileCount;
  }
  EXPECT_EQ(CurrentProgress().FileCount, 2000u);
  EXPECT_EQ(ZwilGetDuplicatedFileInfoSize(), 2000);
}

TEST_F(SearchThread, AbortStillGroupsTheFilesMetSoFar) {
  MakeWideTree(tree_, 60, 60);
  std::vector<std::string> roots;
  for (int d = 0; d < 60; ++d) roots.push_back(tree_.Path("d" + std::to_string(d)));
  ASSERT_EQ(StartSearch({.Roots = roots, .Kind = ZWIL_KIND_AFTER_WALK, .Mode = ZWIL_MATCH_NAME}),
            0);
  ZwilAbortFileSearching();
  ASSERT_TRUE(WaitForSearchEnd());
  const auto records = ReadResults();
  const SearchInfo info = CurrentProgress();
  EXPECT_LT(info.FileCount, 3600u) << "the search ran to its end before the abort";
  EXPECT_EQ(info.DuplicateCount, records.size());
  // Every record has a partner of its name among the records.
  std::multiset<std::string> names;
  for (const auto& r : records) names.insert(r.FoldedName);
  for (const auto& name : names) EXPECT_GE(names.count(name), 2u) << name;
}

TEST_F(SearchThread, DestroyDuringASearchWaitsForItsThread) {
  MakeWideTree(tree_, 30, 40);
  ASSERT_EQ(
      StartSearch(
          {.Roots = {tree_.Root()}, .Kind = ZWIL_KIND_AFTER_WALK, .Mode = ZWIL_MATCH_CONTENT}),
      0);
  EXPECT_EQ(ZwilDestroyObj(), 0);
  EXPECT_EQ(ZwilIsSearching(), 0);
  EXPECT_EQ(ZwilCreateObj(), 0);  // the fixture destroys this one
}

TEST_F(SearchThread, AStopIsSeenInsideTheChecksumOfAHugeFile) {
  // Two files of one name and size, 64 GiB of hole each: read whole, they take many seconds.
  for (const char* directory : {"a", "b"}) {
    const std::string path = tree_.File(std::string(directory) + "/disk.img");
    ASSERT_EQ(::truncate(path.c_str(), std::int64_t{64} << 30), 0);
  }
  ASSERT_EQ(StartSearch({.Roots = {tree_.Path("a"), tree_.Path("b")},
                         .Kind = ZWIL_KIND_AFTER_WALK,
                         .Mode = ZWIL_MATCH_CONTENT}),
            0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto asked = std::chrono::steady_clock::now();
  ZwilAbortFileSearching();
  while (ZwilIsSearching() != 0 &&
         std::chrono::steady_clock::now() - asked < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(ZwilIsSearching(), 0) << "the checksum went on after the stop";
  ASSERT_TRUE(WaitForSearchEnd());
  EXPECT_EQ(ZwilGetDuplicatedFileInfoSize(), 0);
  EXPECT_EQ(zwil_problem_count(), 0) << "a stop is not a failure to read";
}

// The system's files, telling when the first read begins.
class WatchedProofFiles final : public ProofFileSource {
 public:
  std::unique_ptr<ProofFile> Make(const std::string& path) override {
    return std::make_unique<File>(SystemProofFiles().Make(path), reads_);
  }
  std::size_t Reads() const { return reads_.load(); }

 private:
  class File final : public ProofFile {
   public:
    File(std::unique_ptr<ProofFile> file, std::atomic<std::size_t>& reads)
        : file_(std::move(file)), reads_(reads) {}
    std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t length, ProofFault& fault,
                          int& error) override {
      ++reads_;
      return file_->ReadAt(offset, buffer, length, fault, error);
    }
    bool IsOpen() const override { return file_->IsOpen(); }
    void Close() override { file_->Close(); }

   private:
    std::unique_ptr<ProofFile> file_;
    std::atomic<std::size_t>& reads_;
  };
  std::atomic<std::size_t> reads_{0};
};

TEST_F(SearchThread, AStopIsSeenInsideTheProofOfHugeFiles) {
  // Two files of one name, size and (faked) checksum, 64 GiB of hole each: compared whole,
  // they take many seconds. Grouped as the walk goes, the proof reads them after the walk
  // checksummed them.
  for (const char* directory : {"a", "b"}) {
    const std::string path = tree_.File(std::string(directory) + "/disk.img");
    ASSERT_EQ(::truncate(path.c_str(), std::int64_t{64} << 30), 0);
  }
  SearchEngine::SetChecksumFunctionForTesting([](const char*, std::uint32_t& crc) {
    crc = 0;
    return true;
  });
  WatchedProofFiles files;
  FakeFileSystem fileSystem;
  fileSystem.UseProofFiles(files);
  SearchEngine::SetFileSystemForTesting(&fileSystem);
  ASSERT_EQ(StartSearch({.Roots = {tree_.Path("a"), tree_.Path("b")},
                         .Kind = ZWIL_KIND_INCREMENTAL,
                         .Mode = ZWIL_MATCH_CONTENT}),
            0);
  const auto started = std::chrono::steady_clock::now();
  while (files.Reads() < 4 && std::chrono::steady_clock::now() - started < std::chrono::seconds(30))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GE(files.Reads(), 4u) << "the proof did not begin";
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(ZwilAbortFileSearching(), 0);
  while (ZwilIsSearching() != 0 &&
         std::chrono::steady_clock::now() - asked < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(ZwilIsSearching(), 0) << "the proof went on after the stop";
  ASSERT_TRUE(WaitForSearchEnd());
  SearchEngine::SetFileSystemForTesting(nullptr);
  // The old records are grouped as ever; nothing was proved, and a stop is no problem.
  EXPECT_EQ(ZwilGetDuplicatedFileInfoSize(), 2);
  EXPECT_EQ(zwil_record_count(), 0);
  EXPECT_EQ(zwil_problem_count(), 0);
  EXPECT_THAT(
      DebugMessages(),
      ::testing::Contains("zwilscan::Proof: 1 groups, 2 files, 0 sets, 0 left out, stopped"));
}

std::atomic<std::int32_t> destroyFromCallback{1};

std::int32_t DestroyFromCallback(std::int32_t, DuplicatedFileInfo*, SearchInfo*) {
  destroyFromCallback.store(ZwilDestroyObj());
  return 0;
}

TEST_F(SearchThread, DestroyFromInsideTheCallbackIsRefused) {
  tree_.File("a/x.txt");
  tree_.File("b/x.txt");
  destroyFromCallback.store(1);
  RunSearch({.Roots = {tree_.Path("a"), tree_.Path("b")},
             .Kind = ZWIL_KIND_INCREMENTAL,
             .Callback = DestroyFromCallback});
  EXPECT_EQ(destroyFromCallback.load(), ZWIL_FAILED);
  // The engine is still there and still answers.
  EXPECT_EQ(ZwilGetDuplicatedFileInfoSize(), 2);
  EXPECT_EQ(ZwilStartFileSearching(), 0);
}

// What a callback asks of the engine after a gate: the list's size and the opening of a search.
std::atomic<std::int32_t> countAfterGate{0};
std::atomic<std::int32_t> openAfterGate{0};

std::int32_t CallEngineAfterGate(std::int32_t kind, DuplicatedFileInfo* record, SearchInfo* info) {
  WaitAtGate(kind, record, info);
  countAfterGate.store(zwil_record_count());
  openAfterGate.store(ZwilStartFileSearching());
  return 0;
}

TEST_F(SearchThread, ACallbackOfADestroyedEngineFindsNoEngineThoughANewOneWasMade) {
  Gate g;
  ASSERT_TRUE(StartAndWaitAtGate(g, CallEngineAfterGate));
  // Destroying waits for the search thread, which waits at the gate: it runs on a thread of its
  // own, while this one makes the next engine.
  std::atomic<std::int32_t> destroyed{1};
  std::thread destroyer([&] { destroyed.store(ZwilDestroyObj()); });
  while (ZwilIsActive() != 0) std::this_thread::yield();  // 0 once no engine exists
  ASSERT_EQ(ZwilCreateObj(), 0);
  g.Open();
  destroyer.join();
  gate = nullptr;
  EXPECT_EQ(destroyed.load(), ZWIL_OK);
  EXPECT_EQ(countAfterGate.load(), ERR_NO_ENGINE);
  EXPECT_EQ(openAfterGate.load(), ERR_NO_ENGINE);
  // The new engine saw nothing of it: no search was opened on it.
  EXPECT_EQ(ZwilIsSearching(), 0);
  EXPECT_EQ(zwil_record_count(), 0);
}

// What a callback sees of the live records: the count of files met, and the current file.
std::vector<std::pair<std::uint32_t, std::string>>* seenInCallback = nullptr;

std::int32_t RecordLiveRecords(std::int32_t, DuplicatedFileInfo*, SearchInfo* info) {
  DuplicatedFileInfo current{};
  ZwilGetCurrentSearchResult(&current);
  seenInCallback->emplace_back(info->FileCount, current.Directory);
  return 0;
}

TEST_F(SearchThread, ACallbackSeesItsFileCountedAndTheFileBeforeItShown) {
  // Roots in order, so that a/x.txt is met first and b/x.txt second, when the pair is reported.
  tree_.File("a/x.txt");
  tree_.File("b/x.txt");
  std::vector<std::pair<std::uint32_t, std::string>> seen;
  seenInCallback = &seen;
  RunSearch({.Roots = {tree_.Path("a"), tree_.Path("b")},
             .Kind = ZWIL_KIND_INCREMENTAL,
             .Callback = RecordLiveRecords});
  seenInCallback = nullptr;
  const std::pair<std::uint32_t, std::string> expected{2u, tree_.Path("a/x.txt")};
  EXPECT_THAT(seen, ::testing::ElementsAre(expected, expected));
  DuplicatedFileInfo current{};
  ZwilGetCurrentSearchResult(&current);
  EXPECT_STREQ(current.Directory, tree_.Path("b/x.txt").c_str());
}

TEST_F(SearchThread, SeveralThreadsDestroyAndQueryTheEngineAtOnce) {
  MakeWideTree(tree_, 10, 20);
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(ZwilCreateObj(), 0);
    ASSERT_EQ(StartSearch(
                  {.Roots = {tree_.Root()}, .Kind = ZWIL_KIND_AFTER_WALK, .Mode = ZWIL_MATCH_SIZE}),
              0);
    std::atomic<int> destroyed{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        while (!go.load()) std::this_thread::yield();
        if (t < 2) {
          if (ZwilDestroyObj() == ZWIL_OK) destroyed.fetch_add(1);
          return;
        }
        for (int i = 0; i < 200; ++i) {
          SearchInfo info;
          DuplicatedFileInfo record;
          ZwilGetCurrentSearchInfo(&info);
          ZwilGetCurrentSearchResult(&record);
          ZwilGetDuplicatedFileInfoSize();
          ZwilGetFirstDuplicatedFileInfo(&record);
          ZwilIsSearching();
          zwil_problem_count();
        }
      });
    }
    go.store(true);
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(destroyed.load(), 1) << "exactly one destroy finds the engine";
    EXPECT_EQ(ZwilIsActive(), 0);
  }
}

TEST_F(SearchThread, ANewSearchOpenedRightAfterTheLastEndedStaysOpen) {
  tree_.File("a/x.txt");
  // The old thread clears Searching a while after Active; opening must wait for it.
  SearchEngine::PauseAtThreadEndForTesting(std::chrono::milliseconds(20));
  ASSERT_EQ(StartSearch({.Roots = {tree_.Path("a")}, .Kind = ZWIL_KIND_AFTER_WALK}), 0);
  while (ZwilIsActive() != 0) std::this_thread::yield();
  EXPECT_EQ(ZwilStartFileSearching(), 0);
  SearchEngine::PauseAtThreadEndForTesting({});
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(ZwilIsSearching(), 1);
}

// The files below `directory` in the order a depth-first, pre-order walk meets them, as the
// system lists them.
void ListInWalkOrder(const std::string& directory, std::vector<std::string>& files) {
  DIR* listing = ::opendir(directory.c_str());
  ASSERT_NE(listing, nullptr);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type == DT_DIR) {
      ListInWalkOrder(directory + "/" + name, files);
    } else {
      files.push_back(directory + "|" + name);
    }
  }
  ::closedir(listing);
}

std::vector<std::string>* reported = nullptr;

std::int32_t ReportFile(std::int32_t, DuplicatedFileInfo* file, SearchInfo*) {
  // Each name has one twin of its size: the size is the number in the name modulo 7.
  const std::string name = file->FileName;
  const unsigned expectedSize = std::stoul(name.substr(1)) % 7;
  if (file->SizeLow != expectedSize)
    ADD_FAILURE() << name << " reported with size " << file->SizeLow;
  reported->push_back(std::string(file->Directory) + "|" + name);
  return 0;
}

TEST_F(SearchThread, FilesAreTakenInWalkOrderWithOrWithoutTheReaderThread) {
  // Two trees of equal names and sizes; the incremental kind reports each file of the second
  // tree as it is met, so the callbacks show the walk's order. Large directories flow to the
  // search thread in several pieces between their subdirectories; the long names of "wide"
  // take several reads of its listing.
  int number = 0;
  const std::string longTail(200, 'w');
  for (const std::string top : {"one", "two"}) {
    number = 0;
    for (const std::string sub : {"", "/s1", "/s2", "/s2/deep", "/s3", "/wide"}) {
      const int files = sub.empty() ? 700 : 300;
      for (int i = 0; i < files; ++i, ++number) {
        const std::string name = "n" + std::to_string(number) + (sub == "/wide" ? longTail : "");
        tree_.File(top + sub + "/" + name, std::string(number % 7, 'x'));
      }
    }
  }
  std::vector<std::string> inWalkOrder;
  ListInWalkOrder(tree_.Path("two"), inWalkOrder);
  ASSERT_EQ(inWalkOrder.size(), static_cast<std::size_t>(number));

  for (const bool readerThread : {true, false}) {
    SCOPED_TRACE(readerThread ? "reader thread" : "no reader thread");
    if (!readerThread) SearchEngine::FailNextReaderStartForTesting();
    std::vector<std::string> calls;
    reported = &calls;
    RunSearch({.Roots = {tree_.Path("one"), tree_.Path("two")},
               .Kind = ZWIL_KIND_INCREMENTAL,
               .Mode = ZWIL_MATCH_SIZE,
               .Callback = ReportFile});
    reported = nullptr;
    std::vector<std::string> second;
    for (std::size_t i = 1; i < calls.size(); i += 2) second.push_back(calls[i]);
    EXPECT_EQ(second, inWalkOrder);
    EXPECT_EQ(CurrentProgress().FileCount, 2u * number);
  }
}

std::int32_t NeverCalled(std::int32_t, DuplicatedFileInfo*, SearchInfo*) {
  ADD_FAILURE() << "the kind that groups after the walk called its callback";
  return 0;
}

TEST_F(SearchThread, ACallbackTheWalkNeverCallsLeavesTheWalkAsItIs) {
  // Without a reader thread, the search thread reads half the attributes itself, between the
  // files it takes in: the file count it has published by then shows how it publishes.
  FakeFileSystem files;
  for (int i = 0; i < 20; ++i) files.AddFile("/fake/d/f" + std::to_string(i), "x");
  SearchEngine::SetFileSystemForTesting(&files);
  std::map<bool, std::vector<std::uint32_t>> countsSeen;
  for (const bool withCallback : {false, true}) {
    std::vector<std::uint32_t>& seen = countsSeen[withCallback];
    files.OnAttributesRead([&seen] { seen.push_back(CurrentProgress().FileCount); });
    SearchEngine::FailNextReaderStartForTesting();
    RunSearch({.Roots = {"/fake/d"},
               .Kind = ZWIL_KIND_AFTER_WALK,
               .Mode = ZWIL_MATCH_SIZE,
               .Callback = withCallback ? NeverCalled : nullptr});
    EXPECT_EQ(CurrentProgress().FileCount, 20u);
  }
  files.OnAttributesRead({});
  EXPECT_EQ(countsSeen[true], countsSeen[false]);
}

TEST_F(SearchThread, ADirectoryReachedTwiceIsListedWhereTheWalkMeetsItFirst) {
  // Each "a" holds no directory, only a link to its "z": the reader may hand it over to the
  // search thread and walk on to that "z" itself. Whichever of the two the listing gives
  // first, "z" is listed there and only there, as a walk on one thread lists it. Every file
  // has one name and size, so the records come in walk order.
  for (const std::string n : {"1", "2", "3", "4", "5", "6"}) {
    tree_.File("a" + n + "/f");
    tree_.Link("a" + n + "/to-z", tree_.Path("z" + n));
    tree_.File("z" + n + "/f");
    tree_.File("z" + n + "/inner/f");
    tree_.Link("b" + n + "/to-a", tree_.Path("a" + n));
  }
  const SearchRequest request{
      .Roots = {tree_.Root()}, .Kind = ZWIL_KIND_AFTER_WALK, .Mode = ZWIL_MATCH_SIZE};
  SearchEngine::FailNextReaderStartForTesting();
  const auto oneThread = Describe(RunSearch(request));
  EXPECT_EQ(oneThread.size(), 18u);
  EXPECT_EQ(Describe(RunSearch(request)), oneThread);
  EXPECT_EQ(CurrentProgress().FileCount, 18u);
}

TEST_F(SearchThread, BothContentsRoutesFindTheSameSets) {
  // Many groups of one name and size: pairs, triples, lookalikes and files alone.
  for (int g = 0; g < 60; ++g) {
    const std::string name = "file" + std::to_string(g % 20) + ".dat";
    const std::string contents(100 + g % 20, static_cast<char>('a' + g % 7));
    for (int copy = 0; copy <= g % 3; ++copy) {
      tree_.File("d" + std::to_string(g) + "/" + std::to_string(copy) + "/" + name, contents);
    }
  }
  // Grouped after the walk, checksums and proof are one read; grouped as the walk goes, the walk
  // checksums file by file. The kinds order their results differently, the files are the same.
  const auto search = [&](std::int32_t kind) {
    auto records =
        Describe(RunSearch({.Roots = {tree_.Root()}, .Kind = kind, .Mode = ZWIL_MATCH_CONTENT}));
    std::sort(records.begin(), records.end());
    return std::pair{records, FilesOfSets(ReadSets())};
  };
  const auto pass = search(ZWIL_KIND_AFTER_WALK);
  ASSERT_FALSE(pass.second.empty());
  EXPECT_EQ(search(ZWIL_KIND_INCREMENTAL), pass);
}

}  // namespace
}  // namespace zwil::testing
