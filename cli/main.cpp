// zwil-cli: runs one duplicate search with the engine and prints the groups it finds.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "output_format.h"
#include "zwilscan.h"

namespace {

using namespace zwil::cli;

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
  interrupted = 1;
  // A second Ctrl-C ends the program at once.
  std::signal(SIGINT, SIG_DFL);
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

// The one-line progress display on a terminal: files met, duplicates, current directory.
void ShowProgress(const SearchInfo& info) {
  std::string line = "files " + std::to_string(info.FileCount) + ", duplicates " +
                     std::to_string(info.DuplicateCount) + "  ";
  // The engine shows the directory as its listing pattern, the path joined with "*.*".
  std::string directory(info.SearchPath, ::strnlen(info.SearchPath, sizeof info.SearchPath));
  if (directory.ends_with("*.*")) directory.resize(directory.size() - 3);
  if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  const std::size_t width = TerminalWidth() - 1;
  if (line.size() < width) {
    const std::size_t room = width - line.size();
    // Keep the end of the path, which names the deepest directory.
    if (directory.size() > room) directory = "..." + directory.substr(directory.size() - room + 3);
    line += directory;
  }
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
}

// Runs the search and polls it; returns false when the user cancelled it.
bool RunSearch(const Options& options, const std::vector<std::string>& directories) {
  ZwilStartFileSearching();
  ZwilClearSearchExtension();
  for (const auto& extension : options.extensions) ZwilAddSearchExtension(extension.c_str());
  ZwilSetExtensionSearchType(options.extensions.empty() ? 0 : options.extensionType);
  for (const auto& directory : directories) ZwilAddSearchDirectory(directory.c_str());
  if (ZwilExecFileSearch(1, static_cast<std::int32_t>(options.match), options.details ? 1 : 0,
                         nullptr) != 0) {
    std::cerr << "zwil-cli: the search could not be started\n";
    return true;
  }
  const bool showProgress = !options.quiet && ::isatty(STDERR_FILENO) != 0;
  // The end of the search is noticed within a poll; the display changes less often.
  constexpr auto kPoll = std::chrono::milliseconds(2);
  constexpr auto kRedraw = std::chrono::milliseconds(100);
  auto nextRedraw = std::chrono::steady_clock::now();
  bool cancelled = false;
  while (ZwilIsSearching() != 0) {
    if (interrupted && !cancelled) {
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
  return !cancelled && !interrupted;
}

// Hands out the result records one run at a time (a run: one folded name, and one size where
// the criterion compares sizes), so that only one run is held in memory.
template <typename UseRun>
void ForEachRun(Match match, UseRun useRun) {
  if (ZwilGetDuplicatedFileInfoSize() <= 0) return;
  Group run;
  DuplicatedFileInfo record;
  for (int status = ZwilGetFirstDuplicatedFileInfo(&record); status == 0;
       status = ZwilGetNextDuplicatedFileInfo(&record)) {
    if (!run.empty() && !InSameRun(run.front(), record, match)) {
      useRun(run);
      run.clear();
    }
    run.push_back(record);
  }
  if (!run.empty()) useRun(run);
}

// Hands out the result records one by one, saying which starts a new run, without holding
// more than the record before.
template <typename UseRecord>
void ForEachRecord(Match match, UseRecord useRecord) {
  if (ZwilGetDuplicatedFileInfoSize() <= 0) return;
  DuplicatedFileInfo buffers[2];
  const DuplicatedFileInfo* previous = nullptr;
  DuplicatedFileInfo* record = &buffers[0];
  for (int status = ZwilGetFirstDuplicatedFileInfo(record); status == 0;
       status = ZwilGetNextDuplicatedFileInfo(record)) {
    useRecord(*record, previous == nullptr || !InSameRun(*previous, *record, match));
    previous = record;
    record = record == &buffers[0] ? &buffers[1] : &buffers[0];
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::ios::sync_with_stdio(false);
  std::string error;
  const auto options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "zwil-cli: " << error << "\n" << UsageText();
    return 2;
  }
  if (options->help) {
    std::cout << UsageText();
    return 0;
  }
  if (options->version) {
    std::cout << VersionText();
    return 0;
  }

  int status = 0;
  std::vector<std::string> directories;
  for (const auto& directory : options->directories) {
    if (IsDirectory(directory)) {
      directories.push_back(directory);
    } else {
      std::cerr << "zwil-cli: " << directory << ": no such directory\n";
      status = 1;
    }
  }

  std::signal(SIGINT, OnInterrupt);
  ZwilCreateObj();
  const bool completed = RunSearch(*options, directories);
  // Sizes and times are in the records when details were asked for or the criterion needs
  // sizes.
  GroupWriter writer(std::cout, options->output, options->details,
                     options->details || options->match != Match::Name);
  writer.Begin();
  if (options->match == Match::Content) {
    // Comparing the bytes takes most of the time: the runs are compared on every core.
    ContentSetSplitter splitter(std::thread::hardware_concurrency(), [&](const ContentSets& sets) {
      for (const Group& group : sets.groups) writer.Write(group);
      for (const auto& problem : sets.problems) std::cerr << "zwil-cli: " << problem << "\n";
      if (!sets.problems.empty()) status = 1;
    });
    ForEachRun(options->match, [&](const Group& run) { splitter.Add(run); });
  } else {
    ForEachRecord(options->match, [&](const DuplicatedFileInfo& record, bool startsRun) {
      writer.WriteFile(record, startsRun);
    });
    writer.Flush();
  }
  ZwilDestroyObj();
  std::cout.flush();
  if (!completed) {
    std::cerr << "zwil-cli: search cancelled; the groups above are among the files met "
                 "before the stop\n";
    return 130;
  }
  return status;
}
