// A path of any length, made usable by the system: the system refuses a path of PATH_MAX
// bytes or more, so a longer one is reached a piece at a time, each piece opened relative to
// the directory reached before it. The result is a directory descriptor and the rest of the
// path relative to it, to hand to the *at() calls. anchored_path_posix.cpp is the Linux twin.
#pragma once

namespace zwil::platform {

class AnchoredPath {
 public:
  // Reaches `path`. A path shorter than PATH_MAX costs nothing: the anchor is the current
  // directory and the rest is the path itself.
  explicit AnchoredPath(const char* path);
  ~AnchoredPath();
  AnchoredPath(const AnchoredPath&) = delete;
  AnchoredPath& operator=(const AnchoredPath&) = delete;

  // The directory the rest is relative to (AT_FDCWD for a short path).
  int Directory() const { return directory_; }
  // The rest of the path, shorter than PATH_MAX.
  const char* Rest() const { return rest_; }
  // 0, or the errno of the piece that could not be reached; the anchor is then unusable.
  int Error() const { return error_; }

 private:
  int directory_;
  const char* rest_;
  int error_ = 0;
};

}  // namespace zwil::platform
