/*
 * Checks the window's Japanese wording: the count of unsearched places, and the text made from a
 * problem's kind and error number.
 */
#include "search_problem_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zwilscan.h"

namespace zwil::results {
namespace {

TEST(UnsearchedPlacesText, CountsThePlacesAndSaysNothingForNone) {
  EXPECT_EQ(UnsearchedPlacesText(0), "");
  EXPECT_EQ(UnsearchedPlacesText(1), "検索できなかった場所：1件");
  EXPECT_EQ(UnsearchedPlacesText(12345), "検索できなかった場所：12345件");
}

TEST(SearchProblemText, SaysWhatFailedAndWhyForEveryKind) {
  // Taken from the C library at run time, so the expectation does not depend on its wording of the
  // error.
  const std::string denied = std::strerror(EACCES);
  const std::vector<std::pair<SearchProblem, std::string>> cases = {
      {{ZWIL_PROBLEM_OPEN_DIRECTORY, EACCES, "/a"}, "ディレクトリを開けません：" + denied},
      {{ZWIL_PROBLEM_READ_DIRECTORY, EIO, "/a"},
       "ディレクトリの読み込みが途中で失敗しました：" + std::string(std::strerror(EIO))},
      {{ZWIL_PROBLEM_PATH_TOO_LONG, 0, "/a"},
       "パスが長すぎるか階層が深すぎるため検索しませんでした"},
      {{ZWIL_PROBLEM_READ_ATTRIBUTES, ENOENT, "/a"},
       "サイズと日時を読み込めません：" + std::string(std::strerror(ENOENT))},
      {{ZWIL_PROBLEM_READ_CONTENTS, EACCES, "/a"}, "内容を読み込めません：" + denied},
      {{ZWIL_PROBLEM_FILE_CHANGED, 0, "/a"}, "読み込み中にファイルが変更されました"},
      {{99, 0, "/a"}, "不明な問題（種類 99）"},
  };
  // Cases with error 0 expect no colon or system text after the message, and the path /a appears
  // in none of them. Kind 99 stands for a kind without a text of its own.
  for (const auto& [problem, text] : cases) EXPECT_EQ(SearchProblemText(problem), text);
}

}  // namespace
}  // namespace zwil::results
