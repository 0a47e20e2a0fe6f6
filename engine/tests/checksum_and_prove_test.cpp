// Checksums and proof in one read: files prepared ahead of their reading and read once, files that
// change between being prepared and read, and a fault of a reading thread that reaches the caller
// instead of ending the process.
#include "checksum_and_prove.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_tree.h"

namespace zwil::testing {
namespace {

using ::testing::IsEmpty;

// The expected checksum comes straight from zlib in one call over the whole contents, so it does
// not depend on how the pass splits its reads. The size must fit uInt, which the 3 MiB used here
// does.
std::uint32_t Crc(const std::string& data) {
  return static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Files held in memory that record, in order, every preparation and every read, and how many
// files were held open by their preparation, not yet read, at once.
class RecordingFiles final : public ProofFileSource {
 public:
  // The index of an event in the list serves as its time. A read keeps the offset and length asked
  // for, not the bytes returned, which is how a test can see the request for one byte past the
  // end.
  struct Event {
    bool Read = false;  // else a preparation
    std::string Path;
    std::uint64_t Offset = 0;
    std::size_t Length = 0;
  };

  void Add(const std::string& path, std::string contents) { contents_[path] = std::move(contents); }
  const std::vector<Event>& Events() const { return events_; }
  std::size_t MostHeldAhead() const { return mostHeld_; }

  // The files made keep a reference to this source and report to it even from their destructors,
  // so it must outlive them.
  std::unique_ptr<ProofFile> Make(const std::string& path) override {
    return std::make_unique<File>(*this, path);
  }

 private:
  class File final : public ProofFile {
   public:
    File(RecordingFiles& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
    // A file prepared but never read still gives up its hold here, which keeps the owner's count
    // right.
    ~File() override { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int Prepare(bool keepOpen) override {
      std::lock_guard lock(owner_.mutex_);
      owner_.events_.push_back({false, path_, 0, 0});
      // A second Prepare of an open file adds no second hold. The count is raised inside max, so
      // the peak includes this file.
      if (keepOpen && !open_) {
        open_ = held_ = true;
        owner_.mostHeld_ = std::max(owner_.mostHeld_, ++owner_.held_);
      }
      return 0;
    }
    // Works like a positioned read: at or past the end it returns 0, and a request that crosses
    // the end comes back short. For 5000 bytes, offset 0 and length 5001 return 5000. A path never
    // added makes at() throw.
    std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t length, ProofFault&,
                          int&) override {
      std::lock_guard lock(owner_.mutex_);
      Unhold();
      open_ = true;
      owner_.events_.push_back({true, path_, offset, length});
      const std::string& data = owner_.contents_.at(path_);
      const std::size_t start = std::min<std::size_t>(offset, data.size());
      const std::size_t count = std::min(length, data.size() - start);
      std::memcpy(buffer, data.data() + start, count);
      return static_cast<std::ptrdiff_t>(count);
    }
    bool IsOpen() const override { return open_; }
    void Close() override {
      std::lock_guard lock(owner_.mutex_);
      Unhold();
      open_ = false;
    }

   private:
    // Callers hold the owner's mutex already, and it must not be locked again here, as std::mutex
    // is not recursive. The flag lets a read be followed by Close and still lower the count once.
    void Unhold() {
      if (held_) --owner_.held_;
      held_ = false;
    }
    RecordingFiles& owner_;
    std::string path_;
    bool open_ = false;
    bool held_ = false;  // held open since its preparation, not read yet
  };

  std::mutex mutex_;
  std::map<std::string, std::string> contents_;
  std::vector<Event> events_;
  std::size_t held_ = 0;
  std::size_t mostHeld_ = 0;
};

// Entries of one name in directories "/g<group>/<file>", kept alive for a pass.
struct Fixture {
  // Entries point into these strings through c_str() and the groups point to the entries, so
  // neither vector may grow once such pointers have been taken.
  std::vector<std::string> Directories;
  std::vector<FileEntry> Entries;
  std::vector<ChecksumAndProve::Group> Groups;
};

TEST(ChecksumAndProve, EveryFileIsPreparedAheadOfItsGroupAndReadOnce) {
  // Each group: the size of its files and the kind of each file's contents (files of one kind
  // are identical; the kinds differ in their last byte only, so each file is read to its end).
  // The third group holds more files than are kept open ahead, in blocks of several reads.
  struct GroupShape {
    std::size_t Size;
    std::string Kinds;
  };
  // The shape abab makes two sets in one group, ab makes none, and files of 1 byte consist of the
  // kind alone. Sizes must be at least 1, because contents.back() is overwritten.
  const std::vector<GroupShape> shapes = {
      {5000, "aa"},   {5000, "aba"}, {std::size_t{3} << 20, "aaaaab"},
      {100, "ab"},    {1000, "aa"},  {1, "aa"},
      {1000, "abab"}, {2000, "aa"},  {7, "aa"},
      {9000, "aa"}};
  // Less than the six files of the third group, so that the limit really bites.
  constexpr std::size_t kAhead = 4;

  for (const std::size_t threads : {1u, 2u}) {
    SCOPED_TRACE(threads);
    RecordingFiles files;
    Fixture fixture;
    std::map<std::string, std::string> contentsOf;
    std::map<std::string, std::size_t> groupOf;
    for (std::size_t g = 0; g < shapes.size(); ++g) {
      for (std::size_t f = 0; f < shapes[g].Kinds.size(); ++f) {
        fixture.Directories.push_back("/g" + std::to_string(g) + "/" + std::to_string(f));
        std::string contents(shapes[g].Size, static_cast<char>('0' + g));
        contents.back() = shapes[g].Kinds[f];
        const std::string path = fixture.Directories.back() + "/x.bin";
        files.Add(path, contents);
        contentsOf[path] = contents;
        groupOf[path] = g;
      }
    }
    fixture.Entries.resize(fixture.Directories.size());
    std::size_t next = 0;
    for (std::size_t g = 0; g < shapes.size(); ++g) {
      ChecksumAndProve::Group& group = fixture.Groups.emplace_back();
      for (std::size_t f = 0; f < shapes[g].Kinds.size(); ++f, ++next) {
        FileEntry& entry = fixture.Entries[next];
        entry.FileName = entry.FoldedName = "x.bin";
        entry.Directory = fixture.Directories[next].c_str();
        entry.Size = static_cast<std::int64_t>(shapes[g].Size);
        group.push_back(&entry);
      }
    }

    const std::atomic<bool> stop{false};
    ProblemList problems;
    ChecksumAndProve pass(stop, problems);
    pass.LimitPreparedAhead(kAhead, std::uint64_t{1} << 30);
    const ChecksumAndProve::Sets sets = pass.Run(fixture.Groups, files, threads);

    // The right sets and checksums.
    ChecksumAndProve::Sets expected;
    // Sets are expected in group order and, within a group, by their first file. Going through a
    // before b gives that order because each shape starts with a: abab yields files 0 and 2, then
    // 1 and 3. A kind with one file makes no set.
    for (std::size_t g = 0; g < shapes.size(); ++g) {
      for (const char kind : {'a', 'b'}) {
        std::vector<const FileEntry*> set;
        for (std::size_t f = 0; f < shapes[g].Kinds.size(); ++f) {
          if (shapes[g].Kinds[f] == kind) set.push_back(fixture.Groups[g][f]);
        }
        if (set.size() >= 2) expected.push_back(set);
      }
    }
    EXPECT_EQ(sets, expected);
    EXPECT_THAT(problems.All(), IsEmpty());
    // Files outside any set must have a checksum too, so a difference may not end the reading
    // while checksums are wanted.
    for (const FileEntry& entry : fixture.Entries) {
      const std::string path = std::string(entry.Directory) + "/x.bin";
      EXPECT_FALSE(entry.ChecksumFailed) << path;
      EXPECT_EQ(entry.Crc, Crc(contentsOf[path])) << path;
    }

    // Each file prepared once before its first read, and its bytes read once, in order, to one
    // byte past its end.
    const auto& events = files.Events();
    std::map<std::string, std::size_t> firstPrepared, firstRead, lastRead;
    std::map<std::string, std::vector<std::pair<std::uint64_t, std::size_t>>> reads;
    for (std::size_t i = 0; i < events.size(); ++i) {
      const RecordingFiles::Event& event = events[i];
      if (!event.Read) {
        EXPECT_FALSE(firstPrepared.contains(event.Path)) << event.Path << " prepared twice";
        firstPrepared.emplace(event.Path, i);
        continue;
      }
      firstRead.emplace(event.Path, i);
      lastRead[event.Path] = i;
      reads[event.Path].emplace_back(event.Offset, event.Length);
    }
    for (const auto& [path, contents] : contentsOf) {
      SCOPED_TRACE(path);
      ASSERT_TRUE(firstPrepared.contains(path)) << "never prepared";
      ASSERT_TRUE(firstRead.contains(path)) << "never read";
      EXPECT_LT(firstPrepared[path], firstRead[path]);
      auto& pieces = reads[path];
      // Sorted by offset, the pieces must join without gap or overlap: each starts where the one
      // before ended. With 5000 bytes the last piece ends at 5001, the extra byte being the one
      // that would reveal a longer file.
      std::sort(pieces.begin(), pieces.end());
      std::uint64_t at = 0;
      for (const auto& [offset, length] : pieces) {
        EXPECT_EQ(offset, at) << "a gap or a piece read twice";
        at = offset + length;
      }
      EXPECT_EQ(at, contents.size() + 1);
    }

    // Ahead: on one thread, the files of each group are prepared before the reading of the
    // group before it begins. Held open ahead: at most the limit for the groups coming, and
    // the limit for the group being read, per thread.
    if (threads == 1) {
      // Starts at 1, as the first group has none before it. events.size() lies beyond every index
      // and so stands for "not seen yet"; the earliest preparation in group g is then compared
      // with the earliest read in group g - 1.
      for (std::size_t g = 1; g < shapes.size(); ++g) {
        std::size_t prepared = events.size(), readBefore = events.size();
        for (const auto& [path, group] : groupOf) {
          if (group == g) prepared = std::min(prepared, firstPrepared[path]);
          if (group == g - 1) readBefore = std::min(readBefore, firstRead[path]);
        }
        EXPECT_LT(prepared, readBefore) << "group " << g;
      }
    }
    // The lower bound shows that files were truly held open ahead, up to the limit of 4; the upper
    // one is 8 for one thread and 16 for two.
    EXPECT_GE(files.MostHeldAhead(), kAhead);
    EXPECT_LE(files.MostHeldAhead(), threads * 2 * kAhead);
  }
}

// The kind goes into the first byte here, not the last, so one block is enough to tell the files
// apart. In aba files 0 and 2 make a set and file 1 is the odd one; cc is a set as a whole.
TEST(ChecksumAndProve, ForTheSetsAloneAFileUnlikeTheOthersIsReadNoFurtherThanItsFirstBlock) {
  // Two groups of large files; in the first, the middle file differs in its first byte.
  constexpr std::size_t kSize = std::size_t{3} << 20;
  const std::vector<std::string> kinds = {"aba", "cc"};
  for (const std::size_t threads : {1u, 2u}) {
    SCOPED_TRACE(threads);
    RecordingFiles files;
    Fixture fixture;
    for (std::size_t g = 0; g < kinds.size(); ++g) {
      for (std::size_t f = 0; f < kinds[g].size(); ++f) {
        fixture.Directories.push_back("/g" + std::to_string(g) + "/" + std::to_string(f));
      }
    }
    fixture.Entries.resize(fixture.Directories.size());
    std::size_t next = 0;
    for (const std::string& group : kinds) {
      auto& entries = fixture.Groups.emplace_back();
      for (const char kind : group) {
        FileEntry& entry = fixture.Entries[next];
        entry.FileName = entry.FoldedName = "x.bin";
        entry.Directory = fixture.Directories[next++].c_str();
        entry.Size = static_cast<std::int64_t>(kSize);
        std::string contents(kSize, 'z');
        contents.front() = kind;
        files.Add(std::string(entry.Directory) + "/x.bin", contents);
        entries.push_back(&entry);
      }
    }
    const std::atomic<bool> stop{false};
    ProblemList problems;
    ChecksumAndProve pass(stop, problems);
    // With checksums on, the odd file would have to be read to its end; without them it can be
    // dropped as soon as it differs.
    pass.ComputeChecksums(false);
    const ChecksumAndProve::Sets sets = pass.Run(fixture.Groups, files, threads);
    EXPECT_EQ(sets, (ChecksumAndProve::Sets{{fixture.Groups[0][0], fixture.Groups[0][2]},
                                            {fixture.Groups[1][0], fixture.Groups[1][1]}}));
    EXPECT_THAT(problems.All(), IsEmpty());
    std::map<std::string, std::uint64_t> asked;
    for (const auto& event : files.Events()) {
      if (event.Read) asked[event.Path] += event.Length;
    }
    for (const FileEntry& entry : fixture.Entries) {
      const std::string path = std::string(entry.Directory) + "/x.bin";
      // A checksum not asked for leaves 0 and does not count as failed.
      EXPECT_EQ(entry.Crc, 0u) << path;
      EXPECT_FALSE(entry.ChecksumFailed) << path;
      // Lengths asked for are summed: 4096 for the odd file, and 3145729 for the others, their
      // 3145728 bytes plus one to see that they end there.
      EXPECT_EQ(asked[path], path == "/g0/1/x.bin" ? 4096 : kSize + 1) << path;
    }
  }
}

// The system's files, with a change made on the first read of any of them, after each was
// prepared and kept open.
class ChangedAfterPreparing final : public ProofFileSource {
 public:
  explicit ChangedAfterPreparing(std::function<void()> change) : change_(std::move(change)) {}
  std::size_t KeptOpen() const { return keptOpen_; }

  std::unique_ptr<ProofFile> Make(const std::string& path) override {
    return std::make_unique<File>(*this, SystemProofFiles().Make(path));
  }

 private:
  class File final : public ProofFile {
   public:
    File(ChangedAfterPreparing& owner, std::unique_ptr<ProofFile> file)
        : owner_(owner), file_(std::move(file)) {}
    int Prepare(bool keepOpen) override {
      const int error = file_->Prepare(keepOpen);
      if (keepOpen && file_->IsOpen()) ++owner_.keptOpen_;
      return error;
    }
    std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t length, ProofFault& fault,
                          int& error) override {
      // exchange empties change_ before the call, so the change happens once, ahead of the first
      // read. Nothing here is locked, which limits this source to passes on one thread.
      if (owner_.change_) std::exchange(owner_.change_, {})();
      return file_->ReadAt(offset, buffer, length, fault, error);
    }
    bool IsOpen() const override { return file_->IsOpen(); }
    void Close() override { file_->Close(); }

   private:
    ChangedAfterPreparing& owner_;
    std::unique_ptr<ProofFile> file_;
  };
  std::function<void()> change_;
  std::size_t keptOpen_ = 0;
};

// An open file outlives the removal or replacement of its path, so a handle kept since Prepare
// could still yield the old bytes. The cases ask for what the path names at the time of reading
// instead: ENOENT when it is gone, the new bytes when it was replaced.
TEST(ChecksumAndProve, AFileChangedAfterItsPreparingIsReadAsTheFileNowAtItsPath) {
  constexpr std::size_t kSize = 10000;
  const std::string same(kSize, 's');
  std::string other = same;
  other.back() = 'o';
  struct Case {
    const char* what;
    std::function<void(TempTree&)> change;
    bool twins;  // a/x.bin and b/x.bin still make a set
    ProblemKind problem;
    int error;  // with `problem`, for b/x.bin; -1 for none
  };
  // Renaming puts a new file under the path and leaves the old one intact for whoever has it open;
  // writing in place changes the open file itself, as the grown case does.
  const auto replace = [](TempTree& tree, const std::string& contents) {
    tree.File("new.bin", contents);
    ASSERT_EQ(::rename(tree.Path("new.bin").c_str(), tree.Path("b/x.bin").c_str()), 0);
  };
  // Growing gives 10004 bytes where the entry says 10000. No system call fails there, so the
  // problem carries error 0. A replacement of the same size is no problem in itself, and with the
  // same bytes it still makes a set.
  const Case cases[] = {
      {"removed", [](TempTree& tree) { ::unlink(tree.Path("b/x.bin").c_str()); }, false,
       ProblemKind::ReadContents, ENOENT},
      {"replaced by other bytes", [&](TempTree& tree) { replace(tree, other); }, false, {}, -1},
      {"replaced by the same bytes", [&](TempTree& tree) { replace(tree, same); }, true, {}, -1},
      {"grown in place",
       [](TempTree& tree) { std::ofstream(tree.Path("b/x.bin"), std::ios::app) << "more"; }, false,
       ProblemKind::FileChanged, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    tree.File("a/x.bin", same);
    tree.File("b/x.bin", same);
    const std::string directories[] = {tree.Path("a"), tree.Path("b")};
    FileEntry entries[2];
    for (std::size_t i = 0; i < 2; ++i) {
      entries[i].FileName = entries[i].FoldedName = "x.bin";
      entries[i].Directory = directories[i].c_str();
      entries[i].Size = kSize;
    }
    ChangedAfterPreparing files([&] { c.change(tree); });
    const std::atomic<bool> stop{false};
    ProblemList problems;
    ChecksumAndProve pass(stop, problems);
    const ChecksumAndProve::Sets sets = pass.Run({{&entries[0], &entries[1]}}, files, 1);
    // If nothing had been kept open, the change would not meet a prepared file and the checks
    // below would prove little, hence ASSERT.
    ASSERT_EQ(files.KeptOpen(), 2u) << "the files were not prepared";

    EXPECT_EQ(sets.size(), c.twins ? 1u : 0u);
    EXPECT_FALSE(entries[0].ChecksumFailed);
    EXPECT_EQ(entries[0].Crc, Crc(same));
    if (c.error < 0) {
      EXPECT_THAT(problems.All(), IsEmpty());
      EXPECT_FALSE(entries[1].ChecksumFailed);
    } else {
      ASSERT_EQ(problems.Count(), 1u);
      EXPECT_EQ(problems[0].Kind, c.problem);
      EXPECT_EQ(problems[0].Error, c.error);
      EXPECT_EQ(problems[0].Path, tree.Path("b/x.bin"));
      EXPECT_TRUE(entries[1].ChecksumFailed);
    }
  }
}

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

// An exception that escaped the function of a std::thread would end the process through
// std::terminate, so it has to be carried over to the caller of Run. Eight entries make four
// groups, enough to give both threads work.
TEST(ChecksumAndProve, AFaultOfAReadingThreadReachesTheCaller) {
  std::vector<FileEntry> entries(8);
  for (FileEntry& entry : entries) {
    entry.FileName = entry.FoldedName = "x.bin";
    entry.Directory = "/nowhere";
    entry.Size = 4;
  }
  std::vector<ChecksumAndProve::Group> groups;
  for (std::size_t i = 0; i < entries.size(); i += 2)
    groups.push_back({&entries[i], &entries[i + 1]});
  const std::atomic<bool> stop{false};
  ProblemList problems;
  ChecksumAndProve pass(stop, problems);
  ExhaustedFiles files;
  EXPECT_THROW(pass.Run(groups, files, 2), std::bad_alloc);
}

}  // namespace
}  // namespace zwil::testing
