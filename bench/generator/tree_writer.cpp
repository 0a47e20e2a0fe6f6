/*
 * Carries out a plan in two passes: it makes the directories in plan order, then creates each file
 * and streams its seeded contents through one reused buffer. The first failure ends the run with
 * its message in `error`, and whatever was made up to then stays on disk.
 */
#include "tree_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "file_contents.h"

namespace zwil::bench {
namespace {

constexpr std::size_t kChunk = 1 << 20;

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// A write may take only part of the data, so the rest is offered again. An interrupted call is
// repeated; a return of zero counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const unsigned char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool WriteTree(const TreePlan& plan, const std::string& top, std::string& error) {
  for (const std::string& directory : plan.Directories) {
    const std::string path = directory.empty() ? top : top + "/" + directory;
    // An existing directory is an error too. Parents come first in the plan, so no intermediate
    // directories are needed.
    if (::mkdir(path.c_str(), 0755) != 0) {
      error = SystemError("cannot make directory", path);
      return false;
    }
  }
  std::vector<unsigned char> buffer(kChunk);
  for (const PlannedFile& file : plan.Files) {
    const std::string path = top + "/" + plan.RelativePath(file);
    // O_EXCL makes two planned files with one path fail instead of the second replacing the first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      error = SystemError("cannot create", path);
      return false;
    }
    ContentStream contents(file.ContentSeed);
    bool written = true;
    // A file of 2.5 MiB takes steps of 1, 1 and 0.5 MiB; one of size 0 skips the loop and stays
    // empty.
    for (std::uint64_t left = file.Size; left > 0 && written;) {
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
      contents.Fill(buffer.data(), step);
      written = WriteAll(fd, buffer.data(), step);
      left -= step;
    }
    // The message is built before close, which could change errno.
    if (!written) error = SystemError("cannot write", path);
    // Some file systems report a failed write only at close. An earlier write error keeps its own
    // message.
    if (::close(fd) != 0 && written) {
      error = SystemError("cannot close", path);
      written = false;
    }
    if (!written) return false;
  }
  return true;
}

}  // namespace zwil::bench
