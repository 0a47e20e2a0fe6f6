#include "results_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

namespace zwil {
namespace {

std::error_code LastError() {
  return {errno, std::generic_category()};
}

// Writes all of `text` to `fd`.
std::error_code WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// A new file beside `file`, named after it and hidden: ".name.XXXXXXXX". The mode leaves the
// permissions to the umask, as for any file a program creates.
int CreateTemporaryBeside(const std::filesystem::path& file, std::filesystem::path& temporary) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
    temporary = file.parent_path() / ("." + file.filename().native() + suffix);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes the rows to `fd`, in pieces of about 64 KiB.
std::error_code WriteRows(int fd, results::RowForm form, std::span<const results::ResultRow> rows,
                          bool attributesRead, std::int64_t utcOffsetSeconds) {
  results::RowWriter writer(form, attributesRead, utcOffsetSeconds);
  std::string text(writer.Header());
  for (const results::ResultRow& row : rows) {
    writer.Append(text, row);
    if (text.size() >= 64 * 1024) {
      if (const std::error_code error = WriteAll(fd, text)) return error;
      text.clear();
    }
  }
  if (const std::error_code error = WriteAll(fd, text)) return error;
  // The data is on the disk before the name points at it.
  if (::fsync(fd) != 0) return LastError();
  return {};
}

}  // namespace

std::error_code ExportResults(const std::filesystem::path& file, results::RowForm form,
                              std::span<const results::ResultRow> rows, bool attributesRead,
                              std::int64_t utcOffsetSeconds) {
  if (file.filename().empty()) return std::make_error_code(std::errc::is_a_directory);
  std::filesystem::path temporary;
  const int fd = CreateTemporaryBeside(file, temporary);
  if (fd < 0) return LastError();
  std::error_code error = WriteRows(fd, form, rows, attributesRead, utcOffsetSeconds);
  if (::close(fd) != 0 && !error) error = LastError();
  if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) error = LastError();
  if (error) ::unlink(temporary.c_str());
  return error;
}

}  // namespace zwil
