#include "directory_chooser.h"

#include <QFileDialog>

namespace zwil {

std::optional<QString> FileDialogDirectoryChooser::Choose(QWidget* owner, const QString& title,
                                                          const QString& initial_directory) {
  const QString chosen =
      QFileDialog::getExistingDirectory(owner, title, initial_directory, QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

std::optional<QString> FileDialogFileNameChooser::ChooseSaveFile(QWidget* owner,
                                                                 const QString& title,
                                                                 const QString& initial_directory,
                                                                 const QString& filter) {
  const QString chosen = QFileDialog::getSaveFileName(owner, title, initial_directory, filter);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

}  // namespace zwil
