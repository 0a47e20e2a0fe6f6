// Saving the results from the File menu: every loaded file with its set, in the list's order,
// to the file chosen in the save dialog; a file that cannot be written is reported.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <utility>

#include "MainForm.h"
#include "result_window.h"

using namespace zwil::testing;

namespace {

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

}  // namespace

// Each test gets a fresh temporary directory and a fresh window from init(). A typical test writes
// files below Root(), searches them, queues the answers the dialogs will give, triggers a menu
// item and reads the saved file back. The queue has to be filled before the trigger, because the
// item asks for the file name while trigger() is still running. The last test leaves the window
// aside and drives the real save dialog.
class ResultExportTest : public QObject {
  Q_OBJECT

 private:
  // Lives as long as the test object, so it exists before init() makes the first window and
  // outlasts the last one.
  PrivateUserDirectories dirs_;
  std::unique_ptr<QTemporaryDir> files_;
  std::unique_ptr<ResultWindow> window_;

  // One level below the temporary directory, so that saved files and move targets can lie beside
  // it without turning up in a search. Valid only between init() and cleanup(), while files_ is
  // set.
  QString Root() const { return files_->path() + "/files"; }

  // x.txt three times and yy.txt twice, each name with contents of its own length.
  void MakeXAndY() {
    // The contents have one byte for x.txt and two for yy.txt, so a search by size forms the same
    // two sets as a search by name.
    for (int i = 1; i <= 3; ++i) WriteTestFile(Root() + QString("/x%1/x.txt").arg(i), "x");
    for (int i = 1; i <= 2; ++i) WriteTestFile(Root() + QString("/y%1/yy.txt").arg(i), "yy");
  }

  // The directories of the grid's rows.
  QStringList RowDirectories() const {
    QStringList directories;
    // Covers only the rows shown now: in the tree view that is the pressed node's set, not the
    // whole result.
    for (int row = 0; row < window_->Form().ShownRowCount(); ++row)
      directories << QString::fromLocal8Bit(window_->Form().GetRowFile(row).directory);
    return directories;
  }

  QAction* Item(const char* name) const { return window_->Find<QAction>(name); }

 private slots:
  void init() {
    ClearLogCalls();
    files_ = std::make_unique<QTemporaryDir>();
    window_ = std::make_unique<ResultWindow>();
  }
  void cleanup() {
    // The window goes first, while the directory its results point into still exists.
    window_.reset();
    files_.reset();
  }

  void theItemsAreUsableOnlyWhileFilesAreListed() {
    QCOMPARE(Item("mnuExportCsv")->text(), Utf8("検索結果をCSVで保存..."));
    QCOMPARE(Item("mnuExportJson")->text(), Utf8("検索結果をJSONで保存..."));
    // Both before the exit item.
    const QList<QAction*> file_menu = window_->Find<QMenu>("N1")->actions();
    // The two checks together fix the order CSV, JSON, exit.
    QVERIFY(file_menu.indexOf(Item("mnuExportJson")) < file_menu.indexOf(Item("E1")));
    QVERIFY(file_menu.indexOf(Item("mnuExportCsv")) < file_menu.indexOf(Item("mnuExportJson")));
    QVERIFY(!Item("mnuExportCsv")->isEnabled());

    MakeXAndY();
    window_->Search(Root());
    QVERIFY(Item("mnuExportCsv")->isEnabled());
    QVERIFY(Item("mnuExportJson")->isEnabled());

    // The next search takes the files away as it starts.
    QList<bool> while_searching;
    // The slot runs inside Search(), at the moment the status text announces the search, so it
    // records the state that is over again by the time Search() returns.
    connect(&window_->Form(), &TMainForm::StatusTextChanged, this, [&](const QString& text) {
      if (text == Utf8("ファイルを検索しています..."))
        while_searching << Item("mnuExportCsv")->isEnabled() << Item("mnuExportJson")->isEnabled();
    });
    window_->Search(Root());
    // Exactly one pair: an announcement that never came would leave the list empty, and a second
    // one would add two more entries.
    QCOMPARE(while_searching, QList<bool>({false, false}));
    QVERIFY(Item("mnuExportCsv")->isEnabled());

    // A search that finds no duplicates.
    WriteTestFile(files_->path() + "/single/only.txt", "o");
    window_->Search(files_->path() + "/single");
    QVERIFY(!Item("mnuExportCsv")->isEnabled());
    QVERIFY(!Item("mnuExportJson")->isEnabled());
  }

