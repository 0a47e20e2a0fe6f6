// The result tree: a tree widget that reports key releases and mouse presses once it has handled
// them itself, so that whoever listens sees the selection they brought about.
#pragma once

#include <QTreeWidget>

namespace zwil {

class ResultTreeWidget : public QTreeWidget {
  Q_OBJECT

 public:
  explicit ResultTreeWidget(QWidget* parent = nullptr);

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
