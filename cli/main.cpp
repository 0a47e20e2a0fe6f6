// zwil-cli: runs one duplicate search with the engine and prints the groups it finds.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "command_line.h"
#include "content_sets.h"
#include "duplicate_groups.h"
#include "output_channel.h"
#include "output_format.h"
#include "progress_line.h"
#include "search_problems.h"
#include "zwilscan.h"

namespace {

using namespace zwil::cli;

// Exit statuses besides 0 (done), 1 (done, with places or files that could not be searched or
// compared) and 2 (usage).
constexpr int kExitNoResults = 3;  // the search could not start, or the output was lost
constexpr int kExitInterrupted = 130;

static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
// A Ctrl-C came.
std::atomic<bool> interrupted{false};
// True from the end of the search on: a Ctrl-C then also stops the comparison and the output.
std::atomic<bool> writingResults{false};
// The results are no longer wanted: a Ctrl-C after the search, or the output was lost.
std::atomic<bool> stopResults{false};

void OnInterrupt(int) {
  interrupted.store(true);
  if (writingResults.load()) stopResults.store(true);
  // A second Ctrl-C ends the program at once.
  std::signal(SIGINT, SIG_DFL);
}

// A file descriptor of 0, 1 or 2 that is closed would be taken by the next file opened, and
// output or messages would land in it. Standard input and error are given /dev/null instead;
// a closed standard output is an error the caller reports.
bool StandardOutputIsOpen() {
  for (const int fd : {STDIN_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
      }
    }
  }
  return !(::fcntl(STDOUT_FILENO, F_GETFD) < 0 && errno == EBADF);
}

// Comparing contents keeps many files open: the soft limit is raised to the hard one, as far as
// the system allows. Returns how many files the comparison may keep open.
std::size_t RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 256;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  // Some are left to the engine, the standard streams and the libraries.
  constexpr rlim_t kReserved = 64;
  constexpr rlim_t kMostUseful = 65536;
  const rlim_t usable = limit.rlim_cur > kReserved ? limit.rlim_cur - kReserved : 0;
  return static_cast<std::size_t>(std::clamp<rlim_t>(usable, 8, kMostUseful));
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::size_t TerminalWidth() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void ShowProgress(const SearchInfo& info) {
  const std::string line = ProgressLine(
      info.FileCount, info.DuplicateCount,
      std::string_view(info.SearchPath, ::strnlen(info.SearchPath, sizeof info.SearchPath)),
      TerminalWidth());
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
}

enum class SearchEnd { Completed, Cancelled, NotStarted };

// Runs the search and polls it until it ends.
SearchEnd RunSearch(const Options& options, const std::vector<std::string>& directories) {
  ZwilStartFileSearching();
  ZwilClearSearchExtension();
  for (const auto& extension : options.extensions) ZwilAddSearchExtension(extension.c_str());
  ZwilSetExtensionSearchType(options.extensions.empty() ? 0 : options.extensionType);
  for (const auto& directory : directories) ZwilAddSearchDirectory(directory.c_str());
  if (ZwilExecFileSearch(1, static_cast<std::int32_t>(options.match), options.details ? 1 : 0,
                         nullptr) != 0) {
    return SearchEnd::NotStarted;
  }
  const bool showProgress = !options.quiet && ::isatty(STDERR_FILENO) != 0;
  // The end of the search is noticed within a poll; the display changes less often.
  constexpr auto kPoll = std::chrono::milliseconds(2);
  constexpr auto kRedraw = std::chrono::milliseconds(100);
  auto nextRedraw = std::chrono::steady_clock::now();
  bool cancelled = false;
  while (ZwilIsSearching() != 0) {
    if (interrupted.load() && !cancelled) {
      cancelled = true;
      if (ZwilIsActive() != 0) ZwilAbortFileSearching();
    }
    if (showProgress && std::chrono::steady_clock::now() >= nextRedraw) {
      SearchInfo info{};
      ZwilGetCurrentSearchInfo(&info);
      ShowProgress(info);
      nextRedraw += kRedraw;
    }
    std::this_thread::sleep_for(kPoll);
  }
  if (showProgress) std::fprintf(stderr, "\r\033[K");
  return cancelled || interrupted.load() ? SearchEnd::Cancelled : SearchEnd::Completed;
}

// Hands out the result records one run at a time (a run: one folded name, and one size where
// the criterion compares sizes), so that only one run is held in memory. Ends early when
// `useRun` returns false.
template <typename UseRun>
void ForEachRun(Match match, UseRun useRun) {
  if (ZwilGetDuplicatedFileInfoSize() <= 0) return;
  Group run;
  DuplicatedFileInfo record;
  for (int status = ZwilGetFirstDuplicatedFileInfo(&record); status == 0;
       status = ZwilGetNextDuplicatedFileInfo(&record)) {
    if (!run.empty() && !InSameRun(run.front(), record, match)) {
      if (!useRun(run)) return;
      run.clear();
    }
    run.push_back(record);
  }
  if (!run.empty()) useRun(run);
}

// Hands out the result records one by one, saying which starts a new run, without holding
// more than the record before. Ends early when `useRecord` returns false.
template <typename UseRecord>
void ForEachRecord(Match match, UseRecord useRecord) {
  if (ZwilGetDuplicatedFileInfoSize() <= 0) return;
  DuplicatedFileInfo buffers[2];
  const DuplicatedFileInfo* previous = nullptr;
  DuplicatedFileInfo* record = &buffers[0];
  for (int status = ZwilGetFirstDuplicatedFileInfo(record); status == 0;
       status = ZwilGetNextDuplicatedFileInfo(record)) {
    if (!useRecord(*record, previous == nullptr || !InSameRun(*previous, *record, match))) return;
    previous = record;
    record = record == &buffers[0] ? &buffers[1] : &buffers[0];
  }
}

