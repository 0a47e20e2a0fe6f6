/*
 * Checks that joining puts one separator between two parts and that a result too long for the
 * fixed buffer is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"

namespace zwil::platform {
namespace {

struct JoinCase {
  const char* base;
  const char* more;
  const char* expected;  // nullptr: the join is refused
};

TEST(PathAppend, JoinsWithExactlyOneSeparator) {
  // An empty side adds no separator: "" + "name" stays relative, and "/dir" + "" gains no trailing
  // slash.
  const JoinCase cases[] = {
      {"", "name", "name"},           {"/dir", "name", "/dir/name"}, {"/dir/", "name", "/dir/name"},
      {"/dir", "/name", "/dir/name"}, {"/", "name", "/name"},        {"/dir", "*.*", "/dir/*.*"},
      {"/dir", "", "/dir"},
  };
  for (const auto& c : cases) {
    PathBuffer path = {};
    ASSERT_TRUE(JoinPath(path, c.base, c.more)) << c.base << " + " << c.more;
    EXPECT_STREQ(path, c.expected) << c.base << " + " << c.more;
  }
}

TEST(PathAppend, RefusesAResultBeyond260BytesAndKeepsThePath) {
  const std::string base(250, 'd');
  PathBuffer path = {};
  ASSERT_TRUE(JoinPath(path, base, ""));
  EXPECT_TRUE(PathAppend(path, std::string(8, 'n')));  // 250 + 1 + 8 = 259 bytes + terminator
  EXPECT_EQ(std::string(path), base + "/" + std::string(8, 'n'));

  // Starts again from the 250-byte base, since the append above left 259 bytes in the buffer.
  ASSERT_TRUE(JoinPath(path, base, ""));
  EXPECT_FALSE(PathAppend(path, std::string(9, 'n')));  // 260 bytes + terminator
  EXPECT_EQ(std::string(path), base);
  // The base alone leaves no room for the terminator, however short the added name.
  EXPECT_FALSE(JoinPath(path, std::string(260, 'x'), "a"));
}

}  // namespace
}  // namespace zwil::platform
