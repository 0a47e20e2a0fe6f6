/*
 * Cell turns a grid position into text in two steps: the session's rows give a record index, and
 * the session's records give the field that the column names. The views reach it through data,
 * while columns_ is the only table content held here. Changes to rows are bracketed by BeginUpdate
 * and EndUpdate, which share updating_ with SetColumns.
 */
#include "result_grid_model.h"

namespace zwil {
namespace {

QString LocalText(std::string_view bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

ResultGridModel::ResultGridModel(ResultsSession& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session) {}

void ResultGridModel::SetColumns(std::vector<ResultColumn> columns) {
  // During an update a reset is already open, so no second one is started; EndUpdate then
  // announces the new columns too.
  if (!updating_) beginResetModel();
  columns_ = std::move(columns);
  if (!updating_) endResetModel();
}

QString ResultGridModel::Title(int col) const {
  if (col < 0 || col >= columnCount()) return {};
  return columns_[static_cast<std::size_t>(col)].title;
}

QString ResultGridModel::Cell(int col, int row) const {
  if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount()) return {};
  const ResultColumn& column = columns_[static_cast<std::size_t>(col)];
  const std::int32_t record = session_.Rows().RowRecord(row);
  const ResultRecords& records = session_.Records();
  // The row number and the record index are separate ranges: row 2 may show record 40, which needs
  // at least 41 records.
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

int ResultGridModel::RowBand(int row) const {
  return session_.Rows().Band(row, session_.Records());
}

void ResultGridModel::BeginUpdate() {
  // Updates do not nest: a second begin is ignored, and the first EndUpdate closes the whole
  // update.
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
  // Cells have no children, so only the invalid root index has rows.
  return parent.isValid() ? 0 : session_.Rows().RowCount();
}

int ResultGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ResultGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return Cell(index.column(), index.row());
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return Title(section);
}

}  // namespace zwil
