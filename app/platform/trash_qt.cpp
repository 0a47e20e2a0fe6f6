#include "platform/trash.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace zwil::platform {

bool MoveFileToTrash(const char* name, const char* directory) {
  if (name == nullptr || directory == nullptr || *name == '\0') return false;
  QByteArray path(directory);
  if (!path.isEmpty() && !path.endsWith('/')) path += '/';
  path += name;
  // Qt names files by QString, which holds UTF-8 paths exactly but turns every byte that is
  // not UTF-8 into U+FFFD: such a path would name another file, which might exist.
  const QString file = QFile::decodeName(path);
  if (QFile::encodeName(file) != path) return false;
  const QFileInfo info(file);
  if (!info.exists() || info.isDir()) return false;
  // The home trash, $XDG_DATA_HOME/Trash, must exist before Qt looks for it: Qt does not make the
  // data directory above it, which a new account may lack, and when it finds no trash at all
  // Qt 6.4 moves the file into "files" under the current directory.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString homeTrash = data + QStringLiteral("/Trash");
  QDir().mkpath(data);
  // Only its owner may look into a trash, as Qt makes it.
  QDir().mkdir(homeTrash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (!QFileInfo(homeTrash).isDir()) return false;
  return QFile::moveToTrash(file);
}

}  // namespace zwil::platform
