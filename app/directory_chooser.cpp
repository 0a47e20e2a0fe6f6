/*
 * Puts Qt's file dialogs behind the two chooser interfaces, turning a cancelled dialog into an
 * empty optional.
 */
#include "directory_chooser.h"

#include <QFileDialog>

namespace zwil {

std::optional<QString> FileDialogDirectoryChooser::Choose(QWidget* owner, const QString& title,
                                                          const QString& initial_directory) {
  const QString chosen =
      QFileDialog::getExistingDirectory(owner, title, initial_directory, QFileDialog::ShowDirsOnly);
  // Qt reports a cancelled dialog as an empty string.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

std::optional<QString> FileDialogFileNameChooser::ChooseSaveFile(QWidget* owner,
                                                                 const QString& title,
                                                                 const QString& initial_directory,
                                                                 const QString& filter) {
  QFileDialog dialog(owner, title, initial_directory, filter);
  // In save mode the dialog also accepts the name of a file that does not exist yet.
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension takes the filter's: "CSV (*.csv)" gives "csv".
  const qsizetype pattern = filter.lastIndexOf(QLatin1String("*."));
  if (pattern >= 0) {
    // Takes the text after the last "*." up to the closing bracket, so a filter ending in "(*.htm
    // *.html)" would give "html".
    dialog.setDefaultSuffix(filter.mid(pattern + 2).section(QLatin1Char(')'), 0, 0));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace zwil
