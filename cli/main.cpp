// zwil-cli: runs one duplicate search with the engine and prints the groups it finds.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "copy_action_run.h"
#include "duplicate_groups.h"
#include "open_file_limit.h"
#include "output_channel.h"
#include "output_format.h"
#include "progress_line.h"
#include "search_run.h"
#include "zwilscan.h"

namespace {

using namespace zwil::cli;

// Exit statuses besides 0 (done), 1 (done, with places or files that could not be searched,
// listed by the engine's problems list) and 2 (usage).
constexpr int kExitNoResults = 3;  // the search could not start, or the output was lost
constexpr int kExitInterrupted = 130;

static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
// A Ctrl-C came.
std::atomic<bool> interrupted{false};
// True from the end of the search on: a Ctrl-C then stops the output.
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

// Whether the engine is asked for sizes and times under the name criterion: for --details, and
// for --summary, which adds the sizes up.
bool DetailsWanted(const Options& options) {
  return options.details || options.summary;
}

// Whether the records carry sizes, times and numbers of names: every criterion but the name
// reads them, and so does a search with details or a minimum size.
bool AttributesRead(const Options& options) {
  return DetailsWanted(options) || options.match != Match::Name || options.minimumSize > 0;
}

// Runs the search and polls it until it ends.
SearchEnd RunSearch(const Options& options, const std::vector<std::string>& directories) {
  // Every file is read through the numbered sets, whose texts have no length limit.
  const zwil::results::SearchRequest request{.Directories = directories,
                                             .Extensions = options.extensions,
                                             .ExtensionMode = options.extensionType,
                                             .Criterion = static_cast<std::int32_t>(options.match),
                                             .Details = DetailsWanted(options),
                                             .AnyPathLength = true,
                                             .MinimumSize = options.minimumSize};
  if (!zwil::results::StartSearch(request)) return SearchEnd::NotStarted;
  const bool showProgress = !options.quiet && ::isatty(STDERR_FILENO) != 0;
  // The end of the search is noticed within a poll; the display changes less often.
  constexpr auto kPoll = std::chrono::milliseconds(2);
  constexpr auto kRedraw = std::chrono::milliseconds(100);
  auto nextRedraw = std::chrono::steady_clock::now();
  bool cancelled = false;
  while (zwil::results::SearchIsRunning()) {
    if (interrupted.load() && !cancelled) {
      cancelled = true;
      zwil::results::CancelSearch();
    }
    if (showProgress && std::chrono::steady_clock::now() >= nextRedraw) {
      ShowProgress(zwil::results::SearchProgress());
      nextRedraw += kRedraw;
    }
    std::this_thread::sleep_for(kPoll);
  }
  if (showProgress) std::fprintf(stderr, "\r\033[K");
  return cancelled || interrupted.load() ? SearchEnd::Cancelled : SearchEnd::Completed;
}

// Writes the results of the finished search: the engine's numbered sets, which under the
// contents and bytes criteria it has proved byte for byte, and counts the space they hold into
// `tally`. Returns false when the results were no longer wanted before all were written.
bool WriteResults(const Options& options, std::ostream& out, zwil::results::SpaceTally& tally) {
  GroupWriter writer(out, options.output, options.details, AttributesRead(options),
                     CurrentUtcOffsetSeconds());
  writer.Begin();
  const auto wanted = [&] {
    if (!out) stopResults.store(true);
    return !stopResults.load();
  };
  SetReader reader(zwil_record_count, zwil_records_get);
  SetFile file;
  std::size_t count = 0;
  while (reader.Next(file)) {
    // The stop is looked at every so often: the records come quickly.
    if (++count % 1024 == 0 && !wanted()) return false;
    writer.WriteFile(file);
    tally.Add(file.set, file.size, file.device, file.inode);
  }
  if (!wanted()) return false;
  writer.Flush();
  out.flush();
  return true;
}

// Acts on the copies of every proved set, or lists them in a dry run, and says what was done.
// Returns false when acting stopped before the end (a Ctrl-C, or the report could not be
// written).
bool ActOnSets(const Options& options, std::ostream& out, ActionTotals& totals) {
  CopyActionRun run(options, out, std::cerr, stopResults);
  run.Begin();
  SetReader reader(zwil_record_count, zwil_records_get);
  Group set;
  while (reader.NextSet(set) && run.ActOnSet(set)) {
  }
  run.Flush();
  totals = run.Totals();
  std::cerr << "zwil-cli: " << run.Summary() << "\n";
  if (totals.outputFailed && !options.dryRun) {
    std::cerr << "zwil-cli: the report could not be written: no further file was acted on\n";
  }
  return !totals.stopped && !totals.outputFailed;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::ios::sync_with_stdio(false);
  zwil::results::RaiseOpenFileLimit();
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
  // From here on a Ctrl-C stops the output; after a cancelled search the handler is no longer
  // installed, and a second Ctrl-C ends the program at once.
  writingResults.store(true);
  if (end == SearchEnd::Completed && interrupted.load()) stopResults.store(true);
  const bool acting = options->action != CopyAction::None;
  ActionTotals totals;
  zwil::results::SpaceTally tally;
  bool complete = true;
  if (!acting) {
    complete = WriteResults(*options, out, tally);
  } else if (end == SearchEnd::Completed) {
    // A reader that goes away (a pipe into head) must not end the program between two files
    // without a word: the failed write stops the actions, and the summary says what was done.
    if (!options->dryRun) std::signal(SIGPIPE, SIG_IGN);
    complete = ActOnSets(*options, out, totals);
  }
  int status = totals.refused > 0 ? 1 : 0;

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
  // The summary speaks of the results printed above: none when they were cut short or lost.
  if (options->summary && !acting && complete && !lost) {
    std::cerr << "zwil-cli: " << SummaryLine(tally.Total()) << "\n";
  }
  if (end == SearchEnd::Cancelled) {
    std::cerr << (acting ? "zwil-cli: search cancelled; no file was acted on\n"
                         : "zwil-cli: search cancelled; the groups above are among the files "
                           "met before the stop\n");
    return kExitInterrupted;
  }
  if (totals.stopped) {
    std::cerr << (options->dryRun
                      ? "zwil-cli: cancelled; the list above is only part of the files\n"
                      : "zwil-cli: cancelled; the files after those above were not acted on\n");
    return kExitInterrupted;
  }
  if (!complete && interrupted.load()) {
    std::cerr << "zwil-cli: cancelled; the groups above are only part of the results\n";
    return kExitInterrupted;
  }
  return lost ? kExitNoResults : status;
}
