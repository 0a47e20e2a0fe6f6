// zwil-window-search-benchmark: a real search in the window, from the click on the execute
// button to the results on screen, and what the process holds at its peak. It searches one
// directory with one criterion, in the list view or in the tree view, and reports:
//   - the search itself (click until the engine's thread has ended);
//   - from the end of the search to the results shown and painted: every file in the list, or
//     one node per name in the tree;
//   - scrolling the list or the tree: single wheel steps, each painted, and a jump to the end;
//   - in the tree view, choosing the first and the last node, each set listed and painted;
//   - the peak resident memory of the whole process (VmHWM), also per file searched, and the
//     heap the loaded records take.
//
//   zwil-window-search-benchmark DIRECTORY [name|size|content] [list|tree]
//
// It runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise, and keeps HOME and
// the XDG directories inside a temporary directory, so the user's settings are not touched.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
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

// Single wheel steps from the top of `view`, each painted, then a jump to its end; prints how
// long they took.
void ReportScrolling(QAbstractItemView* view, const char* what) {
  constexpr int kSteps = 1000;
  double slowest_step_ms = 0;
  auto start = Clock::now();
  for (int i = 0; i < kSteps; ++i) {
    const auto one = Clock::now();
    Wheel(view->viewport(), -QWheelEvent::DefaultDeltasPerStep);
    view->viewport()->repaint();
    slowest_step_ms = std::max(slowest_step_ms, MillisecondsBetween(one, Clock::now()));
  }
  const double scroll_ms = MillisecondsBetween(start, Clock::now());
  start = Clock::now();
  view->scrollToBottom();
  view->viewport()->repaint();
  const double bottom_ms = MillisecondsBetween(start, Clock::now());
  std::printf(
      "scroll %d wheel steps, each painted: %.1f ms (slowest %.2f ms); to the last %s: %.1f "
      "ms\n",
      kSteps, scroll_ms, slowest_step_ms, what, bottom_ms);
}

// A left mouse button pressed (or released) at `position` of `viewport`.
void MouseButton(QWidget* viewport, QEvent::Type type, QPoint position) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent event(type, QPointF(position), QPointF(viewport->mapToGlobal(position)),
                    Qt::LeftButton, held, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &event);
}

// A mouse press on node `row` of the tree, as the user chooses a node, until its set is listed
// and painted in the grid; prints how long it took.
void ReportChoosingNode(QTreeView* tree, QTableView* grid, const TMainForm& form, int row,
                        const char* which) {
  const QModelIndex node = tree->model()->index(row, 0);
  tree->scrollTo(node);
  tree->viewport()->repaint();
  const QPoint centre = tree->visualRect(node).center();
  const auto start = Clock::now();
  MouseButton(tree->viewport(), QEvent::MouseButtonPress, centre);
  QApplication::processEvents();
  tree->viewport()->repaint();
  grid->viewport()->repaint();
  const double chosen_ms = MillisecondsBetween(start, Clock::now());
  MouseButton(tree->viewport(), QEvent::MouseButtonRelease, centre);
  std::printf("choose the %s node: %d files listed and painted in %.1f ms\n", which,
              form.ShownRowCount(), chosen_ms);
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
    std::fprintf(stderr,
                 "usage: zwil-window-search-benchmark DIRECTORY [name|size|content] "
                 "[list|tree]\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  const std::string criterion = argc > 2 ? argv[2] : "name";
  const char* radio = criterion == "size"      ? "rbMatchSize"
                      : criterion == "content" ? "rbMatchBinary"
                                               : "rbMatchFilename";
  const bool tree_view = argc > 3 && std::string(argv[3]) == "tree";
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
  auto* tree = form.findChild<QTreeView*>(QStringLiteral("SearchResultTree"));
  if (tree_view) form.findChild<QAction*>(QStringLiteral("mnuTreeView"))->trigger();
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
  if (tree_view) tree->viewport()->repaint();
  grid->viewport()->repaint();
  const auto shown = Clock::now();
  const double shown_cpu = ThreadCpuMilliseconds();
  const long long files =
      form.findChild<QLabel*>(QStringLiteral("lblNumberOfFiles"))->text().toLongLong();
  const int rows = form.ResultCount();
  const char* filling = tree_view ? "building the tree" : "filling the grid";

  std::printf("zwil-window-search-benchmark: %s, criterion %s, %s view, platform %s\n", argv[1],
              criterion.c_str(), tree_view ? "tree" : "list",
              qPrintable(QGuiApplication::platformName()));
  std::printf("search: %.0f ms for %lld files met, %d duplicated files listed\n",
              MillisecondsBetween(start, search_end), files, rows);
  if (tree_view) std::printf("the tree: %d nodes\n", tree->model()->rowCount());
  std::printf(
      "search end to results shown and painted: %.0f ms (loading %.0f ms, %s %.0f ms, "
      "painting %.0f ms)\n",
      MillisecondsBetween(search_end, shown), MillisecondsBetween(search_end, loaded), filling,
      MillisecondsBetween(loaded, finished), MillisecondsBetween(finished, shown));
  std::printf(
      "  the same in CPU time of the window's thread: %.0f ms (loading %.0f ms, %s %.0f ms, "
      "painting %.0f ms)\n",
      shown_cpu - search_end_cpu, loaded_cpu - search_end_cpu, filling, finished_cpu - loaded_cpu,
      shown_cpu - finished_cpu);

  if (tree_view) {
    ReportScrolling(tree, "node");
    const int nodes = tree->model()->rowCount();
    if (nodes > 0) {
      ReportChoosingNode(tree, grid, form, 0, "first");
      ReportChoosingNode(tree, grid, form, nodes - 1, "last");
    }
  } else {
    ReportScrolling(grid, "row");
  }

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
