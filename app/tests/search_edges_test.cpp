// Edges of a search run: without an engine object, a directory list emptied while the search
// runs, progress labels that follow only a changed file count, and the end of the program when
// the window is closed during a run.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "MainForm.h"
#include "result_grid_model.h"
#include "search_window_test.h"
#include "window_test_support.h"

using namespace zwil::testing;

namespace {

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

const QStringList kStatusTexts = {
    Utf8("検索を開始します."),
    Utf8("拡張子を指定しています..."),
    Utf8("検索ディレクトリを指定しています..."),
    Utf8("ファイルを検索しています..."),
    Utf8("重複ファイルをチェックしています..."),
    Utf8("重複ファイルを表示しています..."),
    Utf8("検索を終了しました"),
};
// The slow tree is searched by contents: the last status also tells the space its copies hold.
const QStringList kSlowTreeStatusTexts =
    kStatusTexts.mid(0, kStatusTexts.size() - 1)
    << kStatusTexts.last() + Utf8("　1つずつ残すと空く容量：67,108,864 bytes (64.0 MB)");

}  // namespace

class SearchEdgesTest : public SearchWindowTest {
  Q_OBJECT

 private:
  QStringList during_;  // what a test saw while its search ran

  // A tree of five files, two names of them met twice; one tree for each test.
  QString MakeTree() {
    const QString root = files_.path() + "/" + QString::fromLatin1(QTest::currentTestFunction());
    for (const char* name : {"a.txt", "x/a.txt", "b.txt", "y/b.txt", "c.txt"}) {
      WriteTestFile(root + "/" + QString::fromLatin1(name), {});
    }
    return root;
  }

  // The same tree with two files "big.bin" of 64 MiB (sparse, all zero) besides, which keep a
  // search by contents busy long enough to act while it runs. By contents the tree then holds
  // six duplicates.
  QString MakeSlowTree() {
    const QString root = MakeTree();
    for (const char* name : {"big.bin", "x/big.bin"}) {
      QFile file(root + "/" + QString::fromLatin1(name));
      if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64{64} << 20)) {
        qFatal("cannot write %s", qPrintable(file.fileName()));
      }
    }
    Find<QRadioButton>("rbMatchBinary")->setChecked(true);
    return root;
  }

  // Runs `act` in the first pass of the polling loop of the next search.
  void WhileSearching(std::function<void()> act) {
    connect(form_.get(), &TMainForm::StatusTextChanged, this, [this, act](const QString& text) {
      if (text == kStatusTexts[3]) QTimer::singleShot(0, form_.get(), act);
    });
  }

 private slots:
  void init() {
    during_.clear();
    StartWindow();
  }
  void cleanup() { form_.reset(); }

  void withoutAnEngineTheRunEndsWithNothing() {
    AddDirectory(MakeTree());
    ZwilDestroyObj();
    Find<QPushButton>("btnExecute")->click();
    ZwilCreateObj();
    QCOMPARE(statuses_, kStatusTexts);
    QCOMPARE(form_->ResultCount(), 0);
    QCOMPARE(form_->ResultGrid().rowCount(), 1);
    QCOMPARE(Label("lblNumberOfFiles"), QStringLiteral("0"));
    QCOMPARE(Label("lblNumberOfDuplicatedFiles"), QStringLiteral("0"));
    QVERIFY(messages_.shown.empty());
    QVERIFY(Find<QPushButton>("btnExecute")->isEnabled());
    QVERIFY(!Find<QPushButton>("btnCancel")->isEnabled());
    QCOMPARE(form_->ScreenCursor(), zwil::crDefault);
  }

  void theConditionsStayUsableWhileASearchRuns() {
    AddDirectory(MakeSlowTree());
    WhileSearching([this] {
      QStringList disabled;
      for (const char* name :
           {"lsSearchDirectory", "btnAddDirecroty", "btnDeleteDirectory", "btnClearDirectory",
            "txtInputExtension", "btnAddExtension", "btnDeleteExtension", "btnClearExtension",
            "lsSearchExtension", "rbSearchExtension", "rbIgnoreExtension", "rbMatchFilename",
            "rbMatchSize", "rbMatchBinary"}) {
        if (!form_->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled()) disabled << name;
      }
      during_ << QString("searching=%1 disabled:%2")
                     .arg(ZwilIsSearching() != 0)
                     .arg(disabled.join(','));
      Find<QPushButton>("btnClearDirectory")->click();
      during_ << QString("cleared running=%1 execute=%2 cancel=%3")
                     .arg(form_->SearchRunning())
                     .arg(Find<QPushButton>("btnExecute")->isEnabled())
                     .arg(Find<QPushButton>("btnCancel")->isEnabled());
    });
    Find<QPushButton>("btnExecute")->click();
    QCOMPARE(during_,
             QStringList({"searching=1 disabled:", "cleared running=1 execute=0 cancel=1"}));
    // The search went on with the directory it was given; at its end nothing is left to run.
    QCOMPARE(statuses_.last(), kSlowTreeStatusTexts.last());
    QCOMPARE(form_->ResultCount(), 6);
    QCOMPARE(Find<QListWidget>("lsSearchDirectory")->count(), 0);
    QVERIFY(!Find<QPushButton>("btnExecute")->isEnabled());
    QVERIFY(!Find<QPushButton>("btnCancel")->isEnabled());
  }

  void theProgressLabelsFollowOnlyAChangedFileCount() {
    AddDirectory(MakeTree());
    Find<QPushButton>("btnExecute")->click();
    QCOMPARE(Label("lblNumberOfFiles"), QStringLiteral("5"));
    for (const char* name : {"lblSearching", "lblNumberOfFiles", "lblNumberOfDuplicatedFiles"}) {
      Find<QLabel>(name)->setText("x");
    }
    form_->UpdateProgressLabels();  // the same count of files as last shown: nothing changes
    QCOMPARE(Label("lblSearching"), QStringLiteral("x"));
    QCOMPARE(Label("lblNumberOfFiles"), QStringLiteral("x"));
    QCOMPARE(Label("lblNumberOfDuplicatedFiles"), QStringLiteral("x"));

    // A search that meets another number of files shows it.
    const QString root = files_.path() + "/" + QString::fromLatin1(QTest::currentTestFunction());
    WriteTestFile(root + "/z/c.txt", {});
    Find<QPushButton>("btnExecute")->click();
    QCOMPARE(Label("lblNumberOfFiles"), QStringLiteral("6"));
    QCOMPARE(Label("lblNumberOfDuplicatedFiles"), QStringLiteral("6"));
  }

  // Last, as it runs the application's message loop to its end.
  void closingTheWindowDuringARunEndsTheProgramAfterTheRun() {
    AddDirectory(MakeSlowTree());
    WhileSearching([this] {
      during_ << QString("searching=%1").arg(ZwilIsSearching() != 0);
      Find<QAction>("E1")->trigger();
    });
    QTimer::singleShot(0, this, [this] { Find<QPushButton>("btnExecute")->click(); });
    constexpr int kStillRunning = 7;
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(kStillRunning); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(during_, QStringList({"searching=1"}));
    QCOMPARE(statuses_, kSlowTreeStatusTexts);
    QCOMPARE(form_->ResultCount(), 6);
    QVERIFY(!form_->isVisible());
  }
};

QTEST_MAIN(SearchEdgesTest)
#include "search_edges_test.moc"
