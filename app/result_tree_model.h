// The nodes of the result tree as a model for the tree view: one row per node of the session's
// tree (a folded name, or a set after a search by bytes), its text the node's name, made only
// when the view asks for it (the rows on screen).
// There is no item per node, so that a tree of hundreds of thousands of names is built at once.
#pragma once

#include <QAbstractListModel>
#include <string>

#include "results_session.h"

namespace zwil {

class ResultTreeModel : public QAbstractListModel {
  Q_OBJECT

 public:
  ResultTreeModel(ResultsSession& session, QObject* parent = nullptr);

  // One node per run of loaded records of the same folded name, or of the same set.
  void Build();
  // No nodes.
  void Clear();
  // The key of the node in `row`, which ShowSet takes: the folded name of its records, as
  // bytes, or its set's number.
  std::string NodeName(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  ResultsSession& session_;
};

}  // namespace zwil
