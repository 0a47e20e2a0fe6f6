// The words, extensions and spellings the generator builds file and directory names from:
// English words, Japanese words (UTF-8), and case variants of ASCII letters.
#pragma once

#include <cstdint>
#include <string>

#include "random_source.h"

namespace zwil::bench {

// A name such as "report_417.pdf" or "議事録_12.TXT"; `japaneseShare` is the chance of a
// Japanese word. Different calls may give the same name.
std::string CommonFileName(RandomSource& random, double japaneseShare);

// A name that no other call with another `serial` gives, and that CommonFileName never gives:
// "notes-u3f.txt", "写真-u3f.jpg".
std::string UniqueFileName(RandomSource& random, std::uint64_t serial, double japaneseShare);

// A directory name unique for each `serial`.
std::string DirectoryName(RandomSource& random, std::uint64_t serial, double japaneseShare);

// `name` with its ASCII letters in other cases (at least one changed when it has any).
std::string CaseVariant(RandomSource& random, const std::string& name);

// `name` with ASCII A-Z lowered: the key the name criterion groups by.
std::string FoldAscii(std::string name);

}  // namespace zwil::bench
