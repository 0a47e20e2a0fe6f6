// Replacing copies by links from the grid's popup menu, keeping the files of a folder, the
// question before marking the sets of a search that compared no contents, and the captions of
// the message box's buttons. The program runs in the C locale, where Qt's own captions would be
// English.
#include <QAction>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

#include "MainForm.h"
#include "message_buttons.h"
#include "message_dialog.h"
#include "result_window.h"

using namespace zwil::testing;

namespace {

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

// Uses lstat, so a symbolic link would show its own inode and not that of its target: equal
// numbers here mean hard links. 0 stands for a path that cannot be examined.
ino_t Inode(const QString& path) {
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return 0;
  return status.st_ino;
}

}  // namespace

// The private directories live as long as the test object, while the files and the window are made
// anew for each test, so marks, answers and recorded messages do not carry over from one test to
// the next.
class LinkActionTest : public QObject {
  Q_OBJECT

 private:
  PrivateUserDirectories dirs_;
  std::unique_ptr<QTemporaryDir> files_;
  std::unique_ptr<ResultWindow> window_;

  QString Root() const { return files_->path() + "/files"; }

  // The paths of the grid's rows.
  QStringList RowPaths() const {
    // The index in the list is the row number, so paths[n] names the file that Mark({n}) clicks.
    // The tests take the list once after a search and compare later states with it.
    QStringList paths;
    for (int row = 0; row < window_->Form().ShownRowCount(); ++row) {
      const auto file = window_->Form().GetRowFile(row);
      paths << QString::fromLocal8Bit(file.directory + "/" + file.name);
    }
    return paths;
  }

  // f.bin in a, b and c, one contents, and a lone other file of the same name and size in d.
  void MakeCopies() {
    for (const char* directory : {"a", "b", "c"})
      WriteTestFile(Root() + "/" + directory + "/f.bin", "copy");
    // "else" has four bytes like "copy", so a search by name and size puts all four files in one
    // set, while a search by contents leaves this one out and finds a set of three.
    WriteTestFile(Root() + "/d/f.bin", "else");
  }

  // The whole list of marked rows is compared, so call this with nothing marked yet and give the
  // rows in the order MarkedRows reports them.
  void Mark(const QList<int>& rows) {
    for (int row : rows) window_->ClickRow(row);
    QCOMPARE(window_->MarkedRows(), rows);
  }

  // Expected text of the link question: the copy to be replaced comes first, the file it will be
  // linked to second. Cutting the copy's path at its last slash and joining it again gives the
  // same path.
  QString LinkQuestion(const QString& copy, const QString& kept) const {
    const int slash = copy.lastIndexOf('/');
    return Utf8("ファイル：") + copy.left(slash) + "/" + copy.mid(slash + 1) + Utf8(" を ") + kept +
           Utf8(" へのハードリンクに置き換えますか？");
  }

 private slots:
  void init() {
    files_ = std::make_unique<QTemporaryDir>();
    window_ = std::make_unique<ResultWindow>();
  }
  void cleanup() {
    // The window goes first, while the directory it searched still exists.
    window_.reset();
    files_.reset();
  }

  void theLinkItemsWaitForASearchByContents_data() {
    QTest::addColumn<QByteArray>("criterion");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("name") << QByteArray("rbMatchFilename") << false;
    QTest::newRow("name and size") << QByteArray("rbMatchSize") << false;
    QTest::newRow("contents") << QByteArray("rbMatchBinary") << true;
  }

  void theLinkItemsWaitForASearchByContents() {
    QFETCH(QByteArray, criterion);
    QFETCH(bool, enabled);
    MakeCopies();
    // Before the first search there are no compared contents either, so both items start disabled
    // in each of the three cases.
    for (const char* item : {"mnuLinkCopies", "mnuShareBlocks"})
      QVERIFY(!window_->Find<QAction>(item)->isEnabled());
    window_->Search(Root(), criterion.constData());
    for (const char* item : {"mnuLinkCopies", "mnuShareBlocks"})
      QCOMPARE(window_->Find<QAction>(item)->isEnabled(), enabled);
  }

  void markedCopiesBecomeHardLinksAndStayListed_data() {
    QTest::addColumn<bool>("tree");
    QTest::newRow("list") << false;
    QTest::newRow("tree") << true;
  }