  void savesEveryListedFileWithItsSet_data() {
    QTest::addColumn<bool>("tree");
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<QByteArray>("criterion");
    // False only for the simple list by name. The detailed form or a search by size is enough to
    // have the values saved.
    QTest::addColumn<bool>("attributes");  // sizes and times saved
    QTest::newRow("list by name") << false << false << QByteArray("rbMatchFilename") << false;
    QTest::newRow("detailed list by name")
        << false << true << QByteArray("rbMatchFilename") << true;
    QTest::newRow("list by size") << false << false << QByteArray("rbMatchSize") << true;
    QTest::newRow("tree by name") << true << true << QByteArray("rbMatchFilename") << true;
  }

  void savesEveryListedFileWithItsSet() {
    QFETCH(bool, tree);
    QFETCH(bool, detailed);
    QFETCH(QByteArray, criterion);
    QFETCH(bool, attributes);
    MakeXAndY();
    // The list form comes first even for the tree case, because only there do the rows show all
    // five files and give the expected order of directories.
    window_->SetView(false, detailed);
    window_->Search(Root(), criterion.constData());
    const QStringList directories = RowDirectories();
    QCOMPARE(directories.size(), 5);
    if (tree) {
      // The tree lists one set; the file takes them all.
      window_->SetView(true, detailed);
      // Changing the form empties the grid, so the search is run again before a node is pressed.
      window_->Search(Root(), criterion.constData());
      window_->PressNode("yy.txt");
      QCOMPARE(window_->Form().ShownRowCount(), 2);
    }
    const QString saved = files_->path() + "/saved.csv";
    window_->file_chooser.answers = {saved};
    // Drops what the search logged, so that the count at the end is that of the export alone.
    ClearLogCalls();
    Item("mnuExportCsv")->trigger();

    QCOMPARE(window_->file_chooser.titles, QStringList({Utf8("検索結果をCSVで保存")}));
    QCOMPARE(window_->file_chooser.filters, QStringList({"CSV (*.csv)"}));
    QVERIFY(window_->messages.shown.empty());
    // Lines end in CR LF, so the split leaves an empty string after the last one.
    QStringList lines = QString::fromLocal8Bit(ReadTestFile(saved)).split("\r\n");
    QCOMPARE(lines.takeLast(), QString());  // the last line ends like the others
    QCOMPARE(lines.takeFirst(), QString("set,name,directory,size,modified"));
    QCOMPARE(lines.size(), 5);
    static const QRegularExpression time(R"(^\d{4}/\d\d/\d\d \d\d:\d\d$)");
    for (int i = 0; i < 5; ++i) {
      // A plain split is enough as long as neither the names nor the temporary path contain a
      // comma or a quote.
      const QStringList fields = lines[i].split(',');
      QCOMPARE(fields.size(), 5);
      const bool x = i < 3;
      QCOMPARE(fields[0], QString(x ? "1" : "2"));
      QCOMPARE(fields[1], QString(x ? "x.txt" : "yy.txt"));
      QCOMPARE(fields[2], directories[i]);
      if (attributes) {
        QCOMPARE(fields[3], QString(x ? "1" : "2"));
        QVERIFY2(time.match(fields[4]).hasMatch(), qPrintable(fields[4]));
      } else {
        // Values that were not read are saved as empty fields, not as 0; the columns stay, so a
        // line ends in two commas.
        QCOMPARE(fields[3], QString());
        QCOMPARE(fields[4], QString());
      }
    }
    // Only the menu choice is logged; a successful save adds no line and shows no message.
    QCOMPARE(LogLines().size(), 1u);
    QCOMPARE(LogLines()[0].level, 2);
    QCOMPARE(LogLines()[0].text, std::string("ﾒﾆｭｰ:検索結果をCSVで保存 選択"));
  }

