// zwil-screenshot: runs the window on a small sample tree of files, searches it, and saves a
// picture of the screen. Run it under Xvfb:
//   xvfb-run -s "-screen 0 1100x760x24" zwil-screenshot [MODE] OUTPUT.png [SAMPLE-DIRECTORY]
// MODE --marked shows the detailed list with some rows marked; --tree the tree view with a set
// chosen and one of its rows marked; --sets the detailed list with set numbers after a search by
// contents, where two sets share a name and a size; --guard the question before a delete that
// would leave a set without a file (the picture needs a real display such as Xvfb's).
// With --screen it only saves what the display shows now (e.g. another program's window):
//   DISPLAY=:99 zwil-screenshot --screen OUTPUT.png
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <cstdio>
#include <optional>

#include "MainForm.h"
#include "Memo.h"
#include "directory_chooser.h"
#include "fonts.h"

namespace {

// Hands out the given directories one after the other.
class ListedDirectories : public zwil::DirectoryChooser {
 public:
  explicit ListedDirectories(QStringList directories) : directories_(std::move(directories)) {}
  std::optional<QString> Choose(QWidget*, const QString&, const QString&) override {
    if (directories_.isEmpty()) return std::nullopt;
    return directories_.takeFirst();
  }

 private:
  QStringList directories_;
};

void WriteFile(const QString& path, const QByteArray& contents) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(contents);
}

// A few folders of documents and pictures, with some names met twice or three times.
void MakeSampleTree(const QString& root) {
  const char* files[][2] = {
      {"写真/2023/旅行.jpg", "jpeg-1"},     {"写真/バックアップ/旅行.jpg", "jpeg-1"},
      {"写真/2023/IMG_0001.JPG", "jpeg-2"}, {"バックアップ/img_0001.jpg", "jpeg-2"},
      {"文書/見積書.xlsx", "xlsx"},         {"文書/古い版/見積書.xlsx", "xlsx-old"},
      {"文書/議事録.docx", "docx"},         {"文書/README.txt", "readme"},
      {"バックアップ/議事録.docx", "docx"}, {"バックアップ/文書/議事録.docx", "docx"},
      {"音楽/テーマ曲.mp3", "mp3"},         {"メモ.txt", "memo"},
  };
  for (const auto& [path, contents] : files) {
    WriteFile(root + QLatin1Char('/') + QString::fromUtf8(path), QByteArray(contents));
  }
}

// Two sets of one name and one size but other contents, for the search by contents.
void AddSetsOfOneName(const QString& root) {
  const char* files[][2] = {
      {"文書/報告書.pdf", "report-A"},
      {"バックアップ/文書/報告書.pdf", "report-A"},
      {"文書/2024/報告書.pdf", "report-B"},
      {"共有/報告書.pdf", "report-B"},
  };
  for (const auto& [path, contents] : files) {
    WriteFile(root + QLatin1Char('/') + QString::fromUtf8(path), QByteArray(contents));
  }
}

QPixmap Picture(TMainForm& form) {
  QScreen* screen = QGuiApplication::primaryScreen();
  return QGuiApplication::platformName() == QLatin1String("offscreen")
             ? form.grab()
             : screen->grabWindow(0, 0, 0, form.frameGeometry().width(),
                                  form.frameGeometry().height());
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QStringList arguments = QApplication::arguments().mid(1);
  if (arguments.value(0) == QLatin1String("--screen") && arguments.size() > 1) {
    return QGuiApplication::primaryScreen()->grabWindow(0).save(arguments[1]) ? 0 : 1;
  }
  const bool marked = arguments.value(0) == QLatin1String("--marked");
  const bool tree = arguments.value(0) == QLatin1String("--tree");
  const bool sets = arguments.value(0) == QLatin1String("--sets");
  const bool guard = arguments.value(0) == QLatin1String("--guard");
  if (marked || tree || sets || guard) arguments.removeFirst();
  if (arguments.isEmpty() || arguments[0].startsWith(QLatin1String("--"))) {
    std::fprintf(stderr,
                 "usage: zwil-screenshot [--marked|--tree|--sets|--guard] OUTPUT.png "
                 "[SAMPLE-DIRECTORY]\n"
                 "       zwil-screenshot --screen OUTPUT.png\n");
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("Zwil"));
  zwil::InstallFontSubstitutions();
  QTranslator qt_texts;
  if (qt_texts.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_texts);
  }

  QTemporaryDir sample_home(QDir::tempPath() + QStringLiteral("/sample-XXXXXX"));
  const QString root = arguments.size() > 1 ? arguments[1] : sample_home.path() + "/ドキュメント";
  if (arguments.size() <= 1) {
    MakeSampleTree(root);
    if (sets) AddSetsOfOneName(root);
  }

  TMainForm form;
  TIGForm memo;
  ListedDirectories chooser({root});
  form.SetDirectoryChooser(&chooser);
  form.StartInstance();
  form.move(0, 0);
  if (marked) form.findChild<QAction*>(QStringLiteral("mnuDetail"))->trigger();
  if (tree) form.findChild<QAction*>(QStringLiteral("mnuTreeView"))->trigger();
  if (sets || guard) {
    form.findChild<QAction*>(QStringLiteral("mnuDetail"))->trigger();
    form.findChild<QAction*>(QStringLiteral("mnuSetNumber"))->trigger();
  }
  if (sets) form.findChild<QRadioButton*>(QStringLiteral("rbMatchBinary"))->setChecked(true);
  form.findChild<QPushButton*>(QStringLiteral("btnAddDirecroty"))->click();
  form.findChild<QPushButton*>(QStringLiteral("btnExecute"))->click();
  if (marked) {
    for (int row : {1, 4, 5}) form.ToggleRowMark(row);
  }
  if (tree) {
    // The set with the most files, the second of its rows marked.
    auto* nodes = form.findChild<QTreeView*>(QStringLiteral("SearchResultTree"));
    const QAbstractItemModel* model = nodes->model();
    if (model->rowCount() > 0) {
      const auto found = model->match(model->index(0, 0), Qt::DisplayRole,
                                      QStringLiteral("議事録.docx"), 1, Qt::MatchExactly);
      nodes->setCurrentIndex(found.isEmpty() ? model->index(0, 0) : found.first());
      form.ShowTreeSelection();
      form.ToggleRowMark(1);
    }
  }
  QApplication::processEvents();

  QPixmap picture;
  if (guard) {
    // Every file of one set marked, then the delete: the picture is taken while the question
    // is open, which then closes with Cancel, so that nothing is deleted.
    for (int row = 0; row < form.ShownRowCount(); ++row) {
      if (QString::fromLocal8Bit(form.GetRowFile(row).name) == QStringLiteral("議事録.docx"))
        form.ToggleRowMark(row);
    }
    QTimer::singleShot(500, &form, [&form, &picture] {
      picture = Picture(form);
      if (QWidget* question = QApplication::activeModalWidget()) question->close();
    });
    form.mnuDeleteClick();
  } else {
    picture = Picture(form);
  }
  if (!picture.save(arguments[0])) {
    std::fprintf(stderr, "zwil-screenshot: cannot write %s\n", qPrintable(arguments[0]));
    return 1;
  }
  return 0;
}
