// zwil-grid-benchmark: how fast the window shows and works a large result. It fills the result
// records with synthetic duplicated files (100,000 unless a count is given), of which 1,000 are
// real files in a temporary directory, and times on the window itself:
//   - showing the records in the list view (ShowSearchResults and the paint that follows),
//     and building the tree of the tree view;
//   - marking rows one by one, each mark painted;
//   - scrolling with the wheel, one step at a time, each step painted;
//   - deleting the 1,000 real files, marked across the whole list, answered "Yes to all", and
//     closing the list up.
// It also reports how much the process grew while the grid took the records.
//
//   zwil-grid-benchmark [RECORD-COUNT]
//
// It runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise, and keeps HOME and
// the XDG directories inside a temporary directory, so the user's settings are not touched.
#include <malloc.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "MainForm.h"
#include "message_dialog.h"
#include "result_grid_model.h"
#include "wheel_event.h"

namespace {

using zwil::bench::Wheel;

using Clock = std::chrono::steady_clock;

constexpr int kRealFiles = 1000;

// Answers every question with "Yes to all", or "Yes" where that is not offered: the question
// about sets that would lose their last file goes on.
class YesToAll : public zwil::MessagePresenter {
 public:
  std::int32_t Show(QWidget*, const QString&, zwil::MessageKind, zwil::MessageButtonSet buttons,
                    std::optional<zwil::MessageButton>) override {
    ++questions;
    const bool to_all = (buttons & zwil::ButtonBit(zwil::MessageButton::YesToAll)) != 0;
    return zwil::MessageButtonResult(to_all ? zwil::MessageButton::YesToAll
                                            : zwil::MessageButton::Yes);
  }
  int questions = 0;
};

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The bytes the process holds from the heap.
long long HeapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
}

void CopyText(char* field, std::size_t size, const std::string& text) {
  std::memcpy(field, text.data(), std::min(size - 1, text.size()));
}

