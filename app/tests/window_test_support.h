// What the window tests share: a record of the calls that reach the logging library, a
// directory chooser and a message box that answer from a script, and a private set of user
// directories for each test program.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "directory_chooser.h"
#include "message_dialog.h"

namespace zwil::testing {

// The test programs define LOGInit and LOGOutput themselves, which stand in for the library's:
// every call is recorded here.
struct LogInitCall {
  std::int32_t level, enable, debug_message, flush, date;
  std::string name, name2, directory;
  bool handle_given;
};
struct LogLine {
  std::uint32_t handle;
  std::int32_t level;
  std::string text;
};
// The handle the recording LOGInit hands out.
inline constexpr std::uint32_t kRecordedLogHandle = 0x5157;
std::vector<LogInitCall>& LogInitCalls();
std::vector<LogLine>& LogLines();
void ClearLogCalls();

// Points HOME and the XDG directories into a fresh temporary directory, so that no test reads
// or writes the real user's files, and a window's instance lock is private to the program.
class PrivateUserDirectories {
 public:
  PrivateUserDirectories();
  QString Path() const { return root_.path(); }
  QString RuntimeDirectory() const { return root_.path() + "/runtime"; }
  QString SettingsFile() const { return root_.path() + "/config/Kelvory/Zwil/TS.ini"; }
  // $XDG_DATA_HOME, which holds the desktop's trash.
  QString DataDirectory() const { return root_.path() + "/data"; }

 private:
  QTemporaryDir root_;
};

// Answers the window's directory dialogs from a list; an empty answer is a cancel.
class ScriptedDirectoryChooser : public DirectoryChooser {
 public:
  std::optional<QString> Choose(QWidget* owner, const QString& title,
                                const QString& initial_directory) override;
  QStringList answers;              // consumed from the front
  QStringList initial_directories;  // where each dialog opened
  QStringList titles;
};

// Answers the window's save dialogs from a list; an empty answer is a cancel.
class ScriptedFileNameChooser : public FileNameChooser {
 public:
  std::optional<QString> ChooseSaveFile(QWidget* owner, const QString& title,
                                        const QString& initial_directory,
                                        const QString& filter) override;
  QStringList answers;  // consumed from the front
  QStringList titles;
  QStringList filters;
};

// Answers the window's message boxes from a list of results, then with a fixed one, and
// remembers what it was shown.
class ScriptedMessageBox : public MessagePresenter {
 public:
  struct Shown {
    QWidget* owner;
    QString text;
    MessageKind kind;
    MessageButtonSet buttons;
    std::optional<MessageButton> enter;
  };
  std::int32_t Show(QWidget* owner, const QString& text, MessageKind kind, MessageButtonSet buttons,
                    std::optional<MessageButton> enter) override;
  QList<std::int32_t> answers;  // consumed from the front
  std::int32_t answer = 1;      // once the list is used up
  std::vector<Shown> shown;
};

// Writes a file, making its directory first; ends the test program when it cannot.
void WriteTestFile(const QString& path, const QByteArray& contents);
// A file's contents, or "<missing>".
QByteArray ReadTestFile(const QString& path);

}  // namespace zwil::testing
