/*
 * Builds file and directory names by drawing words and extensions from fixed tables with the
 * caller's random source, so a name depends on how far that source has advanced. Uniqueness comes
 * from a serial the caller supplies, not from any record kept here. The case functions work on
 * single bytes and touch ASCII letters only.
 */
#include "name_vocabulary.h"

#include <array>
#include <string_view>

namespace zwil::bench {
namespace {

constexpr std::array<std::string_view, 40> kWords = {
    "photo", "image",  "report",   "notes",   "readme",  "index",  "main",   "config",
    "data",  "backup", "invoice",  "summary", "draft",   "final",  "track",  "song",
    "video", "thumb",  "cache",    "log",     "test",    "util",   "module", "page",
    "style", "script", "chapter",  "scan",    "receipt", "letter", "budget", "plan",
    "todo",  "list",   "Makefile", "License", "Setup",   "DSC",    "IMG",    "Holiday"};

constexpr std::array<std::string_view, 24> kJapaneseWords = {
    "写真",         "資料", "会議", "報告書", "議事録", "見積書",   "請求書",       "画像",
    "音楽",         "動画", "旅行", "家族",   "さくら", "ひまわり", "テスト",       "データ",
    "バックアップ", "メモ", "日記", "東京",   "大阪",   "京都",     "ｒｅａｄｍｅ", "ノート"};

constexpr std::array<std::string_view, 20> kExtensions = {
    "txt", "jpg", "png", "pdf",  "doc", "md",  "cpp", "h",   "json", "xml",
    "csv", "mp3", "log", "html", "js",  "css", "ini", "dat", "JPG",  "TXT"};

constexpr std::array<std::string_view, 12> kDirectoryWords = {
    "src", "docs", "photos", "music", "work", "old", "misc", "2021", "2022", "lib", "tmp", "Share"};

// The table's length is the bound of the draw, so adding or removing a word changes the names a
// given seed yields.
std::string_view Pick(RandomSource& random, auto const& list) {
  return list[random.Below(list.size())];
}

std::string Word(RandomSource& random, double japaneseShare) {
  return std::string(random.Chance(japaneseShare) ? Pick(random, kJapaneseWords)
                                                  : Pick(random, kWords));
}

// Puts the lowest digit in first and each higher one before it: 123 is 3 * 36 + 15, giving "3f".
// The do loop makes 0 give "0".
std::string Base36(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % 36]);
    value /= 36;
  } while (value != 0);
  return text;
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string CommonFileName(RandomSource& random, double japaneseShare) {
  return Word(random, japaneseShare) + "_" + std::to_string(random.Below(1000)) + "." +
         std::string(Pick(random, kExtensions));
}

// No word holds a '-', so the serial can be read back from between "-u" and the dot, and names
// with different serials differ.
std::string UniqueFileName(RandomSource& random, std::uint64_t serial, double japaneseShare) {
  return Word(random, japaneseShare) + "-u" + Base36(serial) + "." +
         std::string(Pick(random, kExtensions));
}

// The serial follows the word without a separator, which stays unique because no word in either
// table is a prefix of another. With both "lib" and "liba", serials "a1" and "1" would give one
// name.
std::string DirectoryName(RandomSource& random, std::uint64_t serial, double japaneseShare) {
  const std::string word = random.Chance(japaneseShare)
                               ? std::string(Pick(random, kJapaneseWords))
                               : std::string(Pick(random, kDirectoryWords));
  return word + Base36(serial);
}

std::string CaseVariant(RandomSource& random, const std::string& name) {
  std::string variant = name;
  bool hasLetter = false;
  for (char& c : variant) {
    // Bytes of multibyte UTF-8 characters lie outside the ASCII range and are skipped, so Japanese
    // words stay intact.
    if (!IsAsciiLetter(c)) continue;
    hasLetter = true;
    if (random.Chance(0.5)) c = static_cast<char>(c ^ 0x20);
  }
  // Every letter may have kept its case by chance; flipping the first one then guarantees a
  // difference.
  if (hasLetter && variant == name) {
    for (char& c : variant) {
      if (IsAsciiLetter(c)) {
        c = static_cast<char>(c ^ 0x20);
        break;
      }
    }
  }
  return variant;
}

std::string FoldAscii(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return name;
}

}  // namespace zwil::bench
