// The result tree after searches with the real engine: one node per folded name, listing a
// node's set in the grid by keys and mouse, and what switching views does to tree and grid.
#include <QAction>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "MainForm.h"
#include "result_grid_model.h"
#include "result_window.h"

using namespace zwil::testing;

namespace {

QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

}  // namespace

class ResultTreeTest : public QObject {
  Q_OBJECT

 private:
  PrivateUserDirectories dirs_;
  QTemporaryDir files_;
  std::unique_ptr<ResultWindow> window_;

  // Three sets: "a.txt" twice, "b.txt" three times, "c.txt" twice.
  QString MakeThreeSets() {
    const QString root = files_.path() + "/sets";
    for (const char* path :
         {"/1/a.txt", "/2/a.txt", "/1/b.txt", "/2/b.txt", "/3/b.txt", "/1/c.txt", "/3/c.txt"}) {
      WriteTestFile(root + path, "x");
    }
    return root;
  }

  void Key(int key) { QTest::keyClick(window_->Tree(), static_cast<Qt::Key>(key)); }

 private slots:
  void init() {
    window_ = std::make_unique<ResultWindow>();
    window_->SetView(true, false);
  }
  void cleanup() { window_.reset(); }

  void namesThatDifferOnlyInCaseShareTheirLoweredNode() {
    const QString root = files_.path() + "/case";
    WriteTestFile(root + "/1/Read.ME", "1");
    WriteTestFile(root + "/2/read.me", "22");
    WriteTestFile(root + "/3/READ.me", "333");
    WriteTestFile(root + "/1/Z.txt", "z");
    WriteTestFile(root + "/2/z.TXT", "z");
    window_->Search(root);
    QCOMPARE(window_->Nodes(), QStringList({"read.me", "z.txt"}));
    window_->PressNode("read.me");
    QCOMPARE(window_->Form().SelectedSetKey(), QByteArray("read.me"));
    QCOMPARE(window_->Form().ShownNodeIndex(), 0);
    QCOMPARE(Sorted(window_->Rows(root)), QStringList({"/1", "/2", "/3"}));
    // The rows stand for the files under their own names.
    QStringList files;
    for (int row = 0; row < 3; ++row) {
      const auto file = window_->Form().GetRowFile(row);
      files << QString::fromLocal8Bit(file.directory.mid(root.size()) + '/' + file.name);
    }
    QCOMPARE(Sorted(files), QStringList({"/1/Read.ME", "/2/read.me", "/3/READ.me"}));
  }

  void theSizeCriterionListsEverySizeUnderOneNode() {
    const QString root = files_.path() + "/sizes";
    WriteTestFile(root + "/1/a.bin", QByteArray(10, 'a'));
    WriteTestFile(root + "/2/a.bin", QByteArray(10, 'b'));
    WriteTestFile(root + "/3/a.bin", QByteArray(20, 'c'));
    WriteTestFile(root + "/4/a.bin", QByteArray(20, 'd'));
    WriteTestFile(root + "/5/a.bin", QByteArray(30, 'e'));  // alone in its size
    window_->SetView(true, true);
    window_->Search(root, "rbMatchSize");
    QCOMPARE(window_->Form().ResultCount(), 4);
    QCOMPARE(window_->Nodes(), QStringList({"a.bin"}));
    window_->PressNode("a.bin");
    QStringList sizes;
    for (int row = 0; row < window_->Form().ResultGrid().rowCount(); ++row) {
      sizes << window_->Form().ResultGrid().Cell(0, row);
    }
    QCOMPARE(sizes, QStringList({"10 bytes", "10 bytes", "20 bytes", "20 bytes"}));
  }

  void upAndDownKeysAndTheMouseListTheSelectedSet() {
    const QString root = MakeThreeSets();
    window_->Search(root);
    QCOMPARE(window_->Nodes(), QStringList({"a.txt", "b.txt", "c.txt"}));
    QTreeView* tree = window_->Tree();
    tree->setFocus();
    window_->PressNode("a.txt");
    QCOMPARE(window_->Form().ShownRowCount(), 2);

    // Up on the first node leaves the listed set and its marks alone, and so does a press on
    // the node that is listed.
    window_->ClickRow(1);
    Key(Qt::Key_Up);
    window_->PressNode("a.txt");
    QCOMPARE(window_->MarkedRows(), QList<int>({1}));
    QCOMPARE(window_->Form().ShownNodeIndex(), 0);

    Key(Qt::Key_Down);
    QCOMPARE(window_->Form().SelectedSetKey(), QByteArray("b.txt"));
    QCOMPARE(window_->Form().ShownNodeIndex(), 1);
    QCOMPARE(window_->Form().ShownRowCount(), 3);
    QVERIFY(window_->MarkedRows().isEmpty());

    // Other keys move the selection without listing its set, until Up, Down or a press.
    Key(Qt::Key_End);
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("c.txt"));
    QCOMPARE(window_->Form().SelectedSetKey(), QByteArray("b.txt"));
    QTest::mousePress(tree->viewport(), Qt::RightButton, {},
                      QPoint(5, tree->viewport()->height() - 3));
    QCOMPARE(window_->Form().SelectedSetKey(), QByteArray("c.txt"));
    QCOMPARE(window_->Form().ShownRowCount(), 2);
    Key(Qt::Key_Up);
    QCOMPARE(window_->Form().SelectedSetKey(), QByteArray("b.txt"));
  }

  void switchingViewsEmptiesTheGridAndKeepsTheNodes() {
    const QString root = MakeThreeSets();
    window_->Search(root);
    window_->PressNode("b.txt");
    window_->ClickRow(0);

    window_->SetView(false, false);
    QVERIFY(window_->Find<QWidget>("spTreePanel")->isHidden());
    QCOMPARE(window_->Rows(root), QStringList({" | "}));
    QCOMPARE(window_->Form().ShownRowCount(), 0);
    QVERIFY(window_->MarkedRows().isEmpty());

    // Back in the tree view, the nodes of the last search are there and the selected one can be
    // listed again.
    window_->SetView(true, false);
    QVERIFY(!window_->Find<QWidget>("spTreePanel")->isHidden());
    QCOMPARE(window_->Titles(), QStringList({QString::fromUtf8("パス")}));
    QCOMPARE(window_->Nodes(), QStringList({"a.txt", "b.txt", "c.txt"}));
    QCOMPARE(window_->Rows(root), QStringList({""}));
    window_->PressNode("b.txt");
    QCOMPARE(Sorted(window_->Rows(root)), QStringList({"/1", "/2", "/3"}));

    // A search made in the list view leaves the tree empty; the detailed form empties it too.
    window_->SetView(false, false);
    window_->Search(root);
    window_->SetView(true, false);
    QCOMPARE(window_->Nodes(), QStringList());
    window_->Search(root);
    QCOMPARE(window_->Nodes().size(), 3);
    window_->SetView(true, true);
    QCOMPARE(window_->Nodes(), QStringList());
    QCOMPARE(window_->Form().ResultCount(), 7);
  }
};

QTEST_MAIN(ResultTreeTest)
#include "result_tree_test.moc"