struct WrittenResults {
  int status = 0;    // 1 when a file could not be compared, else 0
  bool cut = false;  // the results were no longer wanted before all were written
};

// Writes the results of the finished search.
WrittenResults WriteResults(const Options& options, std::ostream& out, std::size_t mostOpenFiles) {
  WrittenResults written;
  // Sizes and times are in the records when details were asked for or the criterion needs
  // sizes.
  GroupWriter writer(out, options.output, options.details,
                     options.details || options.match != Match::Name);
  writer.Begin();
  const auto wanted = [&] {
    if (!out) stopResults.store(true);
    if (stopResults.load()) written.cut = true;
    return !written.cut;
  };
  if (options.match == Match::Content) {
    ComparisonLimits limits;
    limits.mostOpenFiles = mostOpenFiles;
    limits.stop = &stopResults;
    // Comparing the bytes takes most of the time: the runs are compared on every core. Once
    // the results are no longer wanted, nothing more is written: a run whose comparison was
    // cut short would look complete.
    ContentSetSplitter splitter(
        std::thread::hardware_concurrency(), limits, [&](const ContentSets& sets) {
          if (sets.stopped) written.cut = true;
          if (!wanted()) return;
          for (const Group& group : sets.groups) writer.Write(group);
          for (const auto& problem : sets.problems) {
            std::cerr << "zwil-cli: " << DescribeContentProblem(problem) << "\n";
          }
          if (!sets.problems.empty()) written.status = 1;
        });
    ForEachRun(options.match, [&](const Group& run) {
      if (!wanted()) return false;
      splitter.Add(run);
      return true;
    });
  } else {
    std::size_t count = 0;
    ForEachRecord(options.match, [&](const DuplicatedFileInfo& record, bool startsRun) {
      // The stop is looked at every so often: the records come quickly.
      if (++count % 1024 == 0 && !wanted()) return false;
      writer.WriteFile(record, startsRun);
      return true;
    });
    if (wanted()) writer.Flush();
  }
  out.flush();
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::ios::sync_with_stdio(false);
  const std::size_t mostOpenFiles = RaiseOpenFileLimit();
  if (!StandardOutputIsOpen()) {
    std::cerr << "zwil-cli: standard output is closed: the results would be lost\n";
    return kExitNoResults;
  }
  FileDescriptorBuffer outBuffer(STDOUT_FILENO);
  std::ostream out(&outBuffer);
  // Output that could not be written is told once, at the end; closing standard output tells
  // of a write that failed late (on a network file system, say).
  const auto outputLost = [&] {
    out.flush();
    int error = outBuffer.Error();
    if (error == 0 && ::close(STDOUT_FILENO) != 0 && errno != EINTR) error = errno;
    if (error == 0) return false;
    std::cerr << "zwil-cli: the results could not be written: " << std::strerror(error) << "\n";
    return true;
  };

  std::string error;
  const auto options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "zwil-cli: " << EscapedText(error) << "\n" << UsageText();
    return 2;
  }
  if (options->help || options->version) {
    out << (options->help ? UsageText() : VersionText());
    return outputLost() ? kExitNoResults : 0;
  }

  std::size_t unsearched = 0;
  std::vector<std::string> directories;
  for (const auto& directory : options->directories) {
    if (IsDirectory(directory)) {
      directories.push_back(directory);
    } else {
      std::cerr << "zwil-cli: " << EscapedText(directory) << ": no such directory\n";
      ++unsearched;
    }
  }

  std::signal(SIGINT, OnInterrupt);
  ZwilCreateObj();
  const SearchEnd end = RunSearch(*options, directories);
  if (end == SearchEnd::NotStarted) {
    ZwilDestroyObj();
    std::cerr << "zwil-cli: the search could not be started\n";
    return kExitNoResults;
  }
  // From here on a Ctrl-C stops the comparison and the output; after a cancelled search the
  // handler is no longer installed, and a second Ctrl-C ends the program at once.
  writingResults.store(true);
  if (end == SearchEnd::Completed && interrupted.load()) stopResults.store(true);
  const WrittenResults written = WriteResults(*options, out, mostOpenFiles);
  int status = written.status;

  const auto problems = ReadSearchProblems(zwil_problem_count, zwil_problem_get);
  ZwilDestroyObj();
  for (const auto& problem : problems) {
    std::cerr << "zwil-cli: " << DescribeSearchProblem(problem) << "\n";
  }
  unsearched += problems.size();
  if (unsearched > 0) {
    std::cerr << "zwil-cli: " << UnsearchedPlacesLine(unsearched) << "\n";
    status = 1;
  }

  const bool lost = outputLost();
  if (end == SearchEnd::Cancelled) {
    std::cerr << "zwil-cli: search cancelled; the groups above are among the files met "
                 "before the stop\n";
    return kExitInterrupted;
  }
  if (written.cut && interrupted.load()) {
    std::cerr << "zwil-cli: cancelled; the groups above are only part of the results\n";
    return kExitInterrupted;
  }
  return lost ? kExitNoResults : status;
}
