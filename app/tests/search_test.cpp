// A whole search from the click on "実行", with the real engine over temporary trees of files:
// the status texts, the progress labels, the loaded records, cancelling, and closing the window
// during a run.
#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "APPDEF.h"
#include "MainForm.h"
#include "engine_text.h"
#include "result_grid_model.h"
#include "search_window_test.h"
#include "window_test_support.h"

using namespace zwil::testing;

namespace {

// The Japanese literals reach the program as UTF-8 bytes, so they are decoded as such. A Latin-1
// conversion would turn one character into several and no comparison with a label would hold.
QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

// The engine's result records, read once more after the window has loaded them.
std::vector<DuplicatedFileInfo> EngineRecords() {
  // The size is asked first because the loop below stores a record before it tests for a next one.
  // With no results, it would otherwise return one zeroed record instead of an empty vector.
  std::vector<DuplicatedFileInfo> records;
  DuplicatedFileInfo record{};
  if (ZwilGetDuplicatedFileInfoSize() == 0) return records;
  ZwilGetFirstDuplicatedFileInfo(&record);
  do {
    records.push_back(record);
  } while (ZwilGetNextDuplicatedFileInfo(&record) == 0);
  return records;
}

// Compares the raw bytes, so the order of the records and the unused tail of each text buffer
// count too. The sizes are compared first, which keeps memcmp inside both arrays, and empty
// vectors are settled without handing their data pointers to it.
bool SameRecords(const std::vector<DuplicatedFileInfo>& a,
                 const std::vector<DuplicatedFileInfo>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

}  // namespace

// Each test gets its own window and drives it through the controls a user would touch. The click
// on btnExecute returns when the run is over, so results are checked right after it. What has to
// happen during the run is posted from the status signal with a zero timer, which fires once the
// search's polling loop handles events.
class SearchTest : public SearchWindowTest {
  Q_OBJECT

 private:
  // A tree of eleven files: "a.txt" three times (two of them alike), "B.txt" and "b.TXT" (one
  // name folded), "c.dat" twice with different sizes, and three files met once.
  QString MakeSmallTree() {
    // The expected counts come from these files. By name: 3 a.txt + 2 b.txt + 2 c.dat = 7. By name
    // and size, c.dat drops out (1 byte against 2), leaving 5. By contents, the "diff" a.txt drops
    // out as well, although it has the same 4 bytes in length, leaving 4.
    const QString root = files_.path() + "/small";
    WriteTestFile(root + "/a.txt", "same");
    WriteTestFile(root + "/one/a.txt", "same");
    WriteTestFile(root + "/two/a.txt", "diff");
    WriteTestFile(root + "/B.txt", "bb");
    WriteTestFile(root + "/one/b.TXT", "bb");
    WriteTestFile(root + "/c.dat", "1");
    WriteTestFile(root + "/two/c.dat", "22");
    WriteTestFile(root + "/d.txt", "d");
    WriteTestFile(root + "/one/e.dat", "e");
    WriteTestFile(root + "/two/f", "f");
    WriteTestFile(root + "/" + Utf8("重複.txt"), "j");
    return root;
  }

 private slots:
  void init() { StartWindow(); }
  // Destroys the window before the next test makes one. Otherwise the assignment in StartWindow
  // would build the new form while the old one still exists, and the end of the old form would
  // come after the start of the new one.
  void cleanup() { form_.reset(); }

