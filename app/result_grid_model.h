// The result grid's table: its columns, and the rows of the results session (ShownRows), row 0
// being the first data row; the column titles are the header's. A row names the result record
// it shows (or none, for an empty row), and each of its cells is that record's field for the
// column, made into text when it is asked for. So the grid keeps no copy of the records' texts,
// and moving a row moves one number.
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
  // The rows and records of `session`, which must outlive the model. A record index outside the
  // records shows empty cells.
  explicit ResultGridModel(ResultsSession& session, QObject* parent = nullptr);

  // Lays the columns out anew; the rows keep their records.
  void SetColumns(std::vector<ResultColumn> columns);
  // The title of column `col`; empty outside the columns.
  QString Title(int col) const;
  // The text of column `col` of row `row`; empty outside the grid.
  QString Cell(int col, int row) const;

  // What the painting of a row needs: whether it shows a file, its mark, and its set band
  // (0 or 1; consecutive sets alternate).
  std::int32_t ShownRowCount() const { return session_.ShownRowCount(); }
  bool IsRowMarked(int row) const { return session_.IsRowMarked(row); }
  int RowBand(int row) const;

  // Between these two calls the model notifies no view; the end tells the views that everything
  // may have changed. For changes to many rows at once, also those the session makes itself.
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
