#include "Memo.h"

#include <QPushButton>

#include "fonts.h"
#include "ui_Memo.h"

TIGForm* IGForm = nullptr;

TIGForm::TIGForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::IGForm>()) {
  IGForm = this;
  ui->setupUi(this);
  setFont(zwil::PixelFont("ＭＳ ゴシック", 12));
  ui->Memo11->setFont(zwil::ControlFont());
  ui->bsSkinButton1->setFont(zwil::PixelFont("ＭＳ ゴシック", 13));
  setFixedSize(size());
  connect(ui->bsSkinButton1, &QPushButton::clicked, this, &TIGForm::bsSkinButton1Click);
}

TIGForm::~TIGForm() {
  if (IGForm == this) IGForm = nullptr;
}

void TIGForm::bsSkinButton1Click() {
  hide();
}
