// The result tree: a tree view that reports key releases and mouse presses once it has handled
// them itself, so that whoever listens sees the selection they brought about.
#pragma once

#include <QTreeView>

namespace zwil {

class ResultTreeView : public QTreeView {
  Q_OBJECT

 public:
  explicit ResultTreeView(QWidget* parent = nullptr);

  // The row of the current node when it is selected; -1 otherwise.
  int SelectedRow() const;

 signals:
  // A key was released (repeats of a held key are not reported).
  void KeyReleased(int key);
  // A mouse button was pressed over the tree.
  void MousePressed(Qt::MouseButton button);

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace zwil