  void aWholeSearch_data() {
    QTest::addColumn<QString>("criterion");
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<int>("duplicates");
    // What follows the finished text: after a search by contents, the bytes that keeping one
    // file of each set frees (one a.txt of 4 bytes, one b.txt of 2).
    QTest::addColumn<QString>("space");
    const QString none;
    QTest::newRow("name") << "rbMatchFilename" << QStringList() << false << false << 7 << none;
    QTest::newRow("name and size") << "rbMatchSize" << QStringList() << false << false << 5 << none;
    QTest::newRow("contents") << "rbMatchBinary" << QStringList() << false << true << 4
                              << Utf8("　1つずつ残すと空く容量：6 bytes");
    // The filter keeps the three a.txt and the B.txt/b.TXT pair, so 5 records; the c.dat pair is
    // left out.
    QTest::newRow("only txt") << "rbMatchFilename" << QStringList{"txt"} << false << false << 5
                              << none;
    // Given with a dot and in capitals, the extension still has to match "a.txt" and "b.TXT".
    // Excluding them leaves the c.dat pair, so 2 records.
    QTest::newRow("without txt") << "rbMatchFilename" << QStringList{".TXT"} << true << true << 2
                                 << none;
  }

  void aWholeSearch() {
    QFETCH(QString, criterion);
    QFETCH(QStringList, extensions);
    QFETCH(bool, ignore);
    QFETCH(bool, detailed);
    QFETCH(int, duplicates);
    QFETCH(QString, space);
    AddDirectory(MakeSmallTree());
    form_->findChild<QRadioButton*>(criterion)->setChecked(true);
    for (const QString& extension : extensions) {
      Find<QLineEdit>("txtInputExtension")->setText(extension);
      Find<QPushButton>("btnAddExtension")->click();
    }
    // A new window starts with rbSearchExtension checked, so just the excluding case needs a
    // click.
    if (ignore) Find<QRadioButton>("rbIgnoreExtension")->setChecked(true);
    if (detailed) Find<QAction>("mnuDetail")->trigger();

    Find<QPushButton>("btnExecute")->click();

    // The whole list is compared, so a missing, repeated or reordered text fails. The text about
    // extensions is expected in the rows without any extension too.
    QCOMPARE(statuses_,
             QStringList(
                 {Utf8("検索を開始します."), Utf8("拡張子を指定しています..."),
                  Utf8("検索ディレクトリを指定しています..."), Utf8("ファイルを検索しています..."),
                  Utf8("重複ファイルをチェックしています..."),
                  Utf8("重複ファイルを表示しています..."), Utf8("検索を終了しました") + space}));
    QCOMPARE(Find<QLabel>("pnlStatus")->text(), Utf8("検索を終了しました") + space);
    QCOMPARE(form_->ResultCount(), duplicates);
    QVERIFY(SameRecords(form_->ResultRecords(), EngineRecords()));
    // One mark for each record, none of them set after a search.
    QCOMPARE(form_->RowMarks(), std::vector<std::uint8_t>(duplicates, 0));
    QCOMPARE(Label("lblNumberOfFiles"), QStringLiteral("11"));  // before the extension filter
    QCOMPARE(Label("lblNumberOfDuplicatedFiles"), QString::number(duplicates));
    // A file of the tree, or nothing when the walk ended before the polling loop saw a file
    // (the final counts do not bring the file record with them).
    QVERIFY(Label("lblSearching").isEmpty() ||
            Label("lblSearching").startsWith(files_.path() + "/small/"));
    QVERIFY(!form_->SearchRunning());
    QVERIFY(Find<QPushButton>("btnExecute")->isEnabled());
    QVERIFY(!Find<QPushButton>("btnCancel")->isEnabled());
    // Shows that the busy cursors pushed for the run were popped again.
    QCOMPARE(form_->ScreenCursor(), zwil::crDefault);
    QVERIFY(messages_.shown.empty());
    QVERIFY(LogLines().empty());

    // The grid lists the records in their order.
    const zwil::ResultGridModel& grid = form_->ResultGrid();
    QCOMPARE(grid.rowCount(), duplicates);
    QCOMPARE(form_->ShownRowCount(), duplicates);
    for (int row = 0; row < duplicates; ++row) {
      const DuplicatedFileInfo& record = form_->ResultRecords()[row];
      QCOMPARE(grid.Cell(0, row), zwil::FieldText(record.FileName));
      // The detailed view puts size and time between name and directory, which moves the directory
      // from column 1 to column 3.
      QCOMPARE(grid.Cell(detailed ? 3 : 1, row), zwil::FieldText(record.Directory));
      if (detailed) {
        QCOMPARE(grid.Cell(1, row), zwil::FieldText(record.SizeText));
        QCOMPARE(grid.Cell(2, row), zwil::FieldText(record.LastWriteTimeText));
        // Two empty texts would also compare equal above, so the time is checked to be there.
        QVERIFY(!grid.Cell(2, row).isEmpty());
      }
    }
  }

