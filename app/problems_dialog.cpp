/*
 * The constructor does all the work: it sets up the table, fills it once from the problem list and
 * puts the close button below it. The list is only read here, so later changes to it do not reach
 * an open dialog.
 */
#include "problems_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "APPDEF.h"
#include "fonts.h"
#include "search_problem_texts.h"

namespace zwil {

ProblemsDialog::ProblemsDialog(const std::vector<results::SearchProblem>& problems, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(this)) {
  setWindowTitle(QString::fromUtf8(APPDEF::SearchProblemsCaption));
  setFont(ControlFont());
  resize(640, 320);

  table_->setObjectName(QStringLiteral("lsSearchProblems"));
  table_->setFont(WindowFont());
  table_->setColumnCount(2);
  table_->setHorizontalHeaderLabels(
      {QString::fromUtf8(APPDEF::ColumnPath), QString::fromUtf8(APPDEF::ColumnSearchProblem)});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(20);
  table_->horizontalHeader()->setStretchLastSection(true);
  // The rows must exist before the loop, because setItem places items only inside the table's
  // current size.
  table_->setRowCount(static_cast<int>(problems.size()));
  for (int row = 0; const results::SearchProblem& problem : problems) {
    // Paths are bytes in the local encoding, while fromStdString below reads the problem text as
    // UTF-8.
    const QByteArray path(problem.path.data(), static_cast<qsizetype>(problem.path.size()));
    table_->setItem(row, 0, new QTableWidgetItem(QString::fromLocal8Bit(path)));
    table_->setItem(
        row, 1, new QTableWidgetItem(QString::fromStdString(results::SearchProblemText(problem))));
    ++row;
  }
  // Runs after the filling, since the width is measured from the cells; the stretched last section
  // takes what is left.
  table_->resizeColumnToContents(0);

  auto* close = new QPushButton(QString::fromUtf8(APPDEF::CloseButtonCaption), this);
  close->setObjectName(QStringLiteral("btnClose"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  // Made with the dialog as parent, this layout becomes the dialog's own and takes over the button
  // row.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addLayout(buttons);
}

}  // namespace zwil