  void markedCopiesBecomeHardLinksAndStayListed() {
    QFETCH(bool, tree);
    MakeCopies();
    window_->SetView(tree, false);
    window_->Search(Root(), "rbMatchBinary");
    // In the tree view the node of the set is pressed before the rows are read; the list view
    // needs no such step.
    if (tree) window_->PressNode("f.bin");
    const QStringList paths = RowPaths();
    QCOMPARE(paths.size(), 3);
    Mark({0, 2});
    // One answer is enough for the two marked copies: Yes to all covers the second, so only one
    // question is recorded.
    window_->messages.answers = {zwil::kAnswerYesToAll};
    window_->Choose("mnuLinkCopies");

    // The first copy is asked about with the file it becomes, the first unmarked one.
    QCOMPARE(window_->messages.shown.size(), 1u);
    QCOMPARE(window_->messages.shown[0].text, LinkQuestion(paths[0], paths[1]));
    QCOMPARE(window_->messages.shown[0].buttons, zwil::kButtonsYesNoCancelYesToAll);
    for (const QString& path : paths) {
      // Row 1 was not marked, so its inode is the one that rows 0 and 2 must take over.
      QCOMPARE(Inode(path), Inode(paths[1]));
      QCOMPARE(ReadTestFile(path), QByteArray("copy"));
    }
    // Linking does not take the files out of the result: the same three rows remain and only their
    // marks are cleared.
    QCOMPARE(RowPaths(), paths);
    QCOMPARE(window_->Form().ResultCount(), 3);
    QVERIFY(window_->MarkedRows().isEmpty());
  }

  void aSetWhoseFilesAreAllMarkedIsAskedAboutFirst() {
    MakeCopies();
    window_->Search(Root(), "rbMatchBinary");
    const QStringList paths = RowPaths();
    Mark({0, 1, 2});
    // The answers are used in order: Yes goes to the question about the fully marked set, Yes to
    // all to the first link question.
    window_->messages.answers = {zwil::kAnswerYes, zwil::kAnswerYesToAll};
    window_->Choose("mnuLinkCopies");

    QCOMPARE(window_->messages.shown.size(), 2u);
    const auto& question = window_->messages.shown[0];
    QCOMPARE(question.text, Utf8("次のセットはすべてのファイルがマークされています。最初のファイルを"
                                 "そのまま残します：\n　f.bin（セット 1）\n"
                                 "はい：続ける　いいえ：これらのセットを残す　キャンセル：中止"));
    QCOMPARE(question.buttons, zwil::kButtonsYesNoCancel);
    // Enter chooses No, so a hasty key press leaves the fully marked set alone.
    QCOMPARE(question.enter, zwil::MessageButton::No);
    // The first file stays as it is, the others become it.
    QCOMPARE(window_->messages.shown[1].text, LinkQuestion(paths[1], paths[0]));
    for (const QString& path : paths) QCOMPARE(Inode(path), Inode(paths[0]));
  }

  void aCopyChangedSinceTheSearchIsLeftAsItIsAndNamed() {
    MakeCopies();
    window_->Search(Root(), "rbMatchBinary");
    const QStringList paths = RowPaths();
    // Taken before the file is written again, so the last comparison shows that the refused copy
    // was not replaced.
    const ino_t inode = Inode(paths[2]);
    // The same bytes written again: a new modification time, the same contents.
    QTest::qWait(20);
    WriteTestFile(paths[2], "copy");
    Mark({1, 2});
    window_->messages.answers = {zwil::kAnswerYesToAll};
    window_->Choose("mnuLinkCopies");

    // Message 0 is the link question, message 1 the report that follows the work.
    QCOMPARE(window_->messages.shown.size(), 2u);
    const auto& failure = window_->messages.shown[1];
    QCOMPARE(failure.kind, zwil::MessageKind::Warning);
    QCOMPARE(failure.buttons, zwil::kButtonsOk);
    QCOMPARE(failure.text, Utf8("次のファイルはハードリンクに置き換えられませんでした：\n　") +
                               paths[2] + Utf8("：検索の後で変更されています"));
    // The refusal of one copy does not stop the others: row 1 is linked although row 2 is not.
    QCOMPARE(Inode(paths[1]), Inode(paths[0]));
    QCOMPARE(Inode(paths[2]), inode);
    QCOMPARE(RowPaths(), paths);
    // The mark of the refused copy is cleared too.
    QVERIFY(window_->MarkedRows().isEmpty());
  }

  // Where the file system cannot share blocks (tmpfs, ext4) the copy is named with why; where
  // it can, the copy keeps its own inode and its bytes.
  void sharedBlocksKeepEachFileOrSayWhyNot() {
    MakeCopies();
    window_->Search(Root(), "rbMatchBinary");
    const QStringList paths = RowPaths();
    const ino_t inode = Inode(paths[1]);
    Mark({1});
    window_->messages.answers = {zwil::kAnswerYes};
    window_->Choose("mnuShareBlocks");

    QVERIFY(window_->messages.shown[0].text.endsWith(Utf8(" と ") + paths[0] +
                                                     Utf8(" でブロックを共有しますか？")));
    // A second message means that sharing was refused, and then its text must be the one about the
    // file system. The two checks after the branch hold for both outcomes.
    if (window_->messages.shown.size() == 2) {
      QCOMPARE(window_->messages.shown[1].text,
               Utf8("次のファイルはブロックを共有できませんでした：\n　") + paths[1] +
                   Utf8("：ファイルシステムがブロックを共有できません"));
    } else {
      QCOMPARE(window_->messages.shown.size(), 1u);
    }
    QCOMPARE(Inode(paths[1]), inode);
    QCOMPARE(ReadTestFile(paths[1]), QByteArray("copy"));
  }

