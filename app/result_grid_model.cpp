#include "result_grid_model.h"

#include <algorithm>

namespace zwil {

ResultGridModel::ResultGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultGridModel::SetColCount(int count) {
  count = std::max(count, 0);
  if (count == col_count_) return;
  beginResetModel();
  col_count_ = count;
  for (auto& row : cells_) row.resize(static_cast<std::size_t>(count));
  endResetModel();
}

void ResultGridModel::SetRowCount(int count) {
  count = std::max(count, 0);
  if (count == RowCount()) return;
  beginResetModel();
  cells_.resize(static_cast<std::size_t>(count),
                std::vector<QString>(static_cast<std::size_t>(col_count_)));
  endResetModel();
}

QString ResultGridModel::Cell(int col, int row) const {
  if (col < 0 || col >= col_count_ || row < 0 || row >= RowCount()) return {};
  return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void ResultGridModel::SetCell(int col, int row, const QString& text) {
  if (col < 0 || col >= col_count_ || row < 0 || row >= RowCount()) return;
  cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
  if (row == 0) {
    emit headerDataChanged(Qt::Horizontal, col, col);
  } else {
    const QModelIndex changed = index(row - 1, col);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
  }
}

void ResultGridModel::SetRow(int row, const std::vector<QString>& texts) {
  if (row <= 0 || row >= RowCount()) return;
  auto& cells = cells_[static_cast<std::size_t>(row)];
  const std::size_t count = std::min(texts.size(), cells.size());
  std::copy_n(texts.begin(), count, cells.begin());
  emit dataChanged(index(row - 1, 0), index(row - 1, col_count_ - 1), {Qt::DisplayRole});
}

int ResultGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(RowCount() - 1, 0);
}

int ResultGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : col_count_;
}

QVariant ResultGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return Cell(index.column(), index.row() + 1);
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return Cell(section, 0);
}

}  // namespace zwil
