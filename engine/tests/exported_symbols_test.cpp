// The shared library exports the twenty Zwil functions, the zwil_* functions of its additive
// interface, and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// Reads the symbols from the built library itself and compares whole sets, so a missing name fails
// the test just as an extra one does. A function added to or taken out of the interface must be
// changed in the list too.
TEST(ExportedSymbols, OnlyTheTwentyFunctionsAndTheAdditiveInterface) {
  // The dynamic table is what other programs link against; undefined entries, which the library
  // merely imports, are left out.
  const std::string command = std::string("nm -D --defined-only ") + ZWILSCAN_LIBRARY_PATH;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> symbols;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    // "ADDRESS TYPE NAME"
    std::string text(line);
    // fgets keeps the line end, which would otherwise become part of the symbol name.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const auto last = text.rfind(' ');
    // The type is the one letter after the first space, the name all that follows the last. In
    // "0000000000001130 T ZwilCopyFile" these are positions 17 and 19.
    const std::string type = text.substr(text.find(' ') + 1, 1);
    if (type == "T" || type == "D" || type == "B" || type == "W" || type == "V" || type == "R" ||
        type == "i") {
      symbols.insert(text.substr(last + 1));
    }
  }
  // The exit status of nm arrives here. Checking it first keeps a failed command from looking like
  // a library without exports.
  ASSERT_EQ(::pclose(pipe), 0);
  const std::set<std::string> expected = {
      "ZwilAbortFileSearching",
      "ZwilAddSearchDirectory",
      "ZwilAddSearchExtension",
      "ZwilClearSearchExtension",
      "ZwilCopyFile",
      "ZwilCreateObj",
      "ZwilDeleteFile",
      "ZwilDestroyObj",
      "ZwilExecFileSearch",
      "ZwilGetCurrentSearchInfo",
      "ZwilGetCurrentSearchResult",
      "ZwilGetDuplicatedFileInfoSize",
      "ZwilGetFirstDuplicatedFileInfo",
      "ZwilGetNextDuplicatedFileInfo",
      "ZwilIsActive",
      "ZwilIsSearching",
      "ZwilMoveFile",
      "ZwilSetExtensionSearchType",
      "ZwilShellExecute",
      "ZwilStartFileSearching",
      "zwil_check_file",
      "zwil_delete_copy",
      "zwil_exec_search",
      "zwil_interface_version",
      "zwil_link_copy",
      "zwil_problem_count",
      "zwil_problem_get",
      "zwil_record_count",
      "zwil_record_get",
      "zwil_records_get",
      "zwil_set_any_path_length",
      "zwil_set_count",
      "zwil_set_minimum_size",
      "zwil_share_blocks",
  };
  EXPECT_EQ(symbols, expected);
}

}  // namespace
