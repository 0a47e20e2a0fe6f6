// The fourth criterion "内容のみ" through the widgets with the real engine: its place among the
// criteria, renamed copies in the list and as one tree node per set, the space the status line
// reports, and the size settings of the View menu, remembered in the settings file.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "MainForm.h"
#include "result_window.h"

using namespace zwil::testing;

namespace {

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

// Answers the next input dialog with each of `answers` in turn; an empty answer cancels it.
void AnswerInputDialogs(QStringList answers) {
  QTimer::singleShot(0, [answers]() mutable {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      AnswerInputDialogs(answers);  // not open yet
      return;
    }
    const QString answer = answers.takeFirst();
    if (!answers.isEmpty()) AnswerInputDialogs(answers);
    if (answer.isEmpty()) {
      dialog->reject();
    } else {
      dialog->setTextValue(answer);
      dialog->accept();
    }
  });
}

}  // namespace

class BytesCriterionTest : public QObject {
  Q_OBJECT

 private:
  PrivateUserDirectories dirs_;
  QTemporaryDir files_;
  std::unique_ptr<ResultWindow> window_;

  QString Status() const { return window_->Find<QLabel>("pnlStatus")->text(); }

 private slots:
  void init() { window_ = std::make_unique<ResultWindow>(); }
  void cleanup() { window_.reset(); }

  void theFourthChoiceStandsBelowTheOthersInTheirSet() {
    auto* box = window_->Find<QGroupBox>("bsSkinGroupBox3");
    QCOMPARE(box->geometry(), QRect(200, 0, 105, 153));
    const struct {
      const char* name;
      const char* caption;
      int top;
    } radios[] = {{"rbMatchFilename", "名称", 24},
                  {"rbMatchSize", "名称&&サイズ", 48},
                  {"rbMatchBinary", "完全", 72},
                  {"rbMatchBytes", "内容のみ", 96}};
    for (const auto& radio : radios) {
      auto* button = window_->Find<QRadioButton>(radio.name);
      QVERIFY2(button != nullptr, radio.name);
      QCOMPARE(button->parentWidget(), box);
      QCOMPARE(button->text(), Utf8(radio.caption));
      QCOMPARE(button->geometry(), QRect(8, radio.top, 92, 17));
    }
    QVERIFY(window_->Find<QRadioButton>("rbMatchFilename")->isChecked());
    QTest::mouseClick(window_->Find<QRadioButton>("rbMatchBytes"), Qt::LeftButton);
    QVERIFY(window_->Find<QRadioButton>("rbMatchBytes")->isChecked());
    QVERIFY(!window_->Find<QRadioButton>("rbMatchFilename")->isChecked());
    QTest::mouseClick(window_->Find<QRadioButton>("rbMatchBinary"), Qt::LeftButton);
    QVERIFY(!window_->Find<QRadioButton>("rbMatchBytes")->isChecked());
  }

  void renamedCopiesAreFoundAsSets() {
    const QString root = files_.path() + "/renamed";
    WriteTestFile(root + "/photo.jpg", "12345");
    WriteTestFile(root + "/old/copy of photo.jpg", "12345");
    WriteTestFile(root + "/old/IMG_1.JPG", "12345");
    WriteTestFile(root + "/notes.txt", "abc");
    WriteTestFile(root + "/b/notes.bak", "abc");
    WriteTestFile(root + "/b/other.txt", "abd");

    window_->Search(root, "rbMatchBytes");
    // Two sets: the three names of 12345 and the two of abc; keeping one of each frees
    // 2 * 5 + 3 bytes.
    QCOMPARE(window_->Rows(root).size(), 5);
    QCOMPARE(Status(), Utf8("検索を終了しました　1つずつ残すと空く容量：13 bytes"));
    QCOMPARE(window_->Form().ResultRecords().SetNumber(0), 1u);
    QCOMPARE(window_->Form().ResultRecords().SetNumber(4), 2u);

    window_->SetView(true, false);
    window_->Search(root, "rbMatchBytes");
    const QStringList nodes = window_->Nodes();
    QCOMPARE(nodes.size(), 2);
    const QRegularExpression photos(
        QStringLiteral("^(photo\\.jpg|copy of photo\\.jpg|IMG_1\\.JPG) \\(3\\)$"));
    const QRegularExpression notes(QStringLiteral("^notes\\.(txt|bak) \\(2\\)$"));
    const bool photos_first = photos.match(nodes[0]).hasMatch();
    QVERIFY2(photos_first ? notes.match(nodes[1]).hasMatch()
                          : notes.match(nodes[0]).hasMatch() && photos.match(nodes[1]).hasMatch(),
             qPrintable(nodes.join(", ")));
    // The node lists its files with their own names.
    window_->PressNode(nodes[photos_first ? 0 : 1]);
    QCOMPARE(window_->Titles(), QStringList({Utf8("ファイル名"), Utf8("パス")}));
    QStringList rows = window_->Rows(root);
    rows.sort();
    QCOMPARE(rows, QStringList({"IMG_1.JPG | /old", "copy of photo.jpg | /old", "photo.jpg | "}));

    // The other criteria keep a node per name, and their grid no name column.
    window_->Search(root, "rbMatchBinary");
    QCOMPARE(window_->Nodes(), QStringList());
    QCOMPARE(window_->Titles(), QStringList({Utf8("パス")}));
    QCOMPARE(Status(), Utf8("検索を終了しました　1つずつ残すと空く容量：0 bytes"));
  }

  void theSizeSettingsAreRememberedAndApplied() {
    const QString root = files_.path() + "/sizes";
    for (const char* directory : {"/a", "/b"}) {
      WriteTestFile(root + directory + "/empty", "");
      WriteTestFile(root + directory + "/two", "22");
      WriteTestFile(root + directory + "/five", "55555");
    }
    auto* skip = window_->Find<QAction>("mnuSkipEmptyFiles");
    QVERIFY(!skip->isChecked());  // empty files stay in at first
    window_->Search(root, "rbMatchBinary");
    QCOMPARE(window_->Rows(root).size(), 6);

    skip->trigger();
    QVERIFY(skip->isChecked());
    window_->Search(root, "rbMatchBinary");
    QCOMPARE(window_->Rows(root).size(), 4);

    // A text that is no size is refused with a message, and the question comes again.
    AnswerInputDialogs({"3 KB", "3"});
    window_->Find<QAction>("mnuMinimumSize")->trigger();
    QCOMPARE(window_->messages.shown.size(), std::size_t{1});
    QVERIFY(window_->messages.shown[0].text.contains(QStringLiteral("3 KB")));
    window_->Search(root, "rbMatchFilename");
    QStringList rows = window_->Rows(root);
    rows.sort();
    QCOMPARE(rows, QStringList({"five | /a", "five | /b"}));

    // Another start of the window reads them back from the settings file, beside the log's.
    window_.reset();
    QFile settings(dirs_.SettingsFile());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    QVERIFY2(text.contains("SkipEmptyFiles=1\nMinimumSize=3\n"), text.constData());
    window_ = std::make_unique<ResultWindow>();
    QVERIFY(window_->Find<QAction>("mnuSkipEmptyFiles")->isChecked());
    AnswerInputDialogs({""});  // the question opens at the size set; cancelling keeps it
    window_->Find<QAction>("mnuMinimumSize")->trigger();
    window_->Search(root, "rbMatchFilename");
    QCOMPARE(window_->Rows(root).size(), 2);
  }
};

QTEST_MAIN(BytesCriterionTest)
#include "bytes_criterion_test.moc"
