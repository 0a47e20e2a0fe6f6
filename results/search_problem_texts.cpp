/*
 * Puts search problems into words for people. WhatFailed looks the kind up in one table holding
 * both languages, and SearchProblemText builds on its Japanese text; the two UnsearchedPlaces
 * functions only need a count.
 */
#include "search_problem_texts.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "zwilscan.h"

namespace zwil::results {
namespace {

struct ProblemWords {
  std::int32_t kind;
  const char* english;
  const char* japanese;
};

// zwil-cli takes paths of any length, so for it only the walk's depth bounds a path; the
// window also meets the length its settings allow.
const std::string kTooDeepEnglish =
    "nested too deep (" + std::to_string(ZWIL_MAX_DEPTH) + " directories at most), not searched";

// The table stores a pointer into kTooDeepEnglish, so that string must stay defined above it:
// objects in one source file are initialized in order of definition.
const std::array<ProblemWords, 6> kProblemWords = {{
    {ZWIL_PROBLEM_OPEN_DIRECTORY, "cannot list directory", "ディレクトリを開けません"},
    {ZWIL_PROBLEM_READ_DIRECTORY, "directory listing broke off",
     "ディレクトリの読み込みが途中で失敗しました"},
    {ZWIL_PROBLEM_PATH_TOO_LONG, kTooDeepEnglish.c_str(),
     "パスが長すぎるか階層が深すぎるため検索しませんでした"},
    {ZWIL_PROBLEM_READ_ATTRIBUTES, "cannot read size and times", "サイズと日時を読み込めません"},
    {ZWIL_PROBLEM_READ_CONTENTS, "cannot read contents", "内容を読み込めません"},
    {ZWIL_PROBLEM_FILE_CHANGED, "file changed while it was read",
     "読み込み中にファイルが変更されました"},
}};

}  // namespace

std::string WhatFailed(const SearchProblem& problem, ProblemLanguage language) {
  for (const ProblemWords& words : kProblemWords) {
    if (words.kind != problem.kind) continue;
    return language == ProblemLanguage::English ? words.english : words.japanese;
  }
  // A kind without a row in the table still gives a usable text that carries its number.
  const std::string number = std::to_string(problem.kind);
  return language == ProblemLanguage::English ? "problem of kind " + number
                                              : "不明な問題（種類 " + number + "）";
}

// Only 1 takes the singular; 0 gives "0 places could not be searched", while the Japanese text
// below is empty for 0.
std::string UnsearchedPlacesLine(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " place" : " places") + " could not be searched";
}

std::string UnsearchedPlacesText(std::size_t count) {
  if (count == 0) return {};
  return "検索できなかった場所：" + std::to_string(count) + "件";
}

std::string SearchProblemText(const SearchProblem& problem) {
  std::string text = WhatFailed(problem, ProblemLanguage::Japanese);
  // For 0 strerror would add a text that names no failure. Its wording follows the process's
  // locale, so it need not be Japanese.
  if (problem.error != 0) text += "：" + std::string(std::strerror(problem.error));
  return text;
}

}  // namespace zwil::results
