// The result grid as a string grid: ColCount columns and RowCount rows, row 0 holding the column
// titles (shown as the header) and rows 1 to RowCount - 1 the data rows. The rows are the
// results session's (ShownRows): a data row names the result record it shows (or none, for an
// empty row), and each of its cells is that record's field for the column, made into text when
// it is asked for. So the grid keeps no copy of the records' texts, and moving a row moves one
// number.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <vector>

#include "results_session.h"

namespace zwil {

// The field of a result record that a column shows.
enum class ResultField : std::uint8_t {
  FileName,
  SizeText,
  LastWriteTimeText,
  Directory,
  SetNumber,
};

struct ResultColumn {
  QString title;
  ResultField field;
};

class ResultGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // What an empty row shows.
  static constexpr std::int32_t kNoRecord = ShownRows::kNoRecord;

  // The rows and records of `session`, which must outlive the model. A record index outside the
  // records shows empty cells.
  explicit ResultGridModel(ResultsSession& session, QObject* parent = nullptr);

  int ColCount() const { return static_cast<int>(columns_.size()); }
  int RowCount() const { return session_.Rows().RowCount(); }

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

  // The set band (0 or 1) of data row `row`: consecutive sets alternate.
  int RowBand(int row) const;

  // Between these two calls SetRowRecord and SetRowCount notify no view; the end tells the views
  // that everything may have changed. For changes to many rows at once, also those the session
  // makes itself.
  void BeginUpdate();
  void EndUpdate();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  ResultsSession& session_;
  std::vector<ResultColumn> columns_;
  bool updating_ = false;
};

}  // namespace zwil
