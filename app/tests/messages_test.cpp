// Messages: the two log lines of every message, the question about one file, and the message box
// itself with its buttons, its Enter and Escape buttons and its close button.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "MainForm.h"
#include "message_dialog.h"
#include "window_test_support.h"

using namespace zwil::testing;
using zwil::MessageButton;
using zwil::MessageKind;

namespace {

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

// A line with another handle or level is turned into a text that no test expects, so the
// comparison fails and its output shows the level found.
std::vector<std::string> LoggedTexts() {
  std::vector<std::string> texts;
  for (const LogLine& line : LogLines()) {
    if (line.handle != kRecordedLogHandle || line.level != 3) {
      texts.push_back("unexpected line at level " + std::to_string(line.level));
    } else {
      texts.push_back(line.text);
    }
  }
  return texts;
}

// Runs `act` on the message box once it is up.
void WhenTheBoxIsUp(std::function<void(zwil::MessageDialog&)> act) {
  // The caller is about to block in the modal box, so this has to be called before the box is
  // opened. The timer then fires in the event loop that the box itself runs.
  QTimer::singleShot(0, [act] {
    auto* box = qobject_cast<zwil::MessageDialog*>(QApplication::activeModalWidget());
    QVERIFY(box != nullptr);
    act(*box);
  });
}

}  // namespace

// Each test builds its own window, and the private directories last for the whole run. Most tests
// read the log through LoggedTexts, so they depend on the clearing in init.
class MessagesTest : public QObject {
  Q_OBJECT

 private:
  PrivateUserDirectories dirs_;

 private slots:
  // The recorded log calls outlive a single test; without this the exact list comparisons would
  // see lines of earlier tests.
  void init() { ClearLogCalls(); }

  void everyMessageLogsItselfAndItsButton_data() {
    QTest::addColumn<QString>("message");
    // The number the box returns, from which the log name is derived: 1 to 7 have a name, 8 to 10
    // log empty brackets.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("OK") << "Cannot allocate duplicated file information buffer." << 1
                        << QByteArray("OK");
    QTest::newRow("empty message, Cancel") << QString() << 2 << QByteArray("Cancel");
    QTest::newRow("Abort") << Utf8("中止") << 3 << QByteArray("Abort");
    QTest::newRow("Retry") << "r" << 4 << QByteArray("Retry");
    QTest::newRow("Ignore") << "i" << 5 << QByteArray("Ignore");
    QTest::newRow("Yes") << "y" << 6 << QByteArray("Yes");
    QTest::newRow("No") << "n" << 7 << QByteArray("No");
    QTest::newRow("All has no name") << "a" << 8 << QByteArray();
    QTest::newRow("No to all has no name") << "na" << 9 << QByteArray();
    QTest::newRow("Yes to all has no name") << "ya" << 10 << QByteArray();
  }

  void everyMessageLogsItselfAndItsButton() {
    QFETCH(QString, message);
    QFETCH(int, answer);
    QFETCH(QByteArray, button);
    TMainForm form;
    form.StartInstance();
    ScriptedMessageBox box;
    box.answer = answer;
    form.SetMessagePresenter(&box);
    // Only an OK button is offered while the scripted answer runs from 1 to 10: the return value
    // and the log follow the answer, not the buttons on offer.
    QCOMPARE(form.ShowMessageDialog(message, MessageKind::Warning, zwil::kButtonsOk), answer);
    QCOMPARE(box.shown.size(), 1u);
    QCOMPARE(box.shown[0].owner, &form);
    QCOMPARE(box.shown[0].text, message);
    QCOMPARE(box.shown[0].kind, MessageKind::Warning);
    // The list must match as a whole: the message text first, then the button, and nothing else.
    // An empty message still logs its line, with empty brackets.
    QCOMPARE(LoggedTexts(),
             (std::vector<std::string>{
                 "メッセージ出力：[" + message.toStdString() + "]",
                 "メッセージダイアログボタン：[" + button.toStdString() + "]クリック"}));
  }

  void theFileQuestionJoinsDirectoryAndName() {
    TMainForm form;
    form.StartInstance();
    ScriptedMessageBox box;
    box.answer = zwil::kAnswerYesToAll;
    form.SetMessagePresenter(&box);
    QCOMPARE(form.ConfirmFileAction(Utf8("ファイル："), Utf8(" を削除しますか？"), "a.txt",
                                    "/home/u/docs"),
             zwil::kAnswerYesToAll);
    // A directory that already ends in a slash is joined with another one: "/dir/" and "b" give
    // "/dir//b".
    QCOMPARE(form.ConfirmFileAction("[", "]", "b", "/dir/"), zwil::kAnswerYesToAll);
    QCOMPARE(box.shown.size(), 2u);
    QCOMPARE(box.shown[0].text, Utf8("ファイル：/home/u/docs/a.txt を削除しますか？"));
    QCOMPARE(box.shown[0].kind, MessageKind::Confirmation);
    QCOMPARE(box.shown[0].buttons, 0x020B);
    QCOMPARE(box.shown[1].text, QStringLiteral("[/dir//b]"));
    // Two messages log two lines each, so index 3 is the button line of the second. Yes to all has
    // no log name, hence the empty brackets.
    QCOMPARE(LoggedTexts().at(3), std::string("メッセージダイアログボタン：[]クリック"));
  }

