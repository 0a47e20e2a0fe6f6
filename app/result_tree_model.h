// The nodes of the result tree as a model for the tree view: one row per node of the session's
// tree, its text the node's name, made only when the view asks for it (the rows on screen).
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

  // One node per run of loaded records of the same folded name.
  void Build();
  // No nodes.
  void Clear();
  // The name of the node in `row`: the folded name of its records, as bytes.
  std::string NodeName(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  ResultsSession& session_;
};

}  // namespace zwil
