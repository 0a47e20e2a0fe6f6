/*
 * Each record owns a copy of its path, so callers may reuse their buffers; running out of memory
 * costs only that record.
 */
#include "problem_list.h"

#include <new>

namespace zwil {

void ProblemList::Add(ProblemKind kind, int error, std::string_view path) noexcept {
  try {
    problems_.push_back(Problem{kind, error, std::string(path)});
  } catch (const std::bad_alloc&) {
    ++lost_;
  }
}

void ProblemList::Add(ProblemKind kind, int error, std::string_view directory,
                      std::string_view name) noexcept {
  try {
    std::string path;
    path.reserve(directory.size() + 1 + name.size());
    path.append(directory);
    // "/" and "a" give "/a", "/d" and "a" give "/d/a"; an empty directory adds no separator.
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    problems_.push_back(Problem{kind, error, std::move(path)});
  } catch (const std::bad_alloc&) {
    ++lost_;
  }
}

void ProblemList::Clear() noexcept {
  // Swapping with a temporary frees the storage, which clear() would keep as capacity.
  std::vector<Problem>().swap(problems_);
  lost_ = 0;
}

}  // namespace zwil
