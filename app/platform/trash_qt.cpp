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
  // Qt makes the home trash, $XDG_DATA_HOME/Trash, but not the data directory above it, which a
  // new account may not have yet.
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  return QFile::moveToTrash(file);
}

}  // namespace zwil::platform
