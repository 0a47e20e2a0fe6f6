// TIGForm, the memo dialog: a read-only memo whose lines are centred, and a close button under
// it. The program has one, created hidden at start-up and kept until the program ends; the
// version information is shown in it.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class IGForm;
}

class TIGForm : public QDialog {
  Q_OBJECT

 public:
  explicit TIGForm(QWidget* parent = nullptr);
  ~TIGForm() override;

  // Appends `text` (UTF-8, zero-terminated; null counts as empty) to the memo as a new last
  // line. What the memo holds stays.
  void SetText(const char* text);

  // Gives the memo `width` by `height` pixels at left 16, top 24, and fits the dialog and its
  // close button around it: the dialog is width + 40 by height + the button's height + 72, and
  // the button stands under the memo with its right edge on the memo's right edge.
  void ResizeMemo(int width, int height);

  // The version information: the caption, the product's title, its version and the maker's web
  // address, one line each, in a memo of 248 by 64 pixels. Not modal: the main window stays
  // usable while the dialog is open.
  void ShowVersionInformation();

  // The memo's lines, from the first to the last; empty when nothing was added since it was
  // last emptied.
  QStringList Lines() const;

 public slots:
  // The close button: logs its use, empties the memo and hides the dialog.
  void bsSkinButton1Click();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Every time the dialog becomes the active window, the close button takes the focus.
  void FormActivate();

  std::unique_ptr<Ui::IGForm> ui;
  bool holds_lines_ = false;
};

// The program's one memo dialog while it exists.
extern TIGForm* IGForm;