  void aSearchWithoutDuplicates() {
    const QString root = files_.path() + "/unique";
    WriteTestFile(root + "/x.txt", "x");
    WriteTestFile(root + "/y/y.txt", "y");
    AddDirectory(root);
    Find<QPushButton>("btnExecute")->click();
    QCOMPARE(form_->ResultCount(), 0);
    QVERIFY(form_->ResultRecords().empty());
    // An empty result still leaves one blank row in the grid model. ShownRowCount tells the two
    // apart: it is 0 here while rowCount is 1.
    QCOMPARE(form_->ResultGrid().rowCount(), 1);
    QCOMPARE(form_->ResultGrid().Cell(0, 0), QString());
    QCOMPARE(form_->ShownRowCount(), 0);
    QCOMPARE(Label("lblNumberOfFiles"), QStringLiteral("2"));
    QCOMPARE(Label("lblNumberOfDuplicatedFiles"), QStringLiteral("0"));
    QCOMPARE(statuses_.last(), Utf8("検索を終了しました"));
  }

  // Both searches run in the same window and engine, so a filter left over from the first would
  // keep the second at the 2 c.dat records instead of 7.
  void extensionsOfAnEarlierSearchNoLongerFilter() {
    AddDirectory(MakeSmallTree());
    Find<QLineEdit>("txtInputExtension")->setText("dat");
    Find<QPushButton>("btnAddExtension")->click();
    Find<QPushButton>("btnExecute")->click();
    QCOMPARE(form_->ResultCount(), 2);
    Find<QPushButton>("btnClearExtension")->click();
    Find<QPushButton>("btnExecute")->click();
    QCOMPARE(form_->ResultCount(), 7);
    // The same search again gives the same records.
    const std::vector<DuplicatedFileInfo> first = form_->ResultRecords();
    Find<QPushButton>("btnExecute")->click();
    QVERIFY(SameRecords(form_->ResultRecords(), first));
  }