  void savesTheFilesStillListedAfterAnActionTookSomeAway_data() {
    QTest::addColumn<bool>("tree");
    QTest::addColumn<QByteArray>("action");
    // Two forms times three actions give six rows, named like "tree mnuMove".
    for (const bool tree : {false, true}) {
      for (const char* action : {"mnuDelete", "mnuMove", "mnuTrash"}) {
        QTest::addRow("%s %s", tree ? "tree" : "list", action) << tree << QByteArray(action);
      }
    }
  }

  void savesTheFilesStillListedAfterAnActionTookSomeAway() {
    QFETCH(bool, tree);
    QFETCH(QByteArray, action);
    MakeXAndY();
    const QString target = files_->path() + "/target";
    QVERIFY(QDir().mkpath(target));
    // Stands in for the desktop's trash: the file is simply removed, and the result tells whether
    // that worked.
    window_->Form().SetTrashOperation([](const zwil::FileRef& file) {
      return QFile::remove(QString::fromLocal8Bit(file.directory + "/" + file.name));
    });
    window_->SetView(tree, false);
    window_->Search(Root());
    // The files in the list's order, each with its set, as "<set>,<name>,<directory>".
    QStringList expected;
    // Taken from the records and not from the grid, which shows no rows in the tree form until a
    // node is pressed. The strings are copies, so the action cannot change them. A file in the
    // second directory reads "1,x.txt,/x2".
    const zwil::ResultRecords& records = window_->Form().ResultRecords();
    for (std::size_t i = 0; i < records.size(); ++i) {
      expected << QString::number(records.SetNumber(i)) + "," +
                      QString::fromStdString(std::string(records.Name(i))) + "," +
                      QString::fromStdString(std::string(records.Directory(i))).mid(Root().size());
    }
    QCOMPARE(expected.size(), 5);
    if (tree) window_->PressNode("x.txt");
    // The second x.txt goes; the third stays listed after it.
    const QString gone = QString::fromLocal8Bit(window_->Form().GetRowFile(1).directory);
    expected.removeAt(1);
    window_->ClickRow(1);
    // Both answers are queued whatever the action: a move needs the folder, a deletion the Yes.
    // Two files of the set remain, so the question about a set's last files does not come up.
    window_->chooser.answers = {target};
    window_->messages.answers = {zwil::kAnswerYes};
    window_->Choose(action.constData());
    QVERIFY(!QFile::exists(gone + "/x.txt"));
    // The export then runs while the tree shows the other set, not the one that lost a file.
    if (tree) window_->PressNode("yy.txt");
    QCOMPARE(window_->Form().ResultCount(), 4);
    if (!tree) {
      QStringList listed;
      for (int row = 0; row < window_->Form().ShownRowCount(); ++row) {
        const auto file = window_->Form().GetRowFile(row);
        listed << QString::fromLocal8Bit(file.name + "," + file.directory.mid(Root().size()));
      }
      QStringList files;
      // Cuts off the set number, which the grid rows do not give: "1,x.txt,/x1" becomes
      // "x.txt,/x1".
      for (const QString& file : expected) files << file.section(',', 1);
      QCOMPARE(listed, files);
    }
    const QString csv = files_->path() + "/saved.csv";
    const QString json = files_->path() + "/saved.json";
    // Used up in this order, so the CSV item has to be triggered before the JSON item.
    window_->file_chooser.answers = {csv, json};
    Item("mnuExportCsv")->trigger();
    Item("mnuExportJson")->trigger();
    QStringList from_csv;
    QStringList lines = QString::fromLocal8Bit(ReadTestFile(csv)).split("\r\n");
    lines.removeFirst();  // the titles
    lines.removeLast();   // after the last line end
    for (const QString& line : lines) {
      const QStringList fields = line.split(',');
      from_csv << fields[0] + "," + fields[1] + "," + fields[2].mid(Root().size());
    }
    QCOMPARE(from_csv, expected);
    QStringList from_json;
    for (const QByteArray& line : ReadTestFile(json).split('\n')) {
      if (line.isEmpty()) continue;
      const QJsonObject file = QJsonDocument::fromJson(line).object();
      // A missing key would read as 0 or an empty string and so show up as a difference below.
      from_json << QString::number(file["set"].toInt()) + "," + file["name"].toString() + "," +
                       file["directory"].toString().mid(Root().size());
    }
    QCOMPARE(from_json, expected);
  }