  void theBoxShowsItsButtonsInBitOrder() {
    zwil::MessageDialog box("?", MessageKind::Confirmation, zwil::kButtonsYesNoCancelYesToAll);
    QStringList order;
    // findChildren goes through the children in the order they were added, so this list shows the
    // order in which the box got its buttons.
    for (QPushButton* button : box.findChildren<QPushButton*>()) order << button->text();
    QCOMPARE(order, QStringList({box.Button(MessageButton::Yes)->text(),
                                 box.Button(MessageButton::No)->text(),
                                 box.Button(MessageButton::Cancel)->text(),
                                 box.Button(MessageButton::YesToAll)->text()}));
    QVERIFY(box.Button(MessageButton::Yes)->isDefault());
    // Asking for a button that is not in the set gives null.
    QVERIFY(!box.Button(MessageButton::Ok));
    QCOMPARE(box.windowTitle(), Utf8("確認"));
    QCOMPARE(box.findChild<QLabel*>("MessageText")->text(), QStringLiteral("?"));
    QVERIFY(box.findChild<QLabel*>("MessageIcon"));

    // A custom message has no kind to name: its title falls back to the program's name and there
    // is no icon.
    zwil::MessageDialog custom("x", MessageKind::Custom, zwil::kButtonsOk);
    QCOMPARE(custom.windowTitle(), QStringLiteral("Zwil"));
    QVERIFY(!custom.findChild<QLabel*>("MessageIcon"));
    // 4 is the set with the OK button alone.
    QCOMPARE(zwil::MessageDialog("x", MessageKind::Error, 4).windowTitle(), Utf8("エラー"));
  }

  void enterEscapeAndTheCloseButton_data() {
    // The sets used here are 0x020B for Yes, No, Cancel and Yes to all, 4 for OK, 3 for Yes and
    // No, and 0x70 for Abort, Retry and Ignore. The digits in "act" are bit numbers, not results:
    // "1" is No, which returns 7.
    QTest::addColumn<int>("buttons");
    // "enter", "escape", "close", "enter@N" (Enter while button N has the focus) or a button
    // bit N, joined by "+"
    QTest::addColumn<QString>("act");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("question, Enter is Yes") << 0x020B << "enter" << 6 << QByteArray("Yes");
    QTest::newRow("question, Escape is Cancel") << 0x020B << "escape" << 2 << QByteArray("Cancel");
    QTest::newRow("question, close") << 0x020B << "close" << 2 << QByteArray("Cancel");
    QTest::newRow("question, No") << 0x020B << "1" << 7 << QByteArray("No");
    // The focused button takes Enter, even though Yes is the default of this set.
    QTest::newRow("question, Enter on No is No") << 0x020B << "enter@1" << 7 << QByteArray("No");
    QTest::newRow("question, Enter on Cancel is Cancel")
        << 0x020B << "enter@3" << 2 << QByteArray("Cancel");
    QTest::newRow("question, Yes to all") << 0x020B << "9" << 10 << QByteArray();
    QTest::newRow("error, Enter is OK") << 4 << "enter" << 1 << QByteArray("OK");
    QTest::newRow("error, Escape is OK") << 4 << "escape" << 1 << QByteArray("OK");
    // Closing differs from Escape here: Escape presses OK and returns 1, while the close button
    // returns 2 although the box has no Cancel button.
    QTest::newRow("error, close gives Cancel") << 4 << "close" << 2 << QByteArray("Cancel");
    QTest::newRow("Yes and No, Escape is No") << 3 << "escape" << 7 << QByteArray("No");
    QTest::newRow("Abort Retry Ignore, Enter is Retry")
        << 0x70 << "enter" << 4 << QByteArray("Retry");
    // No button stands for Escape in this set, so the box has to stay open; only then can the
    // second step click Ignore, bit 6.
    QTest::newRow("Abort Retry Ignore, Escape does nothing, then Ignore")
        << 0x70 << "escape+6" << 5 << QByteArray("Ignore");
  }

  // Through the window's own box, as the user answers it.
  void enterEscapeAndTheCloseButton() {
    QFETCH(int, buttons);
    QFETCH(QString, act);
    QFETCH(int, result);
    QFETCH(QByteArray, logged);
    TMainForm form;
    form.StartInstance();
    // Set up before ShowMessageDialog, which does not return until the box is answered.
    WhenTheBoxIsUp([act](zwil::MessageDialog& box) {
      // All steps run in one call while the box is up; "escape+6" sends Escape first and then
      // clicks button 6.
      for (const QString& step : act.split('+')) {
        if (step == "enter") {
          QTest::keyClick(&box, Qt::Key_Return);
        } else if (step == "escape") {
          QTest::keyClick(&box, Qt::Key_Escape);
        } else if (step.startsWith("enter@")) {
          // Skips the six characters of "enter@", so "enter@3" gives 3, the Cancel button. The key
          // goes to that button and not to the box.
          QPushButton* focused = box.Button(static_cast<MessageButton>(step.mid(6).toInt()));
          focused->setFocus();
          QTest::keyClick(focused, Qt::Key_Return);
        } else if (step == "close") {
          box.close();
        } else {
          box.Button(static_cast<MessageButton>(step.toInt()))->click();
        }
      }
    });
    QCOMPARE(form.ShowMessageDialog("m", MessageKind::Confirmation,
                                    static_cast<zwil::MessageButtonSet>(buttons)),
             result);
    // The button line is written after the message line, so it is the last one.
    QCOMPARE(LoggedTexts().back(),
             "メッセージダイアログボタン：[" + logged.toStdString() + "]クリック");
  }
};

// Needs the moc output included below, as the Q_OBJECT class is defined in this source file.
QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
