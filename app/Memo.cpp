/*
 * Collects lines of text in a centred memo and shows them in a fixed-size, non-modal dialog. Text
 * is appended at the end, and one flag records whether the memo holds any line, which the memo's
 * plain text alone cannot tell. Appending, reading back and emptying all depend on that flag, so
 * it must change together with the memo's contents. The constructor publishes the dialog through a
 * global pointer and the destructor withdraws it.
 */
#include "Memo.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>

#include "APPDEF.h"
#include "MainForm.h"
#include "fonts.h"
#include "operation_log.h"
#include "ui_Memo.h"

TIGForm* IGForm = nullptr;

TIGForm::TIGForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::IGForm>()) {
  IGForm = this;
  ui->setupUi(this);
  // A fixed frame whose caption offers only the close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // The dialog is not a main window: the program ends when the main window closes, also while
  // this dialog is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  setFont(zwil::PixelFont("ＭＳ ゴシック", 12));

  ui->Memo11->setFont(zwil::ControlFont());
  // The option is set on the document, so it also centres lines added later.
  QTextOption centred = ui->Memo11->document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  ui->Memo11->document()->setDefaultTextOption(centred);

  QPushButton* close_button = ui->bsSkinButton1;
  close_button->setFont(zwil::PixelFont("ＭＳ ゴシック", 13));
  QPalette navy = close_button->palette();
  navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
  close_button->setPalette(navy);
  close_button->setFocus(Qt::OtherFocusReason);

  // Freezes the size the form was set up with; ResizeMemo later replaces it with another fixed
  // size.
  setFixedSize(size());
  connect(close_button, &QPushButton::clicked, this, &TIGForm::bsSkinButton1Click);
}

TIGForm::~TIGForm() {
  // Clears the pointer only if it still names this dialog, so destroying one does not hide another
  // that was created after it.
  if (IGForm == this) IGForm = nullptr;
}

void TIGForm::SetText(const char* text) {
  QTextCursor cursor(ui->Memo11->document());
  cursor.movePosition(QTextCursor::End);
  // A separator is needed only before a second or later line. Testing the flag instead of the text
  // lets an empty line count: two calls with "" give two lines.
  if (holds_lines_) cursor.insertBlock();
  cursor.insertText(QString::fromUtf8(text != nullptr ? text : ""));
  holds_lines_ = true;
}

void TIGForm::ShowVersionInformation() {
  setWindowTitle(QString::fromUtf8(APPDEF::VersionDialogCaption));
  for (const char* line :
       {APPDEF::VersionTitleLine, APPDEF::VersionNumberLine, APPDEF::MakerWebAddress}) {
    SetText(line);
  }
  ResizeMemo(248, 64);
  show();
  raise();
  activateWindow();
}

void TIGForm::ResizeMemo(int width, int height) {
  // Negative sizes become 0 before the layout is worked out.
  width = std::max(width, 0);
  height = std::max(height, 0);
  ui->Memo11->setGeometry(16, 24, width, height);
  QPushButton* close_button = ui->bsSkinButton1;
  // For a memo of 248 by 64 the dialog is 288 wide. The button's right edge lies at 16 + 248 = 264
  // and its top at 96, which is 8 below the memo's bottom edge at 88.
  setFixedSize(width + 40, height + close_button->height() + 72);
  close_button->move(width + 16 - close_button->width(), height + 32);
}

QStringList TIGForm::Lines() const {
  // Splitting an empty text would give one empty line, so an empty memo is answered separately.
  if (!holds_lines_) return {};
  return ui->Memo11->toPlainText().split(QLatin1Char('\n'));
}

void TIGForm::bsSkinButton1Click() {
  zwil::OperationLog::WriteTo(MainForm != nullptr ? MainForm->LogHandle() : 0,
                              zwil::OperationLog::kOperationLine, APPDEF::LogMemoCloseClicked);
  ui->Memo11->clear();
  holds_lines_ = false;
  hide();
}

void TIGForm::FormActivate() {
  ui->bsSkinButton1->setFocus(Qt::ActiveWindowFocusReason);
}

bool TIGForm::event(QEvent* event) {
  // The base class handles the activation first, so the focus set afterwards is the one that
  // stays.
  const bool handled = QDialog::event(event);
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return handled;
}

void TIGForm::keyPressEvent(QKeyEvent* event) {
  // Escape does not close the dialog: it closes by its close button or by its caption alone.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TIGForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Placed at the centre of the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}
