/*
 * Checks through the file system what zwil::OperationLog writes, relying on the fixture's
 * XDG_STATE_HOME to keep its output under Root().
 */
#include "operation_log.h"

#include <gtest/gtest.h>

#include "log_test_fixture.h"

namespace scrivo::testing {
namespace {

using OperationLogTest = LogTest;

TEST_F(OperationLogTest, WritesToZwilLogInStateHome) {
  zwil::OperationLog log;
  log.Write(zwil::OperationLog::kOperationLine, "before Init: dropped");
  EXPECT_EQ(log.LogHandle(), 0u);

  // Level 3 drops the operation line but keeps the message line. The exact comparison below also
  // proves that the line before Init was not held back.
  log.Init({.Level = 3, .Enable = 1, .Date = 0});
  EXPECT_NE(log.LogHandle(), 0u);
  log.Write(zwil::OperationLog::kOperationLine, "below the level");
  log.Write(zwil::OperationLog::kMessageLine, "メッセージ出力：[完了]");
  EXPECT_EQ(ReadFile(Root() / "state" / "Zwil" / "Zwil.log"), "メッセージ出力：[完了]\n");
}

TEST_F(OperationLogTest, DefaultSettingsTouchNothing) {
  zwil::OperationLog log;
  log.Init({});
  log.Write(zwil::OperationLog::kMessageLine, "off by default");
  EXPECT_FALSE(std::filesystem::exists(Root() / "state"));
}

}  // namespace
}  // namespace scrivo::testing
