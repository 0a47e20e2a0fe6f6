// What the window tests of a search share: a main window started as the program starts it,
// with a scripted directory chooser and message box, and the status texts it showed.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "MainForm.h"
#include "window_test_support.h"

namespace zwil::testing {

class SearchWindowTest : public QObject {
 protected:
  // A fresh window for each test; its status texts are gathered in statuses_.
  void StartWindow() {
    chooser_ = ScriptedDirectoryChooser();
    messages_ = ScriptedMessageBox();
    statuses_.clear();
    form_ = std::make_unique<TMainForm>();
    form_->SetDirectoryChooser(&chooser_);
    form_->SetMessagePresenter(&messages_);
    form_->StartInstance();
    connect(form_.get(), &TMainForm::StatusTextChanged, this,
            [this](const QString& text) { statuses_ << text; });
  }

  template <typename Control>
  Control* Find(const char* name) const {
    return form_->findChild<Control*>(QString::fromLatin1(name));
  }
  QString Label(const char* name) const { return Find<QLabel>(name)->text(); }

  // Adds a directory through the add button, the chooser answering with it.
  void AddDirectory(const QString& directory) {
    chooser_.answers = {directory};
    Find<QPushButton>("btnAddDirecroty")->click();
  }

  PrivateUserDirectories dirs_;
  QTemporaryDir files_;
  std::unique_ptr<TMainForm> form_;
  ScriptedDirectoryChooser chooser_;
  ScriptedMessageBox messages_;
  QStringList statuses_;
};

}  // namespace zwil::testing