  void savesJsonLines() {
    MakeXAndY();
    // The detailed form makes a search by name read the sizes checked below.
    window_->SetView(false, true);
    window_->Search(Root());
    const QStringList directories = RowDirectories();
    const QString saved = files_->path() + "/saved.json";
    window_->file_chooser.answers = {saved};
    Item("mnuExportJson")->trigger();

    QCOMPARE(window_->file_chooser.filters, QStringList({"JSON (*.json)"}));
    // One object a line, not one array, and the lines end in a bare LF, unlike the CSV.
    QStringList lines = QString::fromLocal8Bit(ReadTestFile(saved)).split('\n');
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), 5);
    for (int i = 0; i < 5; ++i) {
      QJsonParseError error;
      // The text was read in the local encoding, while the parser takes UTF-8.
      const QJsonObject file = QJsonDocument::fromJson(lines[i].toUtf8(), &error).object();
      QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(lines[i]));
      // toInt() gives 0 for a string, so the set must be saved as a number; the same holds for the
      // size.
      QCOMPARE(file["set"].toInt(), i < 3 ? 1 : 2);
      QCOMPARE(file["name"].toString(), QString(i < 3 ? "x.txt" : "yy.txt"));
      QCOMPARE(file["directory"].toString(), directories[i]);
      QCOMPARE(file["size"].toInt(), i < 3 ? 1 : 2);
    }
  }

  void aFileThatCannotBeWrittenIsReportedAndACancelDoesNothing() {
    MakeXAndY();
    window_->Search(Root());
    const QString missing = files_->path() + "/missing/saved.csv";
    // The first answer lies in a directory that does not exist, the second is empty and stands for
    // a cancelled dialog.
    window_->file_chooser.answers = {missing, QString()};
    ClearLogCalls();
    Item("mnuExportCsv")->trigger();

    QCOMPARE(window_->messages.shown.size(), 1u);
    QCOMPARE(window_->messages.shown[0].kind, zwil::MessageKind::Error);
    QCOMPARE(window_->messages.shown[0].text, Utf8("ファイル：") + missing +
                                                  Utf8(" に保存できません：") +
                                                  QString::fromLocal8Bit(std::strerror(ENOENT)));
    // The failed save must not create the directory either.
    QVERIFY(!QFile::exists(files_->path() + "/missing"));
    // The message and its button are logged, no menu line.
    QCOMPARE(LogLines().size(), 2u);

    // Cancelled: no file, no message, no log line.
    ClearLogCalls();
    Item("mnuExportCsv")->trigger();
    // The dialog was opened a second time, but the message count is still the one from the failed
    // save.
    QCOMPARE(window_->file_chooser.titles.size(), 2);
    QCOMPARE(window_->messages.shown.size(), 1u);
    QVERIFY(LogLines().empty());
    // Only plain files are listed, so the directory with the searched files does not count.
    QCOMPARE(QDir(files_->path()).entryList(QDir::Files), QStringList());
  }

  // The window's own save dialog: a name typed without an extension gets the form's.
  void theSaveDialogAddsTheFormsExtension() {
    zwil::FileDialogFileNameChooser chooser;
    const QString directory = files_->path();
    // A missing extension is added, the form's own is not doubled, and another one is kept as
    // typed.
    for (const auto& [typed, expected] :
         {std::pair{"saved", "saved.csv"}, std::pair{"saved.csv", "saved.csv"},
          std::pair{"saved.txt", "saved.txt"}}) {
      // Queued before the dialog opens, because ChooseSaveFile() blocks until it closes; the timer
      // fires in the dialog's own event loop.
      QTimer::singleShot(0, [typed = QString(typed)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        dialog->selectFile(typed);
        // QFileDialog::accept() is protected, but it can be called through the base class, and
        // being virtual it still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();  // as the save button does
      });
      const auto chosen =
          chooser.ChooseSaveFile(nullptr, Utf8("検索結果をCSVで保存"), directory, "CSV (*.csv)");
      QVERIFY(chosen.has_value());
      QCOMPARE(*chosen, directory + "/" + expected);
    }
  }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(ResultExportTest)
#include "result_export_test.moc"
