// The result grid as a string grid: ColCount columns and RowCount rows, row 0 holding the column
// titles (shown as the header) and rows 1 to RowCount - 1 the data rows. A data row holds no
// texts of its own: it names the result record it shows (or none, for an empty row), and each of
// its cells is that record's field for the column, made into text when it is asked for. So the
// grid keeps no copy of the records' texts, and moving a row moves one number.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <vector>

#include "zwilscan.h"

namespace zwil {

// The field of a result record that a column shows.
enum class ResultField : std::uint8_t { FileName, SizeText, LastWriteTimeText, Directory };

struct ResultColumn {
  QString title;
  ResultField field;
};

class ResultGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // What an empty row shows.
  static constexpr std::int32_t kNoRecord = -1;

  // `records` is the array the data rows refer to into; it must outlive the model. A record
  // index outside it shows empty cells.
  explicit ResultGridModel(const std::vector<DuplicatedFileInfo>& records,
                           QObject* parent = nullptr);

  int ColCount() const { return static_cast<int>(columns_.size()); }
  int RowCount() const { return static_cast<int>(rows_.size()); }

  // Lays the columns out anew; the data rows keep their records.
  void SetColumns(std::vector<ResultColumn> columns);
  // Changing the row count keeps the rows that remain; new rows are empty. The title row always
  // stays.
  void SetRowCount(int count);

  // The text of column `col` of row `row`; empty outside the grid.
  QString Cell(int col, int row) const;

  // The record a data row shows: kNoRecord for an empty row, the title row and rows outside.
  std::int32_t RowRecord(int row) const;
  // Lets data row `row` show `record` (kNoRecord empties it); nothing happens outside the grid.
  void SetRowRecord(int row, std::int32_t record);
  // Empties every data row.
  void ClearDataRows();
  // RowCount becomes count + 1 and data row r shows record first + r - 1.
  void ShowRecordRange(std::int32_t first, std::int32_t count);

  // Between these two calls SetRowRecord and SetRowCount notify no view; the end tells the views
  // that everything may have changed. For changes to many rows at once.
  void BeginUpdate();
  void EndUpdate();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  const std::vector<DuplicatedFileInfo>& records_;
  std::vector<ResultColumn> columns_;
  std::vector<std::int32_t> rows_ = {kNoRecord};  // [row]; row 0 is the title row
  bool updating_ = false;
};

}  // namespace zwil
