// Choosing a directory: the seam through which the window asks the user for one, and the
// window's chooser component with its title and starting directory. Choosing the name of a file
// to save, through a seam of its own.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace zwil {

class DirectoryChooser {
 public:
  virtual ~DirectoryChooser() = default;
  // The directory the user chose, or nothing when the dialog was cancelled.
  virtual std::optional<QString> Choose(QWidget* owner, const QString& title,
                                        const QString& initial_directory) = 0;
};

// The toolkit's directory dialog.
class FileDialogDirectoryChooser : public DirectoryChooser {
 public:
  std::optional<QString> Choose(QWidget* owner, const QString& title,
                                const QString& initial_directory) override;
};

class FileNameChooser {
 public:
  virtual ~FileNameChooser() = default;
  // The file the user chose to save to, or nothing when the dialog was cancelled. `filter`
  // names the kind of file, "CSV (*.csv)".
  virtual std::optional<QString> ChooseSaveFile(QWidget* owner, const QString& title,
                                                const QString& initial_directory,
                                                const QString& filter) = 0;
};

// The toolkit's save dialog.
class FileDialogFileNameChooser : public FileNameChooser {
 public:
  std::optional<QString> ChooseSaveFile(QWidget* owner, const QString& title,
                                        const QString& initial_directory,
                                        const QString& filter) override;
};

// A directory chooser of the window: a title and the directory at which it opens.
struct SelectDirectoryDialog {
  QString Title;
  QString InitialDir;
  DirectoryChooser* Chooser = nullptr;

  std::optional<QString> Execute(QWidget* owner) const {
    return Chooser->Choose(owner, Title, InitialDir);
  }
};

}  // namespace zwil
