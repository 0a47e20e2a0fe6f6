// zwil-screenshot: runs the window on a small sample tree of files, searches it, and saves a
// picture of the screen. Run it under Xvfb:
//   xvfb-run -s "-screen 0 1100x760x24" zwil-screenshot OUTPUT.png [SAMPLE-DIRECTORY]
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
#include <QScreen>
#include <QTemporaryDir>
#include <QTranslator>
#include <cstdio>
#include <optional>
#include <string_view>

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

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: zwil-screenshot OUTPUT.png [SAMPLE-DIRECTORY]\n"
                 "       zwil-screenshot --screen OUTPUT.png\n");
    return 2;
  }
  QApplication application(argc, argv);
  if (std::string_view(argv[1]) == "--screen" && argc > 2) {
    return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2]))
               ? 0
               : 1;
  }
  QApplication::setApplicationName(QStringLiteral("Zwil"));
  zwil::InstallFontSubstitutions();
  QTranslator qt_texts;
  if (qt_texts.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_texts);
  }

  QTemporaryDir sample_home(QDir::tempPath() + QStringLiteral("/sample-XXXXXX"));
  QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : sample_home.path() + "/ドキュメント";
  if (argc <= 2) MakeSampleTree(root);

  TMainForm form;
  TIGForm memo;
  ListedDirectories chooser({root});
  form.SetDirectoryChooser(&chooser);
  form.StartInstance();
  form.move(0, 0);
  form.findChild<QPushButton*>(QStringLiteral("btnAddDirecroty"))->click();
  form.findChild<QPushButton*>(QStringLiteral("btnExecute"))->click();
  QApplication::processEvents();

  QScreen* screen = QGuiApplication::primaryScreen();
  const QPixmap picture = QGuiApplication::platformName() == QLatin1String("offscreen")
                              ? form.grab()
                              : screen->grabWindow(0, 0, 0, form.frameGeometry().width(),
                                                   form.frameGeometry().height());
  if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "zwil-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
