/*
 * Keeps what the window under test does within the test program. Log calls land in two lists
 * shared by the whole program, which tests clear and read. The scripted dialogs note what they
 * were asked and return at once with the next prepared answer, so no test waits for a user. The
 * user directories must be redirected before the code under test looks them up.
 */
#include "window_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "scrivo.h"

namespace zwil::testing {

// Made on first use, so a log call during static initialization also finds its list. Callers get
// the list itself, not a copy.
std::vector<LogInitCall>& LogInitCalls() {
  static std::vector<LogInitCall> calls;
  return calls;
}

std::vector<LogLine>& LogLines() {
  static std::vector<LogLine> lines;
  return lines;
}

void ClearLogCalls() {
  LogInitCalls().clear();
  LogLines().clear();
}

PrivateUserDirectories::PrivateUserDirectories() {
  // Only the runtime directory is created, and for its owner alone, as the XDG rules demand; the
  // other paths are merely named.
  QDir(root_.path()).mkpath(QStringLiteral("runtime"));
  QFile::setPermissions(RuntimeDirectory(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("HOME", root_.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root_.path() + "/config").toLocal8Bit());
  qputenv("XDG_STATE_HOME", (root_.path() + "/state").toLocal8Bit());
  qputenv("XDG_DATA_HOME", DataDirectory().toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", RuntimeDirectory().toLocal8Bit());
}

std::optional<QString> ScriptedDirectoryChooser::Choose(QWidget*, const QString& title,
                                                        const QString& initial_directory) {
  titles.append(title);
  initial_directories.append(initial_directory);
  // A list that has run out counts as an empty answer, so an unexpected extra dialog is cancelled.
  const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
  if (answer.isEmpty()) return std::nullopt;
  return answer;
}

std::optional<QString> ScriptedFileNameChooser::ChooseSaveFile(QWidget*, const QString& title,
                                                               const QString&,
                                                               const QString& filter) {
  titles.append(title);
  filters.append(filter);
  const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
  if (answer.isEmpty()) return std::nullopt;
  return answer;
}

std::int32_t ScriptedMessageBox::Show(QWidget* owner, const QString& text, MessageKind kind,
                                      MessageButtonSet buttons,
                                      std::optional<MessageButton> enter) {
  shown.push_back({owner, text, kind, buttons, enter});
  return answers.isEmpty() ? answer : answers.takeFirst();
}

void WriteTestFile(const QString& path, const QByteArray& contents) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  // The file is closed, and its contents written out, when it goes out of scope on return.
  file.write(contents);
}

QByteArray ReadTestFile(const QString& path) {
  QFile file(path);
  // An empty file gives empty bytes, so the marker keeps a missing file distinct from it.
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

}  // namespace zwil::testing

// The logging library's two functions, recorded instead of written.
extern "C" int32_t LOGInit(uint32_t* handle, int32_t level, int32_t enable, int32_t debugMessage,
                           int32_t flush, int32_t date, const char* name, const char* name2,
                           const char* directory) {
  // A std::string cannot be built from a null pointer, so null arguments are recorded as a visible
  // marker.
  zwil::testing::LogInitCalls().push_back({level, enable, debugMessage, flush, date,
                                           name ? name : "<null>", name2 ? name2 : "<null>",
                                           directory ? directory : "<null>", handle != nullptr});
  if (handle != nullptr) *handle = zwil::testing::kRecordedLogHandle;
  return 0;
}

extern "C" int32_t LOGOutput(uint32_t handle, int32_t level, const char* text) {
  zwil::testing::LogLines().push_back({handle, level, text ? text : "<null>"});
  return 0;
}
