// Choosing a directory: the seam through which the window asks the user for one, and the
// window's chooser component with its title and starting directory.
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
