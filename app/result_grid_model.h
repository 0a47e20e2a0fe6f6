// The cell texts of the result grid, kept as a string grid keeps them: ColCount columns and
// RowCount rows, row 0 holding the column titles (shown as the header) and rows 1 to
// RowCount - 1 the data rows.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace zwil {

class ResultGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ResultGridModel(QObject* parent = nullptr);

  int ColCount() const { return col_count_; }
  int RowCount() const { return static_cast<int>(cells_.size()); }
  // Changing the counts keeps the texts of the cells that remain; new cells are empty.
  void SetColCount(int count);
  void SetRowCount(int count);

  // The text of column `col` of row `row`; empty outside the grid.
  QString Cell(int col, int row) const;
  // Sets one cell; nothing happens outside the grid.
  void SetCell(int col, int row, const QString& text);
  // Sets a whole data row in one go, from column 0 on.
  void SetRow(int row, const std::vector<QString>& texts);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  int col_count_ = 0;
  std::vector<std::vector<QString>> cells_;  // [row][col]; row 0 is the title row
};

}  // namespace zwil