  void keepingAFolderMarksTheOtherFilesOfItsSets() {
    // x.txt in keep and out; y.txt in out twice: only x.txt has a file in keep.
    for (const char* file : {"/keep/x.txt", "/out/x.txt", "/out/y.txt", "/out/more/y.txt"})
      WriteTestFile(Root() + file, "t");
    window_->Search(Root(), "rbMatchBinary");
    // Clears the titles recorded so far, so that the list compared below holds those of this
    // command alone.
    window_->chooser.titles.clear();
    window_->chooser.answers = {Root() + "/keep"};
    window_->Choose("mnuMarkKeepFolder");

    QCOMPARE(window_->chooser.titles, QStringList({Utf8("残すファイルのフォルダ")}));
    QStringList marked;
    for (int row : window_->MarkedRows()) marked << RowPaths()[row].mid(Root().size());
    // The two y.txt files stay unmarked: neither lies in keep, so marking them would leave their
    // set without a kept file.
    QCOMPARE(marked, QStringList({"/out/x.txt"}));
    QVERIFY(window_->messages.shown.empty());
  }

  void theQuestionAboutUncomparedContentsComesOncePerSearch() {
    MakeCopies();
    window_->Search(Root(), "rbMatchSize");
    window_->chooser.titles.clear();
    // Only one answer is supplied, as the later commands on the same result must not ask again.
    window_->messages.answers = {zwil::kAnswerNo};
    window_->Choose("mnuMarkKeepFirst");
    QCOMPARE(window_->messages.shown.size(), 1u);
    const auto& question = window_->messages.shown[0];
    QCOMPARE(question.text, Utf8("この検索は内容を比べていないため、同じセットのファイルでも内容が"
                                 "異なることがあります。マークを続けますか？"));
    QCOMPARE(question.kind, zwil::MessageKind::Warning);
    QCOMPARE(question.buttons, zwil::kButtonsYesNo);
    QVERIFY(window_->MarkedRows().isEmpty());
    // The answer holds: no question, no marks.
    window_->Choose("mnuInvertMarks");
    // An answer is ready for the folder chooser, but the command has to stop before opening it,
    // which the empty list of titles shows.
    window_->chooser.answers = {Root()};
    window_->Choose("mnuMarkKeepFolder");
    QCOMPARE(window_->messages.shown.size(), 1u);
    QVERIFY(window_->MarkedRows().isEmpty());
    QVERIFY(window_->chooser.titles.isEmpty());

    // The next search asks again.
    window_->Search(Root(), "rbMatchFilename");
    window_->messages.answers = {zwil::kAnswerYes};
    window_->Choose("mnuMarkKeepFirst");
    window_->Choose("mnuMarkKeepShortestPath");
    // The recorded messages add up over the searches: one from the first and one from this,
    // although two marking commands were chosen here.
    QCOMPARE(window_->messages.shown.size(), 2u);
    // By name all four f.bin files form one set, so keeping one marks three. The search by
    // contents below has a set of three and marks two.
    QCOMPARE(window_->MarkedRows().size(), 3);

    // A search by contents asks nothing.
    window_->Search(Root(), "rbMatchBinary");
    window_->Choose("mnuMarkKeepFirst");
    QCOMPARE(window_->messages.shown.size(), 2u);
    QCOMPARE(window_->MarkedRows().size(), 2);
  }

  void theButtonsKeepTheirCaptionsInAnyLocale() {
    // Secures the premise of the test: in a Japanese locale Qt's own captions could hide a missing
    // one.
    QCOMPARE(QLocale::system().name(), QStringLiteral("C"));
    // OK is added to the question's four buttons so that one box covers all five captions.
    zwil::MessageDialog box("?", zwil::MessageKind::Confirmation,
                            zwil::kButtonsYesNoCancelYesToAll | zwil::kButtonsOk);
    const struct {
      zwil::MessageButton button;
      const char* caption;
    } captions[] = {{zwil::MessageButton::Yes, "はい"},
                    {zwil::MessageButton::No, "いいえ"},
                    {zwil::MessageButton::Ok, "OK"},
                    {zwil::MessageButton::Cancel, "キャンセル"},
                    {zwil::MessageButton::YesToAll, "すべてはい"}};
    for (const auto& c : captions) QCOMPARE(box.Button(c.button)->text(), Utf8(c.caption));
  }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(LinkActionTest)
#include "link_action_test.moc"
