#include "platform/process_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/file_descriptor.h"

extern char** environ;

namespace zwil::platform {
namespace {

// Everything the started program needs, prepared before forking: after a fork in a process
// with threads the child may only make async-signal-safe calls, so it must not allocate.
struct LaunchPlan {
  std::vector<std::string> Candidates;  // where the program may be, in the order to try
  std::vector<std::string> Arguments;
  std::vector<char*> ArgumentPointers;  // into Arguments, ending with a null pointer
  char** Environment = nullptr;
};

// The places to look for the program `name`: `name` itself when it holds a '/', else each
// directory of PATH (the system's default list when PATH is unset). Empty PATH entries, which
// would mean the current directory, are skipped: the current directory is wherever the user
// happened to start the program, not a place to take helpers from.
std::vector<std::string> CandidatePaths(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return {name};
  std::string searchPath;
  if (const char* path = std::getenv("PATH")) {
    searchPath = path;
  } else {
    searchPath.resize(::confstr(_CS_PATH, nullptr, 0));
    ::confstr(_CS_PATH, searchPath.data(), searchPath.size());
    searchPath.resize(searchPath.find('\0'));
  }
  std::vector<std::string> candidates;
  std::string_view rest = searchPath;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view directory = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (directory.empty()) continue;
    std::string candidate(directory);
    if (candidate.back() != '/') candidate += '/';
    candidates.push_back(candidate + name);
  }
  return candidates;
}

// Sends `error` to the waiting caller and ends this child.
[[noreturn]] void ReportFailure(int reportFd, int error) {
  [[maybe_unused]] const ssize_t written = ::write(reportFd, &error, sizeof error);
  ::_exit(127);
}

// Runs in the grandchild: gives the program clean standard streams, signals and session, then
// replaces this process with it. The report pipe closes by itself on a successful exec.
[[noreturn]] void RunProgram(const LaunchPlan& plan, int reportFd) {
  // Keep the report pipe clear of the standard descriptors about to be replaced (the caller may
  // have had one of them closed, so that the pipe got its number).
  if (reportFd <= STDERR_FILENO) {
    const int moved = ::fcntl(reportFd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) ::_exit(127);
    ::close(reportFd);
    reportFd = moved;
  }
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) ReportFailure(reportFd, errno);
  if (::dup2(null, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0) {
    ReportFailure(reportFd, errno);
  }
  if (::fcntl(STDERR_FILENO, F_GETFD) < 0 && ::dup2(null, STDERR_FILENO) < 0) {
    ReportFailure(reportFd, errno);
  }
  // No other descriptor of the caller reaches the program. Where close_range is missing, those
  // opened with close-on-exec still close.
  if (null > STDERR_FILENO) ::close(null);
  if (reportFd > STDERR_FILENO + 1) ::close_range(STDERR_FILENO + 1, reportFd - 1, 0);
  ::close_range(reportFd + 1, ~0U, 0);

  // A session of its own: a signal meant for the caller's terminal or process group (Ctrl-C)
  // does not reach the program.
  ::setsid();
  // Ignored signals and the calling thread's signal mask would survive the exec.
  struct sigaction defaultAction = {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigemptyset(&defaultAction.sa_mask);
  for (int number = 1; number < NSIG; ++number) ::sigaction(number, &defaultAction, nullptr);
  sigset_t noSignals;
  ::sigemptyset(&noSignals);
  ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);

  int error = ENOENT;
  for (const std::string& candidate : plan.Candidates) {
    ::execve(candidate.c_str(), plan.ArgumentPointers.data(), plan.Environment);
    // Like the shell, tell of a program that was found but could not run rather than of the
    // places where it was not.
    if (errno != ENOENT && errno != ENOTDIR) error = errno;
  }
  ReportFailure(reportFd, error);
}

bool WaitForExit(pid_t child) {
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(child, &status, 0);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    // The caller ignores SIGCHLD, or some other part of it reaps all children: the child is
    // gone, and the report pipe alone tells whether the program started.
    return errno == ECHILD;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool LaunchDetached(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  LaunchPlan plan;
  plan.Candidates = CandidatePaths(arguments.front());
  if (plan.Candidates.empty()) return false;
  plan.Arguments = arguments;
  for (std::string& argument : plan.Arguments) plan.ArgumentPointers.push_back(argument.data());
  plan.ArgumentPointers.push_back(nullptr);
  plan.Environment = environ;

  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  FileDescriptor reportReader(pipeEnds[0]);
  FileDescriptor reportWriter(pipeEnds[1]);

  // Fork twice: the first child starts the program as its own child and ends at once, so the
  // program is handed to the system's reaper and the caller waits only for that short-lived
  // first child. No child of the caller outlives this call.
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(reportReader.Get());
    const pid_t grandchild = ::_Fork();
    if (grandchild < 0) ReportFailure(reportWriter.Get(), errno);
    if (grandchild == 0) RunProgram(plan, reportWriter.Get());
    ::_exit(0);
  }
  reportWriter.Close();
  const bool childEnded = WaitForExit(child);

  // Nothing arrives once the program runs: the exec closed the pipe. A number is the error of a
  // failed start.
  int error = 0;
  ssize_t got;
  do {
    got = ::read(reportReader.Get(), &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  return childEnded && got == 0;
}

}  // namespace zwil::platform