  void cancellingALargeSearch() {
    // 80 directories of 250 files, every name met in each directory.
    const QString root = files_.path() + "/large";
    for (int d = 0; d < 80; ++d) {
      const QString directory = root + QString("/d%1").arg(d);
      QVERIFY(QDir().mkpath(directory));
      for (int f = 0; f < 250; ++f) {
        QFile file(directory + QString("/f%1.txt").arg(f));
        // Empty files are enough, since the names alone make the duplicates. Each file is closed
        // at the end of its turn, so 20000 of them do not stay open.
        QVERIFY(file.open(QIODevice::WriteOnly));
      }
    }
    AddDirectory(root);
    QStringList during;
    // As soon as the polling loop runs, the user cancels.
    connect(form_.get(), &TMainForm::StatusTextChanged, this, [this, &during](const QString& text) {
      if (text != Utf8("ファイルを検索しています...")) return;
      // The signal comes before the polling loop starts. A click made directly in this slot would
      // come too early; the timer holds it back until the loop handles events.
      QTimer::singleShot(0, this, [this, &during] {
        auto* execute = Find<QPushButton>("btnExecute");
        auto* cancel = Find<QPushButton>("btnCancel");
        during << QString("running execute=%1 cancel=%2")
                      .arg(execute->isEnabled())
                      .arg(cancel->isEnabled());
        cancel->click();
        during << QString("cancelled execute=%1 cancel=%2 cursor=%3")
                      .arg(execute->isEnabled())
                      .arg(cancel->isEnabled())
                      .arg(form_->ScreenCursor());
        execute->click();  // the engine's thread may still run: this does nothing then
      });
    });
    Find<QPushButton>("btnExecute")->click();
    // Cancelling gives the buttons back at once, but the cursor stays crAppStart because the run
    // has not ended yet.
    QCOMPARE(
        during,
        QStringList({"running execute=0 cancel=1",
                     QString("cancelled execute=1 cancel=0 cursor=%1").arg(zwil::crAppStart)}));
    // The second click on btnExecute, made while the cancelled run was ending, must not have
    // started another search.
    QCOMPARE(statuses_.count(Utf8("検索を開始します.")), 1);
    QCOMPARE(statuses_.last(), Utf8("検索を終了しました"));
    const int files = Label("lblNumberOfFiles").toInt();
    // 80 x 250 = 20000 files, so a smaller count shows that the walk stopped early. How many were
    // seen depends on timing, so no exact number is expected.
    QVERIFY2(files < 20000, qPrintable(Label("lblNumberOfFiles")));
    QVERIFY(SameRecords(form_->ResultRecords(), EngineRecords()));
    QCOMPARE(Label("lblNumberOfDuplicatedFiles"), QString::number(form_->ResultCount()));
    QCOMPARE(form_->ScreenCursor(), zwil::crDefault);
    QVERIFY(Find<QPushButton>("btnExecute")->isEnabled());
    QVERIFY(!Find<QPushButton>("btnCancel")->isEnabled());

    // Cancelling when no search runs does nothing.
    Find<QPushButton>("btnCancel")->setEnabled(true);
    Find<QPushButton>("btnCancel")->click();
    QVERIFY(Find<QPushButton>("btnCancel")->isEnabled());
  }

  void startingTheSearchEnablesCancelFirst() {
    AddDirectory(MakeSmallTree());
    QStringList changes;
    struct Recorder : QObject {
      QStringList* changes;
      bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends this event after the state has changed, so isEnabled() gives the new state. A
        // call that changes nothing sends no event and leaves no entry.
        if (event->type() == QEvent::EnabledChange) {
          *changes << watched->objectName() +
                          (static_cast<QWidget*>(watched)->isEnabled() ? "+" : "-");
        }
        // False lets the event go on to the button, which still needs it to redraw.
        return false;
      }
    } recorder;
    recorder.changes = &changes;
    Find<QPushButton>("btnExecute")->installEventFilter(&recorder);
    Find<QPushButton>("btnCancel")->installEventFilter(&recorder);
    Find<QPushButton>("btnExecute")->click();
    // Both switches are made in a fixed order: btnCancel comes on before btnExecute goes off, and
    // goes off before btnExecute comes back.
    QCOMPARE(changes, QStringList({"btnCancel+", "btnExecute-", "btnCancel-", "btnExecute+"}));
  }

  void closingTheWindowDuringARunEndsTheRunFirst() {
    AddDirectory(MakeSmallTree());
    connect(form_.get(), &TMainForm::StatusTextChanged, this, [this](const QString& text) {
      if (text == Utf8("ファイルを検索しています...")) {
        // The exit item is triggered from inside the polling loop, while the click on btnExecute
        // is still on the call stack. The form must therefore finish the run before that click
        // returns.
        QTimer::singleShot(0, this, [this] { Find<QAction>("E1")->trigger(); });
      }
    });
    Find<QPushButton>("btnExecute")->click();
    QVERIFY(!form_->isVisible());
    QCOMPARE(statuses_.last(), Utf8("検索を終了しました"));
    // All 7 records by name were loaded, although the window was told to close in the meantime.
    QCOMPARE(form_->ResultCount(), 7);
  }
};

// The class is declared in a .cpp file, so the generated moc code has to be included below it;
// without it the slots could not be found and the program would not link.
QTEST_MAIN(SearchTest)
#include "search_test.moc"
