// The conditions panel: the directory and extension lists with their buttons, and which of the
// two search buttons may be used.
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "APPDEF.h"
#include "MainForm.h"
#include "search_buttons.h"
#include "window_test_support.h"

using namespace zwil::testing;

namespace {

QStringList Items(const QListWidget& list) {
  QStringList items;
  for (int i = 0; i < list.count(); ++i) items << list.item(i)->text();
  return items;
}

// Records the order in which buttons become enabled or disabled.
class EnabledChanges : public QObject {
 public:
  QStringList changes;
  // Returning false lets the event go on to the button, so recording does not alter its behaviour.
  // Qt sends EnabledChange after the state has changed, so isEnabled already gives the new one:
  // "+" for enabled, "-" for disabled.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) {
      const auto* button = static_cast<QWidget*>(watched);
      changes << watched->objectName() + (button->isEnabled() ? "+" : "-");
    }
    return false;
  }
};

}  // namespace

// Drives the form through its own buttons, with scripted answers in place of the directory dialog.
// Each test runs on a form that init has just made.
class ConditionsTest : public QObject {
  Q_OBJECT

 private:
  PrivateUserDirectories dirs_;
  std::unique_ptr<TMainForm> form_;
  // The form is given a pointer to this member, and cleanup destroys the form while the member
  // still lives.
  ScriptedDirectoryChooser chooser_;
  // This pointer and the four below are looked up by object name in init. The widgets belong to
  // the form, so the pointers dangle from cleanup until the next init.
  QListWidget* directories_ = nullptr;
  QListWidget* extensions_ = nullptr;
  QLineEdit* extension_box_ = nullptr;
  QPushButton* execute_ = nullptr;
  QPushButton* cancel_ = nullptr;

  void Click(const char* button) {
    form_->findChild<QPushButton*>(QString::fromLatin1(button))->click();
  }

 private slots:
  void init() {
    // Drops the answers and the recorded titles and directories of the test before.
    chooser_ = ScriptedDirectoryChooser();
    form_ = std::make_unique<TMainForm>();
    // Must come before the first click on the add button, which would otherwise not get the
    // scripted answers.
    form_->SetDirectoryChooser(&chooser_);
    form_->StartInstance();
    directories_ = form_->findChild<QListWidget*>("lsSearchDirectory");
    extensions_ = form_->findChild<QListWidget*>("lsSearchExtension");
    extension_box_ = form_->findChild<QLineEdit*>("txtInputExtension");
    execute_ = form_->findChild<QPushButton*>("btnExecute");
    cancel_ = form_->findChild<QPushButton*>("btnCancel");
  }
  void cleanup() { form_.reset(); }

  void directoriesAreAddedOnceEach() {
    // Six clicks leave four rows: the second answer repeats the first and the empty one is a
    // cancel. Paths are compared as text, so another case or a trailing slash makes a new entry.
    chooser_.answers = {"/data/a", "/data/a", "/data/A", "", "/data/a/", "/data/b"};
    for (int i = 0; i < 6; ++i) Click("btnAddDirecroty");
    QCOMPARE(Items(*directories_), QStringList({"/data/a", "/data/A", "/data/a/", "/data/b"}));
    // Each dialog opens where the last added directory was; a repeat or a cancel changes nothing.
    QCOMPARE(chooser_.initial_directories,
             QStringList({dirs_.Path(), "/data/a", "/data/a", "/data/A", "/data/A", "/data/a/"}));
    QCOMPARE(chooser_.titles.first(), QString::fromUtf8(APPDEF::SelectSearchDirectoryTitle));
    QCOMPARE(form_->LastDirectory(), QStringLiteral("/data/b"));
    // The lookup is as exact as the adding: neither another case nor a leading space matches.
    QVERIFY(form_->IsDirectoryListed("/data/A"));
    QVERIFY(!form_->IsDirectoryListed("/data/B"));
    QVERIFY(!form_->IsDirectoryListed(" /data/b"));
    // Directory rows are 20 pixels high.
    QCOMPARE(directories_->visualItemRect(directories_->item(0)).height(), 20);
  }

