// zwil-window-search-benchmark: a real search in the window, from the click on the execute
// button to the results on screen, and what the process holds at its peak. It searches one
// directory with one criterion and reports:
//   - the search itself (click until the engine's thread has ended);
//   - from the end of the search to the results shown in the list view and painted;
//   - scrolling the list: single wheel steps, each painted, and a jump to the last row;
//   - the peak resident memory of the whole process (VmHWM), also per file searched, and the
//     heap the loaded records take.
//
//   zwil-window-search-benchmark DIRECTORY [name|size|content]
//
// It runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise, and keeps HOME and
// the XDG directories inside a temporary directory, so the user's settings are not touched.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "APPDEF.h"
#include "MainForm.h"
#include "directory_chooser.h"
#include "result_grid_model.h"
#include "wheel_event.h"

namespace {

using zwil::bench::Wheel;

using Clock = std::chrono::steady_clock;

// The CPU time the calling thread has used.
double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A line of /proc/self/status, in kB ("VmHWM", "VmRSS").
long long StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
  }
  return -1;
}

class OneDirectory : public zwil::DirectoryChooser {
 public:
  explicit OneDirectory(QString directory) : directory_(std::move(directory)) {}
  std::optional<QString> Choose(QWidget*, const QString&, const QString&) override {
    return directory_;
  }

 private:
  QString directory_;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zwil-window-search-benchmark DIRECTORY [name|size|content]\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  const std::string criterion = argc > 2 ? argv[2] : "name";
  const char* radio = criterion == "size"      ? "rbMatchSize"
                      : criterion == "content" ? "rbMatchBinary"
                                               : "rbMatchFilename";
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
    qputenv(variable, home.path().toLocal8Bit());
  }
  QApplication application(argc, argv);

  TMainForm form;
  OneDirectory chooser(root);
  form.SetDirectoryChooser(&chooser);
  form.StartInstance();
  form.findChild<QPushButton*>(QStringLiteral("btnAddDirecroty"))->click();
  form.findChild<QRadioButton*>(QString::fromLatin1(radio))->setChecked(true);
  auto* grid = form.findChild<QTableView*>(QStringLiteral("lsSearchResult"));
  QApplication::processEvents();
  const long long rss_before_kb = StatusKilobytes("VmRSS");

  // The run's own status texts mark the end of the search and the end of the run.
  // The main thread's CPU time is taken too: on a busy machine the wall time shows the other
  // processes as well.
  Clock::time_point search_end, loaded, finished;
  double search_end_cpu = 0, loaded_cpu = 0, finished_cpu = 0;
  QObject::connect(&form, &TMainForm::StatusTextChanged, [&](const QString& text) {
    if (text == QString::fromUtf8(APPDEF::StatusCheckingDuplicates)) {
      search_end = Clock::now();
      search_end_cpu = ThreadCpuMilliseconds();
    }
    if (text == QString::fromUtf8(APPDEF::StatusShowingDuplicates)) {
      loaded = Clock::now();
      loaded_cpu = ThreadCpuMilliseconds();
    }
    if (text == QString::fromUtf8(APPDEF::StatusSearchFinished)) {
      finished = Clock::now();
      finished_cpu = ThreadCpuMilliseconds();
    }
  });
  const auto start = Clock::now();
  form.findChild<QPushButton*>(QStringLiteral("btnExecute"))->click();
  QApplication::processEvents();
  grid->viewport()->repaint();
  const auto shown = Clock::now();
  const double shown_cpu = ThreadCpuMilliseconds();
  const long long files =
      form.findChild<QLabel*>(QStringLiteral("lblNumberOfFiles"))->text().toLongLong();
  const int rows = form.ShownRowCount();

  std::printf("zwil-window-search-benchmark: %s, criterion %s, platform %s\n", argv[1],
              criterion.c_str(), qPrintable(QGuiApplication::platformName()));
  std::printf("search: %.0f ms for %lld files met, %d duplicated files listed\n",
              MillisecondsBetween(start, search_end), files, rows);
  std::printf(
      "search end to results shown and painted: %.0f ms (loading %.0f ms, filling the grid "
      "%.0f ms, painting %.0f ms)\n",
      MillisecondsBetween(search_end, shown), MillisecondsBetween(search_end, loaded),
      MillisecondsBetween(loaded, finished), MillisecondsBetween(finished, shown));
  std::printf(
      "  the same in CPU time of the window's thread: %.0f ms (loading %.0f ms, filling %.0f "
      "ms, painting %.0f ms)\n",
      shown_cpu - search_end_cpu, loaded_cpu - search_end_cpu, finished_cpu - loaded_cpu,
      shown_cpu - finished_cpu);

  // Scrolling: single wheel steps from the top, each painted, then the last row.
  constexpr int kSteps = 1000;
  double slowest_step_ms = 0;
  auto scroll_start = Clock::now();
  for (int i = 0; i < kSteps; ++i) {
    const auto one = Clock::now();
    Wheel(grid->viewport(), -QWheelEvent::DefaultDeltasPerStep);
    grid->viewport()->repaint();
    slowest_step_ms = std::max(slowest_step_ms, MillisecondsBetween(one, Clock::now()));
  }
  const double scroll_ms = MillisecondsBetween(scroll_start, Clock::now());
  scroll_start = Clock::now();
  grid->scrollToBottom();
  grid->viewport()->repaint();
  const double bottom_ms = MillisecondsBetween(scroll_start, Clock::now());
  std::printf(
      "scroll %d wheel steps, each painted: %.1f ms (slowest %.2f ms); to the last row: "
      "%.1f ms\n",
      kSteps, scroll_ms, slowest_step_ms, bottom_ms);

  const long long peak_kb = StatusKilobytes("VmHWM");
  const std::size_t records = form.ResultRecords().MemoryBytes();
  std::printf(
      "peak resident memory: %lld MB (%lld MB before the search), %.0f bytes per file "
      "searched\n",
      peak_kb / 1024, rss_before_kb / 1024,
      files > 0 ? static_cast<double>(peak_kb) * 1024.0 / static_cast<double>(files) : 0.0);
  std::printf("the loaded records: %zu MB, %.0f bytes per listed file\n", records >> 20,
              rows > 0 ? static_cast<double>(records) / rows : 0.0);
  return 0;
}
