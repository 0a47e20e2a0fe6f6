// TIGForm, the memo dialog: a read-only memo and a close button. Created hidden at start-up
// and kept until the program ends.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class IGForm;
}

class TIGForm : public QDialog {
  Q_OBJECT

 public:
  explicit TIGForm(QWidget* parent = nullptr);
  ~TIGForm() override;

 public slots:
  void bsSkinButton1Click();

 private:
  std::unique_ptr<Ui::IGForm> ui;
};

// The program's one memo dialog while it exists.
extern TIGForm* IGForm;
