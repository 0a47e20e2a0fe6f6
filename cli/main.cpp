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
#include "duplicate_groups.h"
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

// The one-line progress display on a terminal.
void ShowProgress(const SearchInfo& info, const DuplicatedFileInfo& current) {
  std::string line = "files " + std::to_string(info.FileCount) + ", duplicates " +
                     std::to_string(info.DuplicateCount) + "  ";
  std::string path(current.Directory, ::strnlen(current.Directory, sizeof current.Directory));
  const std::size_t width = TerminalWidth() - 1;
  if (line.size() < width) {
    const std::size_t room = width - line.size();
    // Keep the end of the path, which names the file.
    if (path.size() > room) path = "..." + path.substr(path.size() - room + 3);
    line += path;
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
  const bool showProgress = ::isatty(STDERR_FILENO) != 0;
  bool cancelled = false;
  while (ZwilIsSearching() != 0) {
    if (interrupted && !cancelled) {
      cancelled = true;
      if (ZwilIsActive() != 0) ZwilAbortFileSearching();
    }
    if (showProgress) {
      SearchInfo info{};
      DuplicatedFileInfo current{};
      ZwilGetCurrentSearchResult(&current);
      ZwilGetCurrentSearchInfo(&info);
      ShowProgress(info, current);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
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

void PrintGroup(const Group& group, bool details) {
  for (const auto& record : group) {
    std::string line = FullPath(record);
    if (details) {
      line += '\t' + std::to_string(SizeOf(record)) + '\t' +
              std::string(record.LastWriteTimeText,
                          ::strnlen(record.LastWriteTimeText, sizeof record.LastWriteTimeText));
    }
    std::cout << line << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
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
  bool first = true;
  ForEachRun(options->match, [&](const Group& run) {
    std::vector<Group> groups{run};
    if (options->match == Match::Content) {
      std::vector<std::string> problems;
      groups = SplitByContents(run, problems);
      for (const auto& problem : problems) std::cerr << "zwil-cli: " << problem << "\n";
      if (!problems.empty()) status = 1;
    }
    for (const Group& group : groups) {
      if (!first) std::cout << '\n';
      first = false;
      PrintGroup(group, options->details);
    }
  });
  ZwilDestroyObj();
  std::cout.flush();
  if (!completed) {
    std::cerr << "zwil-cli: search cancelled; the groups above are among the files met before "
                 "the stop\n";
    return 130;
  }
  return status;
}
