// A test fixture that gives each test a fresh engine, a temporary tree and the engine's
// diagnostics.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "debug_output.h"
#include "search_engine.h"
#include "support/search_runner.h"
#include "support/temp_tree.h"
#include "zwilscan.h"

namespace zwil::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZwilCreateObj(), 0);
    SetDebugSink([this](std::string_view message) {
      std::lock_guard lock(messagesMutex_);
      messages_.emplace_back(message);
    });
  }
  void TearDown() override {
    ZwilDestroyObj();
    SetDebugSink({});
    SearchEngine::SetChecksumFunctionForTesting({});
    SearchEngine::SetFileSystemForTesting(nullptr);
  }

  std::vector<std::string> DebugMessages() {
    std::lock_guard lock(messagesMutex_);
    return messages_;
  }

  TempTree tree_;

 private:
  std::mutex messagesMutex_;
  std::vector<std::string> messages_;
};

}  // namespace zwil::testing
