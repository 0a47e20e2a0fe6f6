// The version dialog: what the Help menu's version item shows in the memo dialog, the dialog's
// size after every opening, its two ways of closing, and the operation lines of both.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "APPDEF.h"
#include "MainForm.h"
#include "Memo.h"
#include "window_test_support.h"

using namespace zwil::testing;

namespace {

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

const std::string kMenuLine = "ﾒﾆｭｰ:ﾊﾞｰｼﾞｮﾝ情報 選択";
const std::string kCloseLine = "メモ:閉じるボタンクリック";

// The logged lines, each as "<level>:<text>", with a mark for a line on a wrong handle.
QStringList LoggedLines() {
  QStringList lines;
  for (const LogLine& line : LogLines()) {
    // A menu line on the right handle reads "2:" and then its text; on another handle it reads
    // "(bad handle)2:" and the text, so a wrong handle fails the same comparison as a wrong text.
    lines << (line.handle == kRecordedLogHandle ? QString() : QStringLiteral("(bad handle)")) +
                 QString::number(line.level) + ":" + QString::fromStdString(line.text);
  }
  return lines;
}

}  // namespace

// Each test gets a new main window and a new dialog. The tests never hand memo_ to form_, yet
// choosing the menu item must open this very dialog. The tests act through the real actions and
// buttons, then compare the dialog's state and the recorded log lines.
class VersionDialogTest : public QObject {
  Q_OBJECT

 private:
  PrivateUserDirectories dirs_;
  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<TIGForm> memo_;

  QPlainTextEdit* Memo() const { return memo_->findChild<QPlainTextEdit*>("Memo11"); }
  QPushButton* CloseButton() const { return memo_->findChild<QPushButton*>("bsSkinButton1"); }
  // The action's handler runs before trigger() returns, and the dialog is not modal, so the caller
  // can check the opened dialog on its next line.
  void ChooseVersionItem() { form_->findChild<QAction*>("mnuVersion")->trigger(); }

  // The dialog as every opening leaves it, whatever was shown before.
  void VerifyOpenedLayout() {
    QVERIFY(memo_->isVisible());
    QVERIFY(!memo_->isModal());
    QCOMPARE(memo_->windowTitle(), Utf8("バージョン情報"));
    QCOMPARE(memo_->size(), QSize(288, 161));
    QCOMPARE(memo_->minimumSize(), memo_->maximumSize());  // the border does not resize
    QCOMPARE(Memo()->geometry(), QRect(16, 24, 248, 64));
    // The button ends where the memo ends: 191 + 73 = 16 + 248 = 264.
    QCOMPARE(CloseButton()->geometry(), QRect(191, 96, 73, 25));
  }

 private slots:
  void init() {
    // The record is shared by the whole program, so lines of an earlier test would be counted
    // here. It is cleared before the windows are made, so the exact lists expected later also
    // require that starting up logs no line.
    ClearLogCalls();
    form_ = std::make_unique<TMainForm>();
    memo_ = std::make_unique<TIGForm>();
    form_->StartInstance();
  }
  // Runs after a failed test too. Without it, the assignments in init would build the new windows
  // while the old ones were still alive.
  void cleanup() {
    memo_.reset();
    form_.reset();
  }

  void theDialogIsMadeHiddenAtItsDesignSize() {
    QVERIFY(!memo_->isVisible());
    QVERIFY(memo_->Lines().isEmpty());
    QCOMPARE(memo_->size(), QSize(360, 374));
    QCOMPARE(Memo()->geometry(), QRect(16, 16, 329, 281));
    QVERIFY(Memo()->isReadOnly());
    QCOMPARE(CloseButton()->text(), Utf8("閉じる"));
  }

  // An opening appends three lines to whatever the memo holds. The close button empties the memo
  // and logs a line; closing by the caption does neither. So open, close, open ends with 3 lines,
  // while open, caption, open ends with 3 + 3 = 6.
  void openingSequences_data() {
    QTest::addColumn<QStringList>("steps");  // open, close (the button), caption (its close)
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("logged");
    const QString menu = "2:" + QString::fromStdString(kMenuLine);
    const QString close = "2:" + QString::fromStdString(kCloseLine);
    QTest::newRow("opened once") << QStringList{"open"} << 3 << QStringList{menu};
    QTest::newRow("chosen again while open")
        << QStringList{"open", "open"} << 6 << QStringList{menu, menu};
    QTest::newRow("closed by its button, opened again")
        << QStringList{"open", "close", "open"} << 3 << QStringList{menu, close, menu};
    QTest::newRow("closed by its caption, opened again")
        << QStringList{"open", "caption", "open"} << 6 << QStringList{menu, menu};
  }

