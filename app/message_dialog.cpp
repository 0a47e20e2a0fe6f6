/*
 * Shows a modal message box and returns a code for the way it was closed. The constructor builds
 * the icon, the text and one push button per shown message button, and records which button Escape
 * stands for. A click stores its code in result_code_ and ends the dialog, Escape is turned into
 * such a click, and the close box goes through reject, which stores a code of its own.
 * SkinMessageBox::Show wraps this in one blocking call.
 */
#include "message_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "APPDEF.h"
#include "fonts.h"

namespace zwil {
namespace {

// The custom kind leaves the switch and takes the product's short name as its caption.
QString Caption(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning:
      return QString::fromUtf8(APPDEF::MessageCaptionWarning);
    case MessageKind::Error:
      return QString::fromUtf8(APPDEF::MessageCaptionError);
    case MessageKind::Information:
      return QString::fromUtf8(APPDEF::MessageCaptionInformation);
    case MessageKind::Confirmation:
      return QString::fromUtf8(APPDEF::MessageCaptionConfirmation);
    case MessageKind::Custom:
      break;
  }
  return QString::fromUtf8(APPDEF::ProductShortName);
}

// The icon of a kind; the custom kind has none.
bool IconOf(MessageKind kind, QStyle::StandardPixmap& icon) {
  // On false `icon` is left unset, so the caller may read it only after a true result.
  switch (kind) {
    case MessageKind::Warning:
      icon = QStyle::SP_MessageBoxWarning;
      return true;
    case MessageKind::Error:
      icon = QStyle::SP_MessageBoxCritical;
      return true;
    case MessageKind::Information:
      icon = QStyle::SP_MessageBoxInformation;
      return true;
    case MessageKind::Confirmation:
      icon = QStyle::SP_MessageBoxQuestion;
      return true;
    case MessageKind::Custom:
      break;
  }
  return false;
}

// The caption of a button. It is the same in every locale, since the questions name the buttons
// the user is to press.
QString ButtonText(MessageButton button) {
  // Help leaves the switch and gets its caption from the return at the end.
  switch (button) {
    case MessageButton::Yes:
      return QString::fromUtf8(APPDEF::ButtonCaptionYes);
    case MessageButton::No:
      return QString::fromUtf8(APPDEF::ButtonCaptionNo);
    case MessageButton::Ok:
      return QString::fromUtf8(APPDEF::ButtonCaptionOk);
    case MessageButton::Cancel:
      return QString::fromUtf8(APPDEF::ButtonCaptionCancel);
    case MessageButton::Abort:
      return QString::fromUtf8(APPDEF::ButtonCaptionAbort);
    case MessageButton::Retry:
      return QString::fromUtf8(APPDEF::ButtonCaptionRetry);
    case MessageButton::Ignore:
      return QString::fromUtf8(APPDEF::ButtonCaptionIgnore);
    case MessageButton::All:
      return QString::fromUtf8(APPDEF::ButtonCaptionAll);
    case MessageButton::NoToAll:
      return QString::fromUtf8(APPDEF::ButtonCaptionNoToAll);
    case MessageButton::YesToAll:
      return QString::fromUtf8(APPDEF::ButtonCaptionYesToAll);
    case MessageButton::Help:
      break;
  }
  return QString::fromUtf8(APPDEF::ButtonCaptionHelp);
}

}  // namespace

// Without an explicit choice, Enter's button is derived from the button set.
MessageDialog::MessageDialog(const QString& text, MessageKind kind, MessageButtonSet buttons,
                             QWidget* parent)
    : MessageDialog(text, kind, buttons, DefaultMessageButton(buttons), parent) {}

MessageDialog::MessageDialog(const QString& text, MessageKind kind, MessageButtonSet buttons,
                             std::optional<MessageButton> enter, QWidget* parent)
    : QDialog(parent) {
  setModal(true);
  setWindowTitle(Caption(kind));
  setFont(MessageFont());
  // The caption offers only the close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  auto* message_row = new QHBoxLayout;
  message_row->setSpacing(16);
  QStyle::StandardPixmap icon_kind;
  if (IconOf(kind, icon_kind)) {
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("MessageIcon"));
    const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(icon_kind, nullptr, this).pixmap(extent, extent));
    icon->setAlignment(Qt::AlignTop);
    message_row->addWidget(icon);
  }
  auto* label = new QLabel(this);
  label->setObjectName(QStringLiteral("MessageText"));
  // Plain text keeps Qt from reading markup into a message, so a file name such as "<b>.txt"
  // appears as it is.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  message_row->addWidget(label, 1);

  auto* button_row = new QHBoxLayout;
  // This stretch and the equal one after the buttons keep the row centred.
  button_row->addStretch(1);
  for (MessageButton button : ShownMessageButtons(buttons)) {
    auto* push = new QPushButton(ButtonText(button), this);
    // Enter clicks the button that has the focus; the default button below is the one that
    // has it when the box opens, and Enter's choice whenever no button has it.
    push->setAutoDefault(true);
    const std::int32_t code = MessageButtonResult(button);
    // The code is captured by value, because the loop variable is gone by the time of the click.
    // It is stored before done ends the dialog, so that ResultCode is right once exec returns.
    connect(push, &QPushButton::clicked, this, [this, code] {
      result_code_ = code;
      done(code);
    });
    // The lookups for Enter and Escape below read this map, so they have to come after the loop.
    buttons_[button] = push;
    button_row->addWidget(push);
  }
  button_row->addStretch(1);
  // When `enter` is empty or names a button that is not shown, no default is set here.
  if (QPushButton* chosen = enter ? Button(*enter) : nullptr) chosen->setDefault(true);
  if (auto chosen = EscapeMessageButton(buttons)) escape_button_ = buttons_[*chosen];

  auto* layout = new QVBoxLayout(this);
  // The box keeps the size its contents ask for, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addLayout(message_row);
  layout->addSpacing(8);
  layout->addLayout(button_row);
}

// Gives null for a button this box does not show.
QPushButton* MessageDialog::Button(MessageButton button) const {
  const auto found = buttons_.find(button);
  return found == buttons_.end() ? nullptr : found->second;
}

void MessageDialog::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    // Clicking the button gives Escape the same result code as the mouse would. Without an escape
    // button the key is swallowed, since QDialog's own handling would call reject and close the
    // box.
    if (escape_button_ != nullptr) escape_button_->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void MessageDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen, whatever window asked.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The frame geometry includes the title bar and borders, so the whole window is centred and
    // not just its contents.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  // Focus goes to the default button, so that Enter and the space bar both press it when the box
  // opens.
  for (const auto& [button, push] : buttons_) {
    if (push->isDefault()) push->setFocus(Qt::OtherFocusReason);
  }
}

// Reached through the close box, as QDialog's close event calls reject. Button clicks go through
// done instead and so keep their own codes.
void MessageDialog::reject() {
  result_code_ = kCloseBoxResult;
  QDialog::reject();
}

std::int32_t SkinMessageBox::Show(QWidget* owner, const QString& text, MessageKind kind,
                                  MessageButtonSet buttons, std::optional<MessageButton> enter) {
  MessageDialog dialog(text, kind, buttons, enter, owner);
  // Blocks in a local event loop until the box is closed; the code is read while the dialog still
  // exists.
  dialog.exec();
  return dialog.ResultCode();
}

}  // namespace zwil
