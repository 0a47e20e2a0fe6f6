// A started main window for the tests of the result views and the file actions: its dialogs
// answer from scripts, and it offers the steps those tests take (search a tree, pick a view,
// click rows and tree nodes, choose a popup menu item) and views of what the grid shows.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "MainForm.h"
#include "window_test_support.h"

class QTableView;
class QTreeView;

namespace zwil::testing {

// A directory of stand-ins for the desktop's helpers (xdg-open and lp), first on PATH while the
// object lives. Each call leaves one line in Calls(): the helper's name and its arguments,
// separated by spaces.
class FakeDesktopHelpers {
 public:
  FakeDesktopHelpers();
  ~FakeDesktopHelpers();
  FakeDesktopHelpers(const FakeDesktopHelpers&) = delete;
  FakeDesktopHelpers& operator=(const FakeDesktopHelpers&) = delete;
  QStringList Calls() const;

 private:
  QTemporaryDir directory_;
  QByteArray old_path_;
};

class ResultWindow {
 public:
  ResultWindow();
  ~ResultWindow();

  TMainForm& Form() const { return *form_; }
  template <typename Control>
  Control* Find(const char* name) const {
    return form_->findChild<Control*>(QString::fromLatin1(name));
  }
  QTableView* Grid() const;
  QTreeView* Tree() const;

  // Sets the two check marks of the View menu through their menu items.
  void SetView(bool tree_view, bool detailed);
  // Searches `root` alone with the criterion of the radio button `criterion`.
  void Search(const QString& root, const char* criterion = "rbMatchFilename");

  // The grid's data rows, each as its cells joined with " | ", with `root` cut from the front
  // of every cell that starts with it.
  QStringList Rows(const QString& root) const;
  // The column titles.
  QStringList Titles() const;
  // The texts of the tree's nodes.
  QStringList Nodes() const;
  // Numbers of the marked rows.
  QList<int> MarkedRows() const;

  // A left click on the first cell of grid row `row` (0 is the first data row).
  void ClickRow(int row);
  void DoubleClickRow(int row);
  // A mouse press on the node with this text.
  void PressNode(const QString& text);
  // Chooses an item of the grid's popup menu.
  void Choose(const char* menu_item);

  ScriptedDirectoryChooser chooser;
  ScriptedFileNameChooser file_chooser;
  ScriptedMessageBox messages;

 private:
  std::unique_ptr<TMainForm> form_;
};

}  // namespace zwil::testing