  void openingSequences() {
    QFETCH(QStringList, steps);
    QFETCH(int, lines);
    QFETCH(QStringList, logged);
    for (const QString& step : steps) {
      if (step == "open") {
        ChooseVersionItem();
        VerifyOpenedLayout();
      } else if (step == "close") {
        CloseButton()->click();
        QVERIFY(!memo_->isVisible());
        QVERIFY(memo_->Lines().isEmpty());
      } else {
        // The count is taken before closing, so the check holds after one opening or several.
        const int kept = memo_->Lines().size();
        QVERIFY(memo_->close());
        QVERIFY(!memo_->isVisible());
        QCOMPARE(memo_->Lines().size(), kept);
      }
    }
    const QStringList version = {"<<" + Utf8(APPDEF::ProductTitle) + ">>",
                                 QStringLiteral("Version 1.0.0"),
                                 QStringLiteral("https://kelvory.example/zwil/")};
    // The number only chooses between the text once and the text twice; a data row with three
    // openings in a row would need a further case here.
    QCOMPARE(memo_->Lines(), lines == 3 ? version : version + version);
    QCOMPARE(LoggedLines(), logged);
    // The main window stays usable beside the dialog.
    QVERIFY(form_->isVisible());
    QVERIFY(form_->isEnabled());
  }

  void theLinesAreCentred() {
    ChooseVersionItem();
    QVERIFY(QTest::qWaitForWindowExposed(memo_.get()));
    // Blocks count from 0, so this is the second line, the version number.
    const QTextBlock version = Memo()->document()->findBlockByNumber(1);
    QTextCursor start(version);
    QTextCursor end(version);
    end.movePosition(QTextCursor::EndOfBlock);
    const int left = Memo()->cursorRect(start).left();
    const int right_margin = Memo()->viewport()->width() - Memo()->cursorRect(end).right();
    // The first condition rules out a line that starts at the left edge, the second one pushed to
    // the right. For example, 60 on the left and 57 on the right passes, as they differ by 3.
    QVERIFY2(left > 30 && qAbs(left - right_margin) <= 6,
             qPrintable(QString("left %1, right %2").arg(left).arg(right_margin)));
  }

  void theCloseButtonTakesTheFocusWheneverTheDialogIsActivated() {
    ChooseVersionItem();
    QVERIFY(QTest::qWaitForWindowActive(memo_.get()));
    QVERIFY(CloseButton()->hasFocus());
    // Moves the focus off the button first. A window normally gives the focus back to the widget
    // that had it last, so the button has it at the end only if activation puts it there.
    Memo()->setFocus();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    memo_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(memo_.get()));
    QVERIFY(CloseButton()->hasFocus());
    // Escape does not close it, and logs nothing more.
    QTest::keyClick(memo_.get(), Qt::Key_Escape);
    QVERIFY(memo_->isVisible());
    // The single line is the menu choice; activating the dialog again logs nothing either.
    QCOMPARE(LogLines().size(), 1u);
  }

  // Last, as it runs the application's message loop to its end.
  void closingTheMainWindowEndsTheProgramWhileTheDialogIsOpen() {
    ChooseVersionItem();
    QVERIFY(QTest::qWaitForWindowExposed(memo_.get()));
    // The zero timer fires only once exec() is running, so the exit is asked for inside the loop
    // it has to end.
    QTimer::singleShot(0, this, [this] { form_->findChild<QAction*>("E1")->trigger(); });
    constexpr int kStillRunning = 7;
    // If the loop is still running after ten seconds, it ends with 7, and the comparison with 0
    // fails instead of the test hanging.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(kStillRunning); });
    QCOMPARE(QApplication::exec(), 0);
  }
};

QTEST_MAIN(VersionDialogTest)
#include "version_dialog_test.moc"
