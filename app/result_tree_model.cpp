/*
 * Answers the view's queries from the session, which holds the tree; the model keeps no copy of
 * it. Build and Clear therefore change the session's tree inside a model reset, so that attached
 * views drop their old indexes and ask again.
 */
#include "result_tree_model.h"

namespace zwil {

ResultTreeModel::ResultTreeModel(ResultsSession& session, QObject* parent)
    : QAbstractListModel(parent), session_(session) {}

void ResultTreeModel::Build() {
  beginResetModel();
  session_.BuildTree();
  endResetModel();
}

void ResultTreeModel::Clear() {
  beginResetModel();
  session_.ClearTree();
  endResetModel();
}

std::string ResultTreeModel::NodeName(int row) const {
  return session_.TreeNodeKey(row);
}

int ResultTreeModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : session_.TreeNodeCount();
}

QVariant ResultTreeModel::data(const QModelIndex& index, int role) const {
  // A row at or past the session's node count gets an empty value.
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= session_.TreeNodeCount()) {
    return {};
  }
  const std::string name = session_.TreeNodeName(index.row());
  return QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace zwil