  void theExecuteButtonFollowsTheDirectoryList() {
    QVERIFY(!execute_->isEnabled());
    chooser_.answers = {""};
    Click("btnAddDirecroty");  // cancelled
    QVERIFY(!execute_->isEnabled());
    chooser_.answers = {"/one", "/two"};
    Click("btnAddDirecroty");
    QVERIFY(execute_->isEnabled());
    QVERIFY(!cancel_->isEnabled());
    Click("btnAddDirecroty");

    Click("btnDeleteDirectory");  // nothing selected: nothing removed
    QCOMPARE(directories_->count(), 2);
    directories_->item(0)->setSelected(true);
    Click("btnDeleteDirectory");
    QCOMPARE(Items(*directories_), QStringList({"/two"}));
    // One remaining directory is enough to keep the button enabled; only removing the last one,
    // below, disables it.
    QVERIFY(execute_->isEnabled());
    directories_->item(0)->setSelected(true);
    Click("btnDeleteDirectory");
    QCOMPARE(directories_->count(), 0);
    QVERIFY(!execute_->isEnabled());

    chooser_.answers = {"/three"};
    Click("btnAddDirecroty");
    QVERIFY(execute_->isEnabled());
    Click("btnClearDirectory");
    QCOMPARE(directories_->count(), 0);
    QVERIFY(!execute_->isEnabled());
    QVERIFY(!cancel_->isEnabled());
  }

  void theButtonTable() {
    using zwil::SearchButtonStatesFor;
    // With true as the first argument the count does not matter: 0 and 3 both give {false, true}.
    // With false the count decides the first field, 1 giving true and 0 giving false, while the
    // second stays false.
    QCOMPARE(SearchButtonStatesFor(true, 0), (zwil::SearchButtonStates{false, true}));
    QCOMPARE(SearchButtonStatesFor(true, 3), (zwil::SearchButtonStates{false, true}));
    QCOMPARE(SearchButtonStatesFor(false, 1), (zwil::SearchButtonStates{true, false}));
    QCOMPARE(SearchButtonStatesFor(false, 0), (zwil::SearchButtonStates{false, false}));

    // Going idle, the cancel button changes before the execute button.
    EnabledChanges recorder;
    // Puts the cancel button in its searching state by hand, since a button that is already
    // disabled would report no change. This comes before the filters are installed, or
    // "btnCancel+" would head the record.
    cancel_->setEnabled(true);
    execute_->installEventFilter(&recorder);
    cancel_->installEventFilter(&recorder);
    chooser_.answers = {"/x"};
    Click("btnAddDirecroty");
    QCOMPARE(recorder.changes, QStringList({"btnCancel-", "btnExecute+"}));
  }

  void extensionsAreListedAsTyped() {
    form_->activateWindow();
    // A widget has the keyboard focus only while its window is active, so the hasFocus checks
    // below depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    Click("btnAddExtension");  // an empty box adds nothing
    QCOMPARE(extensions_->count(), 0);
    // Four different entries, since dot, case and spaces all count. Each accepted text empties the
    // box and puts the focus back in it for the next one.
    for (const char* typed : {"txt", ".txt", "TXT", " t x "}) {
      extension_box_->setText(QString::fromLatin1(typed));
      Click("btnAddExtension");
      QCOMPARE(extension_box_->text(), QString());
      QVERIFY(extension_box_->hasFocus());
    }
    QCOMPARE(Items(*extensions_), QStringList({"txt", ".txt", "TXT", " t x "}));

    // A listed text stays in the box, and the focus stays where it was.
    extensions_->setFocus();
    // "TXT" is already the third entry, so the click is refused and the count stays at 4.
    extension_box_->setText("TXT");
    Click("btnAddExtension");
    QCOMPARE(extension_box_->text(), QStringLiteral("TXT"));
    QCOMPARE(extensions_->count(), 4);
    QVERIFY(extensions_->hasFocus());
    QVERIFY(form_->IsExtensionListed(".txt"));
    // "Txt" differs in case from both "txt" and "TXT", so it does not count as listed.
    QVERIFY(!form_->IsExtensionListed("Txt"));

    Click("btnDeleteExtension");  // nothing selected
    QCOMPARE(extensions_->count(), 4);
    // Row 1 is ".txt"; the other three keep their order.
    extensions_->item(1)->setSelected(true);
    Click("btnDeleteExtension");
    QCOMPARE(Items(*extensions_), QStringList({"txt", "TXT", " t x "}));
    Click("btnClearExtension");
    QCOMPARE(extensions_->count(), 0);
    // The extension list has no say over the search buttons.
    QVERIFY(!execute_->isEnabled());
    QVERIFY(!cancel_->isEnabled());
  }
};

// Runs the private slots as tests, with init before and cleanup after each. The class is defined
// in a .cpp file, so its moc output has to be included below it.
QTEST_MAIN(ConditionsTest)
#include "conditions_test.moc"
