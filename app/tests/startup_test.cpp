// Start-up of the main window: its controls and start state, its layout, the settings that open
// the operation log, the single-instance refusal and the busy-cursor stack.
#include <sys/stat.h>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "APPDEF.h"
#include "MainForm.h"
#include "Memo.h"
#include "result_grid_model.h"
#include "window_test_support.h"

using namespace zwil::testing;

namespace {

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

// Searches the children at every depth and accepts classes derived from Control. A miss returns
// null after a warning that names the class and the control, so callers test the pointer with
// QVERIFY before they use it.
template <typename Control>
Control* Find(const QObject& form, const char* name) {
  auto* control = form.findChild<Control*>(QString::fromLatin1(name));
  if (control == nullptr) qWarning("no %s named %s", Control::staticMetaObject.className(), name);
  return control;
}

// Whether the process `pid` holds a flock on `file`, as the kernel lists it.
bool HoldsLock(qint64 pid, const QString& file) {
  // The kernel lists locks by inode and not by path, so the path is turned into an inode number
  // first. A file that does not exist yet counts as not locked, which lets a caller poll until it
  // appears.
  struct stat st {};
  if (stat(QFile::encodeName(file).constData(), &st) != 0) return false;
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly)) return false;
  // The number is framed by a colon and a space so that it matches whole: for inode 5678, the
  // field "08:01:5678" matches and "08:01:15678" does not.
  const QByteArray inode = ":" + QByteArray::number(static_cast<qulonglong>(st.st_ino)) + " ";
  for (const QByteArray& line : locks.readAll().split('\n')) {
    // A line reads like "1: FLOCK ADVISORY WRITE 1234 08:01:5678 0 EOF", with runs of spaces that
    // simplified() reduces to one. Field 1 is then the kind, 4 the process and 5 the device and
    // inode. A process still waiting for a lock has "->" in field 1 and is not taken for its
    // holder.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() > 5 && fields[1] == "FLOCK" && fields[4] == QByteArray::number(pid) &&
        (fields[5] + ' ').endsWith(inode)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The tests separate two steps of the form's life. The constructor builds the controls, the start
// state and the engine; StartInstance then takes the instance lock, reads the settings, opens the
// log and shows the window. Tests of the start state stop after the constructor, the others call
// StartInstance too. Calls to the log are recorded, and init() clears the records so that each
// test counts its own.
class StartupTest : public QObject {
  Q_OBJECT

 private:
  // One set of directories serves the whole run, so a settings file left by one test is still
  // there for the next.
  PrivateUserDirectories dirs_;

 private slots:
  void init() {
    ClearLogCalls();
    // The form connects its items to the handlers by name: a name that does not match is only a
    // warning from Qt, so it fails every test here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^QObject::connect")));
  }

  void everyControlIsThereByName() {
    TMainForm form;
    QCOMPARE(form.objectName(), QStringLiteral("MainForm"));
    QCOMPARE(form.windowTitle(), Utf8(APPDEF::ProductTitle));
    // The constructor alone does not show the window; that is left to StartInstance, so this test
    // needs no visible window.
    QVERIFY(!form.isVisible());
    struct Captioned {
      const char* name;
      const char* caption;
    };
    for (const auto& [name, caption] : std::initializer_list<Captioned>{
             {"btnAddDirecroty", "追加"},
             {"btnDeleteDirectory", "削除"},
             {"btnClearDirectory", "全削除"},
             {"btnAddExtension", "追加>>"},
             {"btnDeleteExtension", "削除"},
             {"btnClearExtension", "全削除"},
             {"btnExecute", "実行"},
             {"btnCancel", "キャンセル"},
         }) {
      // A failed QVERIFY leaves the test function, so the lines after it can use the pointer
      // without a further check.
      auto* button = Find<QPushButton>(form, name);
      QVERIFY(button);
      QCOMPARE(button->text(), Utf8(caption));
    }
    for (const auto& [name, caption] : std::initializer_list<Captioned>{
             {"rbSearchExtension", "対象"},
             {"rbIgnoreExtension", "除外"},
             {"rbMatchFilename", "名称"},
             {"rbMatchSize", "名称&&サイズ"},
             {"rbMatchBinary", "完全"},
         }) {
      // In "名称&&サイズ" the doubled ampersand is Qt's way to write a plain one. A single one would be
      // taken as the mark of a shortcut key, and text() returns the caption with both.
      auto* radio = Find<QRadioButton>(form, name);
      QVERIFY(radio);
      QCOMPARE(radio->text(), Utf8(caption));
    }
    for (const auto& [name, caption] : std::initializer_list<Captioned>{
             {"bsSkinGroupBox1", "検索ディレクトリ指定"},
             {"bsSkinGroupBox2", "拡張子指定"},
             {"bsSkinGroupBox3", "重複判別"},
             {"bsSkinGroupBox4", "検索結果"},
             {"spTreePanel", "ファイル"},
         }) {
      auto* group = Find<QGroupBox>(form, name);
      QVERIFY(group);
      QCOMPARE(group->title(), Utf8(caption));
    }
    for (const auto& [name, caption] : std::initializer_list<Captioned>{
             {"N1", "ファイル(&F)"}, {"V1", "表示(&V)"}, {"mnuHelp", "ヘルプ(&H)"}}) {
      auto* menu = Find<QMenu>(form, name);
      QVERIFY(menu);
      QCOMPARE(menu->title(), Utf8(caption));
    }
    for (const auto& [name, caption] : std::initializer_list<Captioned>{
             {"E1", "終了(&E)"},
             {"mnuDetail", "詳細情報"},
             {"mnuTreeView", "ツリー表示"},
             {"mnuVersion", "バージョン情報(&V)"},
         }) {
      auto* item = Find<QAction>(form, name);
      QVERIFY(item);
      QCOMPARE(item->text(), Utf8(caption));
    }
    // The grid's popup menu, in its order.
    auto* popup = Find<QMenu>(form, "bsSkinPopupMenu1");
    QVERIFY(popup);
    QStringList items;
    // Names and captions go into one list, so that the order and the number of the items are
    // checked along with them.
    for (const QAction* action : popup->actions())
      items << action->objectName() + "=" + action->text();
    QCOMPARE(items,
             QStringList({Utf8("mnuEdit=編集"), Utf8("mnuOpen=開く"), Utf8("mnuPrint=印刷"),
                          Utf8("mnuDelete=削除"), Utf8("mnuCopy=コピー"), Utf8("mnuMove=移動")}));
    QVERIFY(Find<QMenuBar>(form, "bsSkinMainMenuBar1"));
    QVERIFY(Find<QStatusBar>(form, "bsSkinStatusBar1"));
    QVERIFY(Find<QLabel>(form, "pnlStatus"));
    QVERIFY(Find<QSplitter>(form, "bsSkinSplitter1"));
    QVERIFY(Find<QSplitter>(form, "spSearchResult"));
    QVERIFY(Find<QListWidget>(form, "lsSearchDirectory"));
    QVERIFY(Find<QListWidget>(form, "lsSearchExtension"));
    QVERIFY(Find<QLineEdit>(form, "txtInputExtension"));
    QVERIFY(Find<QTableView>(form, "lsSearchResult"));
    QVERIFY(Find<QTreeView>(form, "SearchResultTree"));
    for (const char* name :
         {"bsSkinScrollBar1", "bsSkinScrollBar2", "sbTreeVScrollBar", "sbTreeHScrollBar"}) {
      QVERIFY(Find<QScrollBar>(form, name));
    }
    for (const char* name :
         {"bsSkinPanel1", "bsSkinPanel2", "bsSkinPanel3", "bsSkinPanel4", "bsSkinPanel5"}) {
      // The panels are looked up as plain QWidget, so the test holds for whichever widget class
      // they are made of.
      QVERIFY(Find<QWidget>(form, name));
    }

    TIGForm memo;
    QCOMPARE(memo.objectName(), QStringLiteral("IGForm"));
    QVERIFY(!memo.isVisible());
    QVERIFY(Find<QPushButton>(memo, "bsSkinButton1"));
  }

  // Every menu of the bar, in order, with each item's caption and state at the start: "?" an
  // item with a check mark, "+" one that has it, "-" one not usable yet, "|" a separator.
  void theMenusInTheirOrderAndStartState() {
    TMainForm form;
    // Turns each item into one string, so a failed comparison shows the item with its name,
    // caption and state together.
    const auto describe = [](const QList<QAction*>& items) {
      QStringList described;
      for (const QAction* item : items) {
        if (item->isSeparator()) {
          described << "|";
          continue;
        }
        QString text = item->objectName() + "=" + item->text();
        // The marks add up in this order: an unchecked item that is also disabled would end in
        // "?-". An item without a check mark that is usable gets nothing after its caption.
        if (item->isCheckable()) text += item->isChecked() ? "+" : "?";
        if (!item->isEnabled()) text += "-";
        described << text;
      }
      return described;
    };
    // These are the actions that stand for the menus in the bar. They carry no object name of
    // their own, so each text starts with "="; the menus themselves are found by name further
    // down.
    QCOMPARE(describe(Find<QMenuBar>(form, "bsSkinMainMenuBar1")->actions()),
             QStringList({Utf8("=ファイル(&F)"), Utf8("=表示(&V)"), Utf8("=マーク(&M)"),
                          Utf8("=ヘルプ(&H)")}));
    const struct {
      const char* menu;
      QStringList items;
    } menus[] = {
        {"N1",
         {Utf8("mnuExportCsv=検索結果をCSVで保存...-"),
          Utf8("mnuExportJson=検索結果をJSONで保存...-"), "|", Utf8("E1=終了(&E)")}},
        {"V1",
         {Utf8("mnuDetail=詳細情報?"), Utf8("mnuTreeView=ツリー表示?"),
          Utf8("mnuSetNumber=セット番号?"), "|",
          Utf8("mnuSearchProblems=検索できなかった場所...-"), "|",
          Utf8("mnuSkipEmptyFiles=空のファイルを除外?"), Utf8("mnuMinimumSize=最小サイズ...")}},
        {"mnuMark",
         {Utf8("mnuMarkKeepNewest=最新のファイルを残してマーク"),
          Utf8("mnuMarkKeepOldest=最古のファイルを残してマーク"),
          Utf8("mnuMarkKeepFirst=先頭のファイルを残してマーク"),
          Utf8("mnuMarkKeepShortestPath=パスの最も短いファイルを残してマーク"),
          Utf8("mnuMarkKeepFolder=指定したフォルダのファイルを残す..."),
          Utf8("mnuUnmarkAll=すべてのマークを解除"), Utf8("mnuInvertMarks=マークを反転"), "|",
          Utf8("mnuGuardLastCopy=セットの最後のファイルを確認+")}},
        {"mnuHelp", {Utf8("mnuVersion=バージョン情報(&V)")}},
    };
    for (const auto& [menu, items] : menus) {
      QVERIFY(Find<QMenu>(form, menu));
      QCOMPARE(describe(Find<QMenu>(form, menu)->actions()), items);
    }
    // The trash and the link items join the grid's popup menu only while it is open; the links
    // wait for a search by contents.
    QCOMPARE(describe({Find<QAction>(form, "mnuTrash"), Find<QAction>(form, "mnuLinkCopies"),
                       Find<QAction>(form, "mnuShareBlocks")}),
             QStringList({Utf8("mnuTrash=ごみ箱へ移動"), Utf8("mnuLinkCopies=ハードリンクに置き換え-"),
                          Utf8("mnuShareBlocks=ブロックを共有-")}));
  }

  // StartInstance is not called here, so this is the state the constructor alone leaves.
  void startsInTheSimpleListViewWithNothingToRun() {
    TMainForm form;
    QVERIFY(!form.FormCreating());
    QCOMPARE(form.LastDirectory(), dirs_.Path());
    QCOMPARE(Find<QLabel>(form, "lblSearching")->text(), QString());
    QCOMPARE(Find<QLabel>(form, "lblNumberOfFiles")->text(), QStringLiteral("0"));
    QCOMPARE(Find<QLabel>(form, "lblNumberOfDuplicatedFiles")->text(), QStringLiteral("0"));
    // No directory has been added yet, so there is nothing to search and btnExecute stays off.
    QVERIFY(!Find<QPushButton>(form, "btnExecute")->isEnabled());
    QVERIFY(!Find<QPushButton>(form, "btnCancel")->isEnabled());
    QVERIFY(Find<QRadioButton>(form, "rbSearchExtension")->isChecked());
    QVERIFY(Find<QRadioButton>(form, "rbMatchFilename")->isChecked());
    QVERIFY(!Find<QAction>(form, "mnuDetail")->isChecked());
    QVERIFY(!Find<QAction>(form, "mnuTreeView")->isChecked());
    // The window is not shown, so isVisible() would be false for any child. isHidden() tells
    // whether the panel itself was hidden.
    QVERIFY(Find<QGroupBox>(form, "spTreePanel")->isHidden());
    const zwil::ResultGridModel& grid = form.ResultGrid();
    QCOMPARE(grid.columnCount(), 2);
    // With no results the grid still has one row, which is blank.
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.Title(0), Utf8("ファイル名"));
    QCOMPARE(grid.Title(1), Utf8("パス"));
    // The log is opened by StartInstance, so there is no handle and no recorded call yet.
    QCOMPARE(form.LogHandle(), 0u);
    QVERIFY(LogInitCalls().empty());
    // The form made the engine; its end destroys it.
    QCOMPARE(ZwilStartFileSearching(), ZWIL_OK);
  }

  // The inner block destroys the form before the engine is called. The call then has to report
  // that no engine is left, which shows that the engine belongs to the form and does not outlive
  // it.
  void theEngineEndsWithTheForm() {
    { TMainForm form; }
    QCOMPARE(ZwilStartFileSearching(), ERR_NO_ENGINE);
  }

  void layoutFollowsTheWindowSize() {
    TMainForm form;
    form.StartInstance();
    // The sizes below are settled once the window is on the screen; before that, the widgets may
    // still have their default geometry.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* directories = Find<QGroupBox>(form, "bsSkinGroupBox1");
    auto* conditions = Find<QWidget>(form, "bsSkinPanel4");
    auto* results = Find<QGroupBox>(form, "bsSkinGroupBox4");
    auto* grid_panel = Find<QWidget>(form, "bsSkinPanel2");
    auto* grid = Find<QTableView>(form, "lsSearchResult");
    QCOMPARE(form.size(), QSize(1016, 690));
    QCOMPARE(directories->width(), 623);
    QCOMPARE(conditions->height(), 153);
    QCOMPARE(results->height(), 484);
    QCOMPARE(Find<QMenuBar>(form, "bsSkinMainMenuBar1")->height(), 22);
    QCOMPARE(Find<QStatusBar>(form, "bsSkinStatusBar1")->height(), 21);
    // Without the tree, the grid takes the whole width under the progress strip, and its last
    // column what the first leaves.
    const QWidget* strip = Find<QWidget>(form, "bsSkinPanel1");
    QCOMPARE(strip->height(), 66);
    QCOMPARE(grid_panel->width(), strip->width());
    QCOMPARE(grid->columnWidth(0), 100);
    // The last column takes up what remains of the viewport, so the two widths add up exactly and
    // no horizontal scroll bar is needed.
    QCOMPARE(grid->columnWidth(0) + grid->columnWidth(1), grid->viewport()->width());
    QVERIFY(!grid->horizontalScrollBar()->isVisible());

    form.resize(1116, 740);
    // The layout follows through the event loop, hence the retrying comparison. The window grew by
    // 100 x 50: the directory group takes the whole width (623 to 723) and the results take the
    // whole height (484 to 534), while the conditions keep their 153.
    QTRY_COMPARE(directories->width(), 723);
    QCOMPARE(conditions->height(), 153);
    QCOMPARE(results->height(), 534);
    // Side by side, the two parts fill the window: 723 + 393 = 1116. The right one has not
    // changed, since 623 + 393 = 1016 before.
    QCOMPARE(Find<QWidget>(form, "bsSkinPanel3")->width(), 393);

    // Neither side of the splitter goes below 10 pixels.
    auto* splitter = Find<QSplitter>(form, "bsSkinSplitter1");
    // Asking for 0 would fold a collapsible side away completely. A result of 10 shows that the
    // minimum holds and that the side cannot collapse.
    splitter->setSizes({0, 2000});
    QCOMPARE(splitter->sizes().at(0), 10);
    splitter->setSizes({2000, 0});
    QCOMPARE(splitter->sizes().at(1), 10);
  }

  void settingsReachLogInit_data() {
    QTest::addColumn<QByteArray>("ini");       // "-" for no settings file
    QTest::addColumn<QList<int>>("expected");  // Level, Enable, DebugMessage, Flush, Date
    // A missing file and an empty one must give the same defaults: everything off except Date.
    QTest::newRow("no settings file") << QByteArray("-") << QList<int>{0, 0, 0, 0, 1};
    QTest::newRow("empty file") << QByteArray() << QList<int>{0, 0, 0, 0, 1};
    // Each value differs from its default, so a key that was not read would show up in the
    // comparison.
    QTest::newRow("every value")
        << QByteArray("[Log]\nLevel=3\nEnable=1\nDebugMessage=1\nFlush=1\nDate=0\n")
        << QList<int>{3, 1, 1, 1, 0};
    // Text that is no number gives level 0, and the key after it is still read.
    QTest::newRow("level not a number")
        << QByteArray("[Log]\nLevel=abc\nEnable=1\n") << QList<int>{0, 1, 0, 0, 1};
    QTest::newRow("other section only")
        << QByteArray("[Other]\nEnable=1\n") << QList<int>{0, 0, 0, 0, 1};
  }

  void settingsReachLogInit() {
    QFETCH(QByteArray, ini);
    QFETCH(QList<int>, expected);
    // Removes what an earlier row wrote, since the directories are shared by the rows and the "-"
    // row needs the file to be absent.
    QFile::remove(dirs_.SettingsFile());
    if (ini != "-") {
      // Opening a QFile for writing does not create missing directories, so the path is made
      // first. The file is closed at the end of this block, which puts its contents on disk before
      // the form reads them.
      QDir().mkpath(QFileInfo(dirs_.SettingsFile()).absolutePath());
      QFile file(dirs_.SettingsFile());
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(ini);
    }
    TMainForm form;
    form.StartInstance();
    QVERIFY(form.isVisible());
    QCOMPARE(LogInitCalls().size(), 1u);
    const LogInitCall& call = LogInitCalls().front();
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the macro.
    QCOMPARE((QList<int>{call.level, call.enable, call.debug_message, call.flush, call.date}),
             expected);
    QCOMPARE(call.name, std::string("Zwil"));
    QCOMPARE(call.name2, std::string("Zwil"));
    QCOMPARE(call.directory, std::string());
    QVERIFY(call.handle_given);
    QCOMPARE(form.LogHandle(), kRecordedLogHandle);
    // Starting up writes no line to the log, not even in the rows that enable it.
    QVERIFY(LogLines().empty());
    // A missing file is created, empty; an existing one is not written.
    QFile file(dirs_.SettingsFile());
    // Opening for reading fails if the file is missing, so this also proves that the start created
    // it.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), ini == "-" ? QByteArray() : ini);
  }

  void aSecondInstanceIsRefused() {
    // The first instance: the program itself, on the offscreen platform.
    QProcess first;
    first.setProgram(QStringLiteral(ZWIL_PROGRAM));
    // Lets the messages of the started program appear in the output of this test, where they help
    // when the wait below fails.
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start();
    QVERIFY(first.waitForStarted());
    const QString lock_file =
        dirs_.RuntimeDirectory() + "/" + Utf8(APPDEF::InstanceMutexName) + ".lock";
    // waitForStarted() returns before the program has reached its own start-up. Going on without
    // the lock being held would let the second form take it first, and nothing would be refused.
    QTRY_VERIFY_WITH_TIMEOUT(HoldsLock(first.processId(), lock_file), 20000);

    {
      // Declared before the form that keeps a pointer to it, so it is destroyed after that form.
      ScriptedMessageBox box;
      TMainForm second;
      second.SetMessagePresenter(&box);
      second.StartInstance();
      QCOMPARE(box.shown.size(), 1u);
      QCOMPARE(box.shown[0].text, Utf8("KVvoradazerazは既に実行されています。"));
      QCOMPARE(box.shown[0].kind, zwil::MessageKind::Error);
      QCOMPARE(box.shown[0].buttons, zwil::kButtonsOk);
      QVERIFY(!second.isVisible());
      // The refusal comes before the log is opened, so no recorded call and no line are expected.
      QVERIFY(LogInitCalls().empty());
      QVERIFY(LogLines().empty());
    }
    QCOMPARE(first.state(), QProcess::Running);  // the first instance goes on

    // Killed, the first instance leaves the lock behind for the next start.
    first.kill();
    // The kernel gives the lock up when the process ends, so the end has to be waited for. The
    // killed program had no chance to tidy up, and the lock file itself may remain: what counts is
    // the lock held on it, not that the file exists.
    QVERIFY(first.waitForFinished());
    ScriptedMessageBox box;
    TMainForm next;
    next.SetMessagePresenter(&box);
    next.StartInstance();
    QVERIFY(box.shown.empty());
    QVERIFY(next.isVisible());
    // The one call comes from this start, because the refused one made none.
    QCOMPARE(LogInitCalls().size(), 1u);
  }

  // Each push saves the cursor shown so far and sets a new one; each pop brings the saved one
  // back. The test fills the stack past its limit, empties it past its start and then resets it.
  void theCursorStackKeepsElevenCursors() {
    TMainForm form;
    form.StartInstance();
    const zwil::CursorId pushed[] = {zwil::crAppStart, zwil::crHourGlass, zwil::crDefault};
    // The index is i % 3, so the eleventh push (i = 10) takes pushed[1], crHourGlass, and the
    // twelfth (i = 11) takes pushed[2].
    for (int i = 0; i < 12; ++i) form.PushCursor(pushed[i % 3]);
    // The twelfth push (crAppStart) was ignored: the eleventh (crHourGlass) stays.
    QCOMPARE(form.ScreenCursor(), zwil::crHourGlass);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The eleventh cursor is on the screen, so the first pop brings back the tenth: i = 9 gives
    // pushed[0], crAppStart. Ten pops lead down to the first one pushed.
    for (int i = 9; i >= 0; --i) {
      form.PopCursor();
      QCOMPARE(form.ScreenCursor(), pushed[i % 3]);
      const Qt::CursorShape shape = pushed[i % 3] == zwil::crAppStart    ? Qt::BusyCursor
                                    : pushed[i % 3] == zwil::crHourGlass ? Qt::WaitCursor
                                                                         : Qt::ArrowCursor;
      // crDefault is shown by having no override cursor at all, so that the widgets use their own;
      // there is no shape to compare.
      if (pushed[i % 3] == zwil::crDefault) {
        QVERIFY(!QGuiApplication::overrideCursor());
      } else {
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), shape);
      }
    }
    form.PopCursor();  // the eleventh pop restores what was there before the first push
    QCOMPARE(form.ScreenCursor(), zwil::crDefault);
    QVERIFY(!QGuiApplication::overrideCursor());
    form.PopCursor();  // and a twelfth does nothing
    QCOMPARE(form.ScreenCursor(), zwil::crDefault);

    form.PushAppStartCursor();
    form.ResetCursorStack();  // forgets the saved cursor, leaves the screen as it is
    // The stack is empty after the reset, so this pop finds nothing to restore and crAppStart
    // stays.
    form.PopCursor();
    QCOMPARE(form.ScreenCursor(), zwil::crAppStart);
  }

  void theExitItemClosesTheWindow() {
    TMainForm form;
    form.StartInstance();
    QVERIFY(form.isVisible());
    // With no search running, the window closes within the trigger itself, so its state can be
    // checked at once without waiting for events.
    Find<QAction>(form, "E1")->trigger();
    QVERIFY(!form.isVisible());
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
