/*
 * Copies the engine's record and problem lists into plain structs that tests can compare. Both
 * readers call the getter twice per item: with no buffer to learn the text lengths, then with a
 * buffer of that size. Failed expectations are only reported, so reading goes on.
 */
#include "support/search_lists.h"

#include <gtest/gtest.h>

#include "zwilscan.h"

namespace zwil::testing {

void PrintTo(const SetFile& file, std::ostream* out) {
  *out << "{" << file.Set << ", " << file.Path << "}";
}

std::vector<SetFile> ReadSets() {
  std::vector<SetFile> found;
  const std::int32_t count = zwil_record_count();
  EXPECT_GE(count, 0);
  for (std::int32_t i = 0; i < count; ++i) {
    ZwilRecord record{};
    record.StructSize = sizeof record;
    EXPECT_EQ(zwil_record_get(i, &record, nullptr, 0), ZWIL_OK);
    // Three texts lie end to end, each with one byte after it. Lengths 5, 5 and 4 need 17 bytes,
    // and the directory starts at 12.
    std::string texts(record.NameLength + record.FoldedNameLength + record.DirectoryLength + 3,
                      '\x7f');
    EXPECT_EQ(zwil_record_get(i, &record, texts.data(), static_cast<std::uint32_t>(texts.size())),
              ZWIL_OK);
    const std::string name = texts.substr(0, record.NameLength);
    const std::string directory =
        texts.substr(record.NameLength + record.FoldedNameLength + 2, record.DirectoryLength);
    found.push_back({record.SetNumber, directory + "|" + name});
  }
  // An empty list has no last record to compare with the set count.
  if (!found.empty()) {
    EXPECT_EQ(static_cast<std::uint32_t>(zwil_set_count()), found.back().Set);
  }
  return found;
}

std::set<std::vector<std::string>> FilesOfSets(const std::vector<SetFile>& sets) {
  std::vector<std::vector<std::string>> numbered;
  for (const SetFile& file : sets) {
    // Set numbers start at 1, so set 3 needs three slots and goes into index 2.
    if (numbered.size() < file.Set) numbered.resize(file.Set);
    numbered[file.Set - 1].push_back(file.Path);
  }
  // Paths keep their order within a set, while equal sets merge into one.
  return {numbered.begin(), numbered.end()};
}

void PrintTo(const FoundProblem& problem, std::ostream* out) {
  *out << "{" << problem.Kind << ", " << problem.Error << ", " << problem.Path << "}";
}

std::vector<FoundProblem> ReadProblems() {
  std::vector<FoundProblem> found;
  const std::int32_t count = zwil_problem_count();
  EXPECT_GE(count, 0);
  for (std::int32_t i = 0; i < count; ++i) {
    ZwilProblem problem{};
    problem.StructSize = sizeof problem;
    EXPECT_EQ(zwil_problem_get(i, &problem, nullptr, 0), ZWIL_OK);
    std::string path(problem.PathLength + 1, '\0');
    EXPECT_EQ(zwil_problem_get(i, &problem, path.data(), problem.PathLength + 1), ZWIL_OK);
    // Drops the terminator's byte, which would make otherwise equal paths differ.
    path.pop_back();
    found.push_back({problem.Kind, problem.Error, path});
  }
  return found;
}

}  // namespace zwil::testing
