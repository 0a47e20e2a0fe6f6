// libscrivo exports its two C functions and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(ScrivoExportsTest, OnlyLogInitAndLogOutput) {
  const std::string command = "nm -D --defined-only '" SCRIVO_LIBRARY_PATH "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  ASSERT_EQ(::pclose(pipe.release()), 0) << command << "\n" << output;

  // Lines are "address type name"; the version node of the script shows as an absolute symbol.
  std::set<std::string> exported;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address, type, name;
    fields >> address >> type >> name;
    if (type != "A") exported.insert(name);
  }
  EXPECT_EQ(exported, (std::set<std::string>{"LOGInit", "LOGOutput"})) << output;
}

}  // namespace
