// The message box of the window: a modal box with the kind's caption and icon, the message, and
// one row of buttons from a button set; it gives back the result code of the chosen button.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>

#include "message_buttons.h"

class QPushButton;

namespace zwil {

// Shows a message and waits for the user's answer: the seam through which the window asks.
class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // The result code of the button that closed the box, or kCloseBoxResult when the box was
  // closed by its caption. Enter chooses `enter` (none: no button).
  virtual std::int32_t Show(QWidget* owner, const QString& text, MessageKind kind,
                            MessageButtonSet buttons, std::optional<MessageButton> enter) = 0;
};

class MessageDialog : public QDialog {
  Q_OBJECT

 public:
  // Enter chooses the set's default button (DefaultMessageButton).
  MessageDialog(const QString& text, MessageKind kind, MessageButtonSet buttons,
                QWidget* parent = nullptr);
  // Enter chooses `enter` when the set shows it, else no button.
  MessageDialog(const QString& text, MessageKind kind, MessageButtonSet buttons,
                std::optional<MessageButton> enter, QWidget* parent = nullptr);

  // The button shown for `button`, or null when the set does not hold it.
  QPushButton* Button(MessageButton button) const;
  // The result code once the box has been closed.
  std::int32_t ResultCode() const { return result_code_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 public slots:
  // Closing by the caption (or by the window system) gives kCloseBoxResult.
  void reject() override;

 private:
  std::map<MessageButton, QPushButton*> buttons_;
  QPushButton* escape_button_ = nullptr;
  std::int32_t result_code_ = kCloseBoxResult;
};

// The real message box.
class SkinMessageBox : public MessagePresenter {
 public:
  std::int32_t Show(QWidget* owner, const QString& text, MessageKind kind, MessageButtonSet buttons,
                    std::optional<MessageButton> enter) override;
};

}  // namespace zwil
