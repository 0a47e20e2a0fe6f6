// The numbered sets: the duplicates of the last search set by set, proved byte by byte under
// the contents criterion, read through zwil_record_*.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/engine_fixture.h"
#include "support/fake_file_system.h"
#include "support/fake_proof_files.h"
#include "support/search_lists.h"

namespace zwil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

std::uint32_t Crc(const std::string& data) {
  return static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// `prefix` followed by four bytes chosen so that the CRC-32 of the whole is `target`: the
// table's top bytes are distinct, so the table entries the four steps must use are found from
// the target backwards, and each byte is chosen to select its entry.
std::string WithCrc(const std::string& prefix, std::uint32_t target) {
  std::uint32_t table[256];
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  std::uint8_t index[4];
  std::uint32_t state = target ^ 0xFFFFFFFFu;
  for (int i = 3; i >= 0; --i) {
    for (std::uint32_t n = 0; n < 256; ++n) {
      if ((table[n] >> 24) == (state >> 24)) {
        index[i] = static_cast<std::uint8_t>(n);
        break;
      }
    }
    state = (state ^ table[index[i]]) << 8;
  }
  std::string out = prefix;
  std::uint32_t running = Crc(prefix) ^ 0xFFFFFFFFu;
  for (const std::uint8_t wanted : index) {
    out.push_back(static_cast<char>((running ^ wanted) & 0xFF));
    running = (running >> 8) ^ table[wanted];
  }
  return out;
}

using NumberedSets = EngineTest;

TEST_F(NumberedSets, AChecksumCollisionIsSplitByTheProofWhileTheOldRecordsStay) {
  // P, Q and W share one CRC-32 and one size; R and S are two further pairs of that name and
  // size with checksums of their own.
  const std::string p = WithCrc("contents P..", 0x5EED0001u);
  const std::string q = WithCrc("contents Q..", Crc(p));
  const std::string w = WithCrc("contents W..", Crc(p));
  const std::string r = WithCrc("contents R..", 0x5EED0002u);
  const std::string s = WithCrc("contents S..", 0x5EED0003u);
  ASSERT_NE(p, q);
  ASSERT_EQ(Crc(q), Crc(p));
  ASSERT_EQ(Crc(w), Crc(p));
  ASSERT_EQ(p.size(), q.size());
  const std::vector<std::pair<const char*, const std::string*>> files = {
      {"1", &p}, {"2", &q}, {"3", &r}, {"4", &w}, {"5", &p},
      {"6", &s}, {"7", &q}, {"8", &r}, {"9", &s}};
  std::vector<std::string> roots;
  for (const auto& [dir, data] : files) {
    tree_.File(std::string(dir) + "/x.bin", *data);
    roots.push_back(tree_.Path(dir));
  }
  const auto in = [&](const char* dir) { return tree_.Path(dir) + "|x.bin"; };

  // The old records: one group per checksum, CRC-32 alone deciding, in the record order.
  const auto records =
      RunSearch({.Roots = roots, .Kind = ZWIL_KIND_AFTER_WALK, .Mode = ZWIL_MATCH_CONTENT});
  EXPECT_THAT(Describe(records), ElementsAre(in("1"), in("2"), in("4"), in("5"), in("7"), in("3"),
                                             in("8"), in("6"), in("9")));
  // The proved sets: P and Q apart, W alone and left out.
  EXPECT_THAT(ReadSets(), ElementsAre(SetFile{1, in("1")}, SetFile{1, in("5")}, SetFile{2, in("2")},
                                      SetFile{2, in("7")}, SetFile{3, in("3")}, SetFile{3, in("8")},
                                      SetFile{4, in("6")}, SetFile{4, in("9")}));
  EXPECT_EQ(zwil_set_count(), 4);
  EXPECT_THAT(DebugMessages(),
              ::testing::Contains("zwilscan::Proof: 3 groups, 9 files, 4 sets, 1 left out"));
  EXPECT_EQ(zwil_problem_count(), 0);
}

TEST_F(NumberedSets, SetNumbersTellApartSetsOfOneNameAndSize) {
  tree_.File("a/報告.txt", "first pair");
  tree_.File("b/報告.txt", "first pair");
  tree_.File("c/報告.txt", "other pair");
  tree_.File("d/報告.txt", "other pair");
  const auto in = [&](const char* dir) { return tree_.Path(dir) + "|報告.txt"; };
  for (const std::int32_t kind : {0, 1}) {
    SCOPED_TRACE(kind);
    RunSearch({.Roots = {tree_.Root()}, .Kind = kind, .Mode = ZWIL_MATCH_CONTENT});
    const auto sets = ReadSets();
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(zwil_set_count(), 2);
    // Which pair comes first follows the checksums (or the walk); the pairs stay apart.
    const bool abFirst = sets[0].Path == in("a") || sets[0].Path == in("b");
    const auto firstPair = abFirst ? std::vector{in("a"), in("b")} : std::vector{in("c"), in("d")};
    const auto secondPair = abFirst ? std::vector{in("c"), in("d")} : std::vector{in("a"), in("b")};
    EXPECT_THAT((std::vector{sets[0].Path, sets[1].Path}),
                ::testing::UnorderedElementsAreArray(firstPair));
    EXPECT_THAT((std::vector{sets[2].Path, sets[3].Path}),
                ::testing::UnorderedElementsAreArray(secondPair));
    EXPECT_THAT((std::vector{sets[0].Set, sets[1].Set, sets[2].Set, sets[3].Set}),
                ElementsAre(1u, 1u, 2u, 2u));
  }
}

TEST_F(NumberedSets, SetsFollowTheRecordsOrTheWalk) {
  // Roots are walked in order, one file each.
  const char* const layout[][2] = {{"r1", "a.txt"}, {"r2", "b.txt"}, {"r3", "B.TXT"},
                                   {"r4", "A.txt"}, {"r5", "c.txt"}, {"r6", "a.txt"},
                                   {"r7", "b.txt"}};
  std::vector<std::string> roots;
  for (const auto& [dir, name] : layout) {
    tree_.File(std::string(dir) + "/" + name, "same");
    roots.push_back(tree_.Path(dir));
  }
  const auto in = [&](const char* dir, const char* name) { return tree_.Path(dir) + "|" + name; };
  const std::vector<SetFile> byWalk = {{1, in("r1", "a.txt")}, {1, in("r4", "A.txt")},
                                       {1, in("r6", "a.txt")}, {2, in("r2", "b.txt")},
                                       {2, in("r3", "B.TXT")}, {2, in("r7", "b.txt")}};
  for (const std::int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    // Kind 1: the old records in the same order, numbered by runs.
    const auto records = RunSearch({.Roots = roots, .Kind = ZWIL_KIND_AFTER_WALK, .Mode = mode});
    const auto sets = ReadSets();
    ASSERT_EQ(sets.size(), records.size());
    for (std::size_t i = 0; i < sets.size(); ++i) {
      EXPECT_EQ(sets[i].Path, Describe(records)[i]);
      EXPECT_EQ(sets[i].Set, i < 3 ? 1u : 2u);
    }
    // Kind 0: the old records come as groups were revealed (b before a); the sets come in the
    // order their first file was met, each file in the order met.
    const auto incremental =
        RunSearch({.Roots = roots, .Kind = ZWIL_KIND_INCREMENTAL, .Mode = mode});
    EXPECT_THAT(Describe(incremental),
                ElementsAre(in("r2", "b.txt"), in("r3", "B.TXT"), in("r1", "a.txt"),
                            in("r4", "A.txt"), in("r6", "a.txt"), in("r7", "b.txt")));
    EXPECT_EQ(ReadSets(), byWalk);
  }
}

TEST_F(NumberedSets, TheRecordGetterChecksItsArguments) {
  const std::string x1 = tree_.File("one/x.txt", "12345");
  tree_.File("two/x.txt", "12345");
  // A known last-write time: 2021-01-01 00:00:00 UTC.
  const timespec times[2] = {{1609459200, 0}, {1609459200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, x1.c_str(), times, 0), 0);
  RunSearch({.Roots = {tree_.Path("one"), tree_.Path("two")},
             .Kind = ZWIL_KIND_AFTER_WALK,
             .Mode = ZWIL_MATCH_SIZE,
             .Detail = 1});
  ASSERT_EQ(zwil_record_count(), 2);

  const std::string directory = tree_.Path("one");
  const std::uint32_t needed = 5 + 1 + 5 + 1 + static_cast<std::uint32_t>(directory.size()) + 1;
  struct Case {
    const char* what;
    std::int32_t index;
    bool nullRecord;
    std::uint32_t structSize;
    bool nullTexts;
    std::uint32_t textsSize;
    std::int32_t result;
  };
  const Case cases[] = {
      {"exact buffer", 0, false, sizeof(ZwilRecord), false, needed, ZWIL_OK},
      {"record only", 0, false, sizeof(ZwilRecord), true, 0, ZWIL_OK},
      {"one byte short", 0, false, sizeof(ZwilRecord), false, needed - 1, ZWIL_E_SPACE},
      {"null record", 0, true, 0, true, 0, ZWIL_E_ARGUMENT},
      {"no struct size", 0, false, 0, true, 0, ZWIL_E_ARGUMENT},
      {"null texts with a size", 0, false, sizeof(ZwilRecord), true, 8, ZWIL_E_ARGUMENT},
      {"past the end", 2, false, sizeof(ZwilRecord), true, 0, ZWIL_E_RANGE},
      {"negative", -1, false, sizeof(ZwilRecord), true, 0, ZWIL_E_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZwilRecord record{};
    record.StructSize = c.structSize;
    std::string texts(needed + 8, '#');
    const std::int32_t result = zwil_record_get(c.index, c.nullRecord ? nullptr : &record,
                                                c.nullTexts ? nullptr : texts.data(), c.textsSize);
    EXPECT_EQ(result, c.result);
    if (result == ZWIL_OK || result == ZWIL_E_SPACE) {
      EXPECT_EQ(record.SetNumber, 1u);
      EXPECT_EQ(record.Size, 5);
      EXPECT_EQ(record.LastWriteTime, (1609459200ull + 11644473600ull) * 10000000ull);
      EXPECT_EQ(record.NameLength, 5u);
      EXPECT_EQ(record.DirectoryLength, directory.size());
      EXPECT_EQ(record.Reserved, 0u);
    }
    if (result == ZWIL_OK && !c.nullTexts) {
      EXPECT_EQ(texts.substr(0, needed), std::string("x.txt\0x.txt\0", 12) + directory + '\0');
      EXPECT_EQ(texts[needed], '#');
    }
    if (result == ZWIL_E_SPACE) {
      EXPECT_EQ(texts.substr(0, 2), std::string("\0#", 2));
    }
    if (result != ZWIL_OK && result != ZWIL_E_SPACE) {
      EXPECT_EQ(record.SetNumber, 0u);
      EXPECT_EQ(texts, std::string(needed + 8, '#'));
    }
  }
  // A caller built against a shorter record gets only what fits.
  struct {
    std::uint32_t StructSize = 8;
    std::uint32_t SetNumber = 0;
    std::uint32_t Guard = 0xABABABAB;
  } older;
  EXPECT_EQ(zwil_record_get(1, reinterpret_cast<ZwilRecord*>(&older), nullptr, 0), ZWIL_OK);
  EXPECT_EQ(older.SetNumber, 1u);
  EXPECT_EQ(older.Guard, 0xABABABABu);

  // A new search empties the list; without an engine every function says so.
  ZwilStartFileSearching();
  EXPECT_EQ(zwil_record_count(), 0);
  EXPECT_EQ(zwil_set_count(), 0);
  ZwilDestroyObj();
  ZwilRecord record{};
  record.StructSize = sizeof record;
  EXPECT_EQ(zwil_record_count(), ERR_NO_ENGINE);
  EXPECT_EQ(zwil_set_count(), ERR_NO_ENGINE);
  EXPECT_EQ(zwil_record_get(0, &record, nullptr, 0), ERR_NO_ENGINE);
  EXPECT_EQ(zwil_interface_version(), ZWIL_INTERFACE_VERSION);
}

// Each record of the list as zwil_record_get gives it: the record and its texts.
std::vector<std::pair<ZwilRecord, std::string>> ReadOneByOne() {
  std::vector<std::pair<ZwilRecord, std::string>> all;
  for (std::int32_t i = 0, n = zwil_record_count(); i < n; ++i) {
    ZwilRecord record{};
    record.StructSize = sizeof record;
    std::string texts(8192, '\0');
    EXPECT_EQ(zwil_record_get(i, &record, texts.data(), 8192), ZWIL_OK);
    texts.resize(record.NameLength + record.FoldedNameLength + record.DirectoryLength + 3);
    all.emplace_back(record, texts);
  }
  return all;
}

TEST_F(NumberedSets, TheBulkReaderGivesTheSingleReadersRecordsAsFarAsItsBuffersHold) {
  tree_.File("one/x.txt", "12345");
  tree_.File("two/X.TXT", "12345");
  tree_.File("three/deeper/x.txt", "12345");
  tree_.File("one/y", "1");
  tree_.File("three/y", "1");
  RunSearch({.Roots = {tree_.Root()},
             .Kind = ZWIL_KIND_AFTER_WALK,
             .Mode = ZWIL_MATCH_NAME,
             .Detail = 1});
  const auto single = ReadOneByOne();
  ASSERT_EQ(single.size(), 5u);
  std::vector<std::uint32_t> textsEnd;  // where the texts of record i end when read from 0
  for (std::uint32_t end = 0; const auto& [record, texts] : single) {
    textsEnd.push_back(end += static_cast<std::uint32_t>(texts.size()));
  }

  // Reads from `first` with a texts buffer of `size` bytes; checks each record copied and its
  // texts against the single reader's, and the bytes past them untouched.
  const auto readAndCheck = [&](std::int32_t first, std::int32_t count, std::uint32_t size) {
    ZwilRecord records[8] = {};
    std::string texts(size + 4, '#');
    const std::int32_t got =
        zwil_records_get(first, count, records, sizeof(ZwilRecord), texts.data(), size);
    std::size_t offset = 0;
    for (std::int32_t k = 0; k < got; ++k) {
      const auto& [record, expected] = single[static_cast<std::size_t>(first + k)];
      EXPECT_EQ(std::memcmp(&records[k], &record, sizeof record), 0) << k;
      EXPECT_EQ(texts.substr(offset, expected.size()), expected) << k;
      offset += expected.size();
    }
    if (got >= 0) {
      EXPECT_EQ(texts.substr(offset), std::string(size + 4 - offset, '#'));
    }
    return got;
  };
  const std::uint32_t fromOne = textsEnd[3] - textsEnd[0];  // the texts of records 1 to 3
  const struct {
    const char* what;
    std::int32_t first, count;
    std::uint32_t size;
    std::int32_t result;
  } cases[] = {
      {"all, with room to spare", 0, 8, textsEnd[4] + 100, 5},
      {"all, exactly", 0, 5, textsEnd[4], 5},
      {"one byte short of the last", 0, 5, textsEnd[4] - 1, 4},
      {"count below the list", 1, 2, textsEnd[4], 2},
      {"from the middle, room for three", 1, 8, fromOne, 3},
      {"the last only", 4, 8, textsEnd[4], 1},
      {"at the end", 5, 8, textsEnd[4], 0},
      {"count 0", 0, 0, textsEnd[4], 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readAndCheck(c.first, c.count, c.size), c.result);
  }

  // Too small for the first record: it is filled all the same, its lengths telling the room
  // needed, and the texts are an empty text.
  ZwilRecord records[2] = {};
  char small[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(zwil_records_get(2, 2, records, sizeof(ZwilRecord), small, sizeof small), ZWIL_E_SPACE);
  EXPECT_EQ(std::memcmp(&records[0], &single[2].first, sizeof(ZwilRecord)), 0);
  EXPECT_EQ(records[1].StructSize, 0u);
  EXPECT_EQ(std::string(small, 4), std::string("\0###", 4));

  // Without a texts buffer every record asked for is filled.
  ZwilRecord all[8] = {};
  ASSERT_EQ(zwil_records_get(0, 8, all, sizeof(ZwilRecord), nullptr, 0), 5);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(std::memcmp(&all[k], &single[k].first, sizeof(ZwilRecord)), 0) << k;
  }

  // A caller built against a shorter record: records that far apart, only what fits filled,
  // nothing past the records asked for.
  struct Older {
    std::uint32_t StructSize = 0;
    std::uint32_t SetNumber = 0xABABABAB;
  } older[4];
  ASSERT_EQ(zwil_records_get(2, 3, reinterpret_cast<ZwilRecord*>(older), sizeof(Older), nullptr, 0),
            3);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(older[k].StructSize, sizeof(Older)) << k;
    EXPECT_EQ(older[k].SetNumber, single[2 + k].first.SetNumber) << k;
  }
  EXPECT_EQ(older[3].StructSize, 0u);
  EXPECT_EQ(older[3].SetNumber, 0xABABABABu);

  // Arguments refused, each leaving the buffers untouched.
  const struct {
    const char* what;
    std::int32_t first, count;
    bool nullRecords;
    std::uint32_t recordSize;
    bool nullTexts;
    std::uint32_t size;
    std::int32_t result;
  } refused[] = {
      {"past the end", 6, 1, false, sizeof(ZwilRecord), false, 64, ZWIL_E_RANGE},
      {"negative first", -1, 1, false, sizeof(ZwilRecord), false, 64, ZWIL_E_RANGE},
      {"negative count", 0, -1, false, sizeof(ZwilRecord), false, 64, ZWIL_E_ARGUMENT},
      {"null records", 0, 1, true, sizeof(ZwilRecord), false, 64, ZWIL_E_ARGUMENT},
      {"record size below 4", 0, 1, false, 3, false, 64, ZWIL_E_ARGUMENT},
      {"null texts with a size", 0, 1, false, sizeof(ZwilRecord), true, 64, ZWIL_E_ARGUMENT},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    ZwilRecord record{};
    std::string texts(64, '#');
    EXPECT_EQ(zwil_records_get(c.first, c.count, c.nullRecords ? nullptr : &record, c.recordSize,
                               c.nullTexts ? nullptr : texts.data(), c.size),
              c.result);
    EXPECT_EQ(record.StructSize, 0u);
    EXPECT_EQ(texts, std::string(64, '#'));
  }

  ZwilDestroyObj();
  EXPECT_EQ(zwil_records_get(0, 1, all, sizeof(ZwilRecord), nullptr, 0), ERR_NO_ENGINE);
}

TEST_F(NumberedSets, FilesTheProofCannotReadAreProblemsNotDuplicates) {
  // A file that grows before the proof reads it, and one the proof cannot read.
  const std::string grows = tree_.File("a/x.bin", "0123456789");
  tree_.File("b/x.bin", "0123456789");
  tree_.File("c/x.bin", "0123456789");
  const std::string fails = tree_.File("a/y.bin", "abc");
  tree_.File("b/y.bin", "abc");
  tree_.File("c/y.bin", "abc");
  struct FailingFiles final : ProofFileSource {
    std::string growing;
    std::string failing;
    std::unique_ptr<ProofFile> Make(const std::string& path) override {
      // The last x.bin is made once the others are, before any is read.
      if (path.ends_with("c/x.bin")) std::ofstream(growing, std::ios::app) << "!";
      if (path != failing) return SystemProofFiles().Make(path);
      fake.Add(path, "abc");
      fake.FailReads(path, EIO);
      return fake.Make(path);
    }
    FakeProofFiles fake;
  };
  // Grouped after the walk, the files left out by the reading never reach the grouping;
  // grouped as the walk goes, they were checksummed before they changed, and only the proof
  // leaves them out.
  const struct {
    std::int32_t kind;
    std::int32_t duplicates;
  } cases[] = {{ZWIL_KIND_AFTER_WALK, 4}, {ZWIL_KIND_INCREMENTAL, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ASSERT_EQ(::truncate(grows.c_str(), 10), 0);
    FailingFiles source;
    source.growing = grows;
    source.failing = fails;
    FakeFileSystem fileSystem;
    fileSystem.UseProofFiles(source);
    SearchEngine::SetFileSystemForTesting(&fileSystem);
    RunSearch({.Roots = {tree_.Path("a"), tree_.Path("b"), tree_.Path("c")},
               .Kind = c.kind,
               .Mode = ZWIL_MATCH_CONTENT});
    SearchEngine::SetFileSystemForTesting(nullptr);

    EXPECT_EQ(ZwilGetDuplicatedFileInfoSize(), c.duplicates);
    EXPECT_EQ(FilesOfSets(ReadSets()),
              (std::set<std::vector<std::string>>{
                  {tree_.Path("b") + "|x.bin", tree_.Path("c") + "|x.bin"},
                  {tree_.Path("b") + "|y.bin", tree_.Path("c") + "|y.bin"}}));
    std::vector<std::pair<std::int32_t, std::string>> problems;
    for (std::int32_t i = 0; i < zwil_problem_count(); ++i) {
      ZwilProblem problem{};
      problem.StructSize = sizeof problem;
      char path[ZWIL_MAX_PATH];
      ASSERT_EQ(zwil_problem_get(i, &problem, path, sizeof path), ZWIL_OK);
      problems.emplace_back(problem.Kind, path);
      if (problem.Kind == ZWIL_PROBLEM_READ_CONTENTS) {
        EXPECT_EQ(problem.Error, EIO);
      }
    }
    EXPECT_THAT(problems, UnorderedElementsAre(std::pair{ZWIL_PROBLEM_FILE_CHANGED, grows},
                                               std::pair{ZWIL_PROBLEM_READ_CONTENTS, fails}));
  }
}

}  // namespace
}  // namespace zwil::testing
