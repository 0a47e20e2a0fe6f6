#include "result_grid_model.h"

#include <algorithm>

namespace zwil {
namespace {

QString LocalText(std::string_view bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

ResultGridModel::ResultGridModel(ResultsSession& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session) {}

void ResultGridModel::SetColumns(std::vector<ResultColumn> columns) {
  if (!updating_) beginResetModel();
  columns_ = std::move(columns);
  if (!updating_) endResetModel();
}

void ResultGridModel::SetRowCount(int count) {
  if (std::max(count, 1) == RowCount()) return;
  if (!updating_) beginResetModel();
  session_.Rows().SetRowCount(count);
  if (!updating_) endResetModel();
}

QString ResultGridModel::Cell(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
  const ResultColumn& column = columns_[static_cast<std::size_t>(col)];
  if (row == 0) return column.title;
  const std::int32_t record = session_.Rows().RowRecord(row);
  const ResultRecords& records = session_.Records();
  if (record < 0 || static_cast<std::size_t>(record) >= records.size()) return {};
  const auto index = static_cast<std::size_t>(record);
  switch (column.field) {
    case ResultField::FileName:
      return LocalText(records.Name(index));
    case ResultField::SizeText:
      return QString::fromStdString(records.SizeText(index));
    case ResultField::LastWriteTimeText:
      return QString::fromStdString(records.LastWriteTimeText(index));
    case ResultField::Directory:
      return LocalText(records.Directory(index));
    case ResultField::SetNumber:
      return QString::number(records.SetNumber(index));
  }
  return {};
}

std::int32_t ResultGridModel::RowRecord(int row) const {
  return session_.Rows().RowRecord(row);
}

int ResultGridModel::RowBand(int row) const {
  return session_.Rows().Band(row, session_.Records());
}

void ResultGridModel::SetRowRecord(int row, std::int32_t record) {
  if (row <= 0 || row >= RowCount()) return;
  session_.Rows().SetRowRecord(row, record);
  if (!updating_ && ColCount() > 0) {
    emit dataChanged(index(row - 1, 0), index(row - 1, ColCount() - 1), {Qt::DisplayRole});
  }
}

void ResultGridModel::ClearDataRows() {
  if (!updating_) beginResetModel();
  session_.Rows().ClearDataRows();
  if (!updating_) endResetModel();
}

void ResultGridModel::ShowRecordRange(std::int32_t first, std::int32_t count) {
  if (!updating_) beginResetModel();
  session_.Rows().ShowRecordRange(first, count);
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