// Sets of two to five files of one name in different directories, in the engine's order.
// Every `stride`-th record is one of the real files.
std::vector<DuplicatedFileInfo> MakeRecords(int count, const QString& real_directory, int stride) {
  std::vector<DuplicatedFileInfo> records(static_cast<std::size_t>(count));
  const std::string real = real_directory.toStdString();
  int real_made = 0;
  for (int i = 0, set = 0; i < count; ++set) {
    const int members = 2 + set % 4;
    for (int m = 0; m < members && i < count; ++m, ++i) {
      DuplicatedFileInfo& record = records[static_cast<std::size_t>(i)];
      std::string name = "document_" + std::to_string(set) + ".txt";
      std::string directory =
          "/srv/archive/projects/area" + std::to_string(m) + "/year" + std::to_string(set % 17);
      if (i % stride == 0 && real_made < kRealFiles) {
        name = "real_" + std::to_string(real_made++) + ".txt";
        directory = real;
      }
      CopyText(record.FileName, sizeof record.FileName, name);
      CopyText(record.FoldedName, sizeof record.FoldedName, name);
      CopyText(record.Directory, sizeof record.Directory, directory);
      CopyText(record.SizeText, sizeof record.SizeText, std::to_string(100 + set % 900) + " KB");
      CopyText(record.LastWriteTimeText, sizeof record.LastWriteTimeText, "2024/05/17 09:41");
    }
  }
  return records;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int count = argc > 1 ? std::max(std::atoi(argv[1]), kRealFiles) : 100000;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
    qputenv(variable, home.path().toLocal8Bit());
  }
  QApplication application(argc, argv);

  const QString real_directory = home.path() + QStringLiteral("/real");
  QDir().mkpath(real_directory);
  for (int i = 0; i < kRealFiles; ++i) {
    QFile file(real_directory + QStringLiteral("/real_%1.txt").arg(i));
    if (!file.open(QIODevice::WriteOnly)) {
      std::fprintf(stderr, "zwil-grid-benchmark: cannot write %s\n", qPrintable(file.fileName()));
      return 1;
    }
  }
  const int stride = count / kRealFiles;

  TMainForm form;
  YesToAll answers;
  form.SetMessagePresenter(&answers);
  form.StartInstance();
  auto* grid = form.findChild<QTableView*>(QStringLiteral("lsSearchResult"));
  QApplication::processEvents();

  std::printf("zwil-grid-benchmark: %d result records, %d of them real files; platform %s\n", count,
              kRealFiles, qPrintable(QGuiApplication::platformName()));

  // Showing: the tree view first, then the list view, which the rest works on.
  form.findChild<QAction*>(QStringLiteral("mnuTreeView"))->trigger();
  form.SetResultRecords(MakeRecords(count, real_directory, stride));
  auto start = Clock::now();
  form.ShowSearchResults();
  const double tree_built_ms = MillisecondsSince(start);
  QApplication::processEvents();
  const double tree_ms = MillisecondsSince(start);
  const int nodes =
      form.findChild<QTreeView*>(QStringLiteral("SearchResultTree"))->model()->rowCount();
  start = Clock::now();
  form.ClearResultTree();
  const double clear_tree_ms = MillisecondsSince(start);
  form.findChild<QAction*>(QStringLiteral("mnuTreeView"))->trigger();
  QApplication::processEvents();

  const long long heap_before = HeapBytesInUse();
  start = Clock::now();
  form.ShowSearchResults();
  const double show_ms = MillisecondsSince(start);
  QApplication::processEvents();
  grid->viewport()->repaint();
  const double shown_ms = MillisecondsSince(start);
  const long long heap_grown = HeapBytesInUse() - heap_before;
  std::printf("show %d rows in the list view: ShowSearchResults %.1f ms, until painted %.1f ms\n",
              form.ResultGrid().rowCount(), show_ms, shown_ms);
  std::printf("  the heap grew by %lld KB while the grid took the rows (the records take %zu KB)\n",
              heap_grown / 1024, form.ResultRecords().MemoryBytes() / 1024);
  std::printf(
      "build the tree of %d nodes: ShowSearchResults %.1f ms, until painted %.1f ms "
      "(removing them again: %.1f ms)\n",
      nodes, tree_built_ms, tree_ms, clear_tree_ms);

  // Marking: the rows of the real files, each mark followed by its paint.
  double slowest_mark_ms = 0;
  start = Clock::now();
  for (int row = 0; row < form.ShownRowCount(); row += stride) {
    const auto one = Clock::now();
    grid->scrollTo(grid->model()->index(row, 0));
    form.ToggleRowMark(row);
    grid->viewport()->repaint();
    slowest_mark_ms = std::max(slowest_mark_ms, MillisecondsSince(one));
  }
  const double mark_ms = MillisecondsSince(start);
  const auto marked = std::count(form.RowMarks().begin(), form.RowMarks().end(), 1);
  std::printf(
      "mark %ld rows across the list, each scrolled to and painted: %.1f ms "
      "(%.3f ms a row, slowest %.2f ms)\n",
      static_cast<long>(marked), mark_ms, mark_ms / static_cast<double>(marked), slowest_mark_ms);

  // Scrolling: single wheel steps from the top, each painted.
  grid->scrollToTop();
  constexpr int kSteps = 1000;
  double slowest_step_ms = 0;
  start = Clock::now();
  for (int i = 0; i < kSteps; ++i) {
    const auto one = Clock::now();
    Wheel(grid->viewport(), -QWheelEvent::DefaultDeltasPerStep);
    grid->viewport()->repaint();
    slowest_step_ms = std::max(slowest_step_ms, MillisecondsSince(one));
  }
  const double scroll_ms = MillisecondsSince(start);
  std::printf(
      "scroll %d wheel steps, each painted: %.1f ms (%.3f ms a step, slowest %.2f ms), "
      "top row now %d\n",
      kSteps, scroll_ms, scroll_ms / kSteps, slowest_step_ms,
      grid->verticalScrollBar()->value() + 1);

  // Deleting the marked files and closing the list up.
  const std::int32_t rows_before = form.ShownRowCount();
  start = Clock::now();
  form.RunFileAction(zwil::faDelete);
  const double delete_ms = MillisecondsSince(start);
  QApplication::processEvents();
  grid->viewport()->repaint();
  const double deleted_ms = MillisecondsSince(start);
  const auto left = QDir(real_directory).entryList(QDir::Files).size();
  std::printf(
      "delete %ld marked files (%d questions) and close up: %.1f ms, until painted %.1f ms; "
      "rows %d -> %d, real files left %lld\n",
      static_cast<long>(marked), answers.questions, delete_ms, deleted_ms, rows_before,
      form.ShownRowCount(), static_cast<long long>(left));
  return rows_before - form.ShownRowCount() == marked && left == 0 ? 0 : 1;
}
