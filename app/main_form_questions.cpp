// What the window asks the user for besides its messages: a directory to search and a file to
// save to, for the search controller; and the View menu's items that choose which files the
// searches take by their size (empty files, a minimum size), which the controller keeps in the
// settings file.
#include <QInputDialog>
#include <QLineEdit>

#include "APPDEF.h"
#include "MainForm.h"
#include "log_settings_file.h"
#include "ui_MainForm.h"

namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString PathText(std::string_view path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace

std::optional<std::string> TMainForm::ChooseDirectory(std::string_view title,
                                                      std::string_view initial_directory) {
  bsSkinSelectDirectoryDialog1.Title = Utf8(title);
  bsSkinSelectDirectoryDialog1.InitialDir = PathText(initial_directory);
  const auto chosen = bsSkinSelectDirectoryDialog1.Execute(this);
  if (!chosen) return std::nullopt;
  return QFile::encodeName(*chosen).toStdString();
}

std::optional<std::string> TMainForm::ChooseSaveFile(std::string_view title,
                                                     std::string_view initial_directory,
                                                     std::string_view filter) {
  const auto chosen = file_name_chooser_->ChooseSaveFile(this, Utf8(title),
                                                         PathText(initial_directory), Utf8(filter));
  if (!chosen) return std::nullopt;
  return QFile::encodeName(*chosen).toStdString();
}

// ---- Which files the searches take by their size ----------------------------------------------

void TMainForm::LoadSearchSettings() {
  controller_.ReadSettings(zwil::LogSettingsFilePath());
  ShowSearchSettings();
}

void TMainForm::ShowSearchSettings() {
  ui->mnuSkipEmptyFiles->setChecked(controller_.Settings().skip_empty_files);
}

void TMainForm::mnuSkipEmptyFilesClick() {
  // The action has already toggled its check mark.
  LogMenuChoice(ui->mnuSkipEmptyFiles);
  controller_.SetSkipEmptyFiles(ui->mnuSkipEmptyFiles->isChecked());
  ShowSearchSettings();
}

void TMainForm::mnuMinimumSizeClick() {
  LogMenuChoice(ui->mnuMinimumSize);
  controller_.ChooseMinimumSize([this](std::string_view initial) -> std::optional<std::string> {
    bool accepted = false;
    const QString text = QInputDialog::getText(this, Utf8(APPDEF::MinimumSizeCaption),
                                               Utf8(APPDEF::MinimumSizePrompt), QLineEdit::Normal,
                                               Utf8(initial), &accepted);
    if (!accepted) return std::nullopt;
    return text.toStdString();
  });
  ShowSearchSettings();
}
