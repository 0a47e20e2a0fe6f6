#include "result_grid_model.h"

#include <algorithm>
#include <numeric>

#include "engine_text.h"

namespace zwil {

ResultGridModel::ResultGridModel(const std::vector<DuplicatedFileInfo>& records, QObject* parent)
    : QAbstractTableModel(parent), records_(records) {}

void ResultGridModel::SetColumns(std::vector<ResultColumn> columns) {
  if (!updating_) beginResetModel();
  columns_ = std::move(columns);
  if (!updating_) endResetModel();
}

void ResultGridModel::SetRowCount(int count) {
  count = std::max(count, 1);
  if (count == RowCount()) return;
  if (!updating_) beginResetModel();
  rows_.resize(static_cast<std::size_t>(count), kNoRecord);
  if (!updating_) endResetModel();
}

QString ResultGridModel::Cell(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
  const ResultColumn& column = columns_[static_cast<std::size_t>(col)];
  if (row == 0) return column.title;
  const std::int32_t record = rows_[static_cast<std::size_t>(row)];
  if (record < 0 || static_cast<std::size_t>(record) >= records_.size()) return {};
  const DuplicatedFileInfo& info = records_[static_cast<std::size_t>(record)];
  switch (column.field) {
    case ResultField::FileName:
      return FieldText(info.FileName);
    case ResultField::SizeText:
      return FieldText(info.SizeText);
    case ResultField::LastWriteTimeText:
      return FieldText(info.LastWriteTimeText);
    case ResultField::Directory:
      return FieldText(info.Directory);
  }
  return {};
}

std::int32_t ResultGridModel::RowRecord(int row) const {
  if (row <= 0 || row >= RowCount()) return kNoRecord;
  return rows_[static_cast<std::size_t>(row)];
}

void ResultGridModel::SetRowRecord(int row, std::int32_t record) {
  if (row <= 0 || row >= RowCount()) return;
  rows_[static_cast<std::size_t>(row)] = std::max(record, kNoRecord);
  if (!updating_ && ColCount() > 0) {
    emit dataChanged(index(row - 1, 0), index(row - 1, ColCount() - 1), {Qt::DisplayRole});
  }
}

void ResultGridModel::ClearDataRows() {
  if (!updating_) beginResetModel();
  std::fill(rows_.begin() + 1, rows_.end(), kNoRecord);
  if (!updating_) endResetModel();
}

void ResultGridModel::ShowRecordRange(std::int32_t first, std::int32_t count) {
  count = std::max(count, 0);
  if (!updating_) beginResetModel();
  rows_.resize(static_cast<std::size_t>(count) + 1);
  rows_[0] = kNoRecord;
  std::iota(rows_.begin() + 1, rows_.end(), first);
  if (!updating_) endResetModel();
}

void ResultGridModel::BeginUpdate() {
  if (updating_) return;
  beginResetModel();
  updating_ = true;
}

void ResultGridModel::EndUpdate() {
  if (!updating_) return;
  updating_ = false;
  endResetModel();
}

int ResultGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : RowCount() - 1;
}

int ResultGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColCount();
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
