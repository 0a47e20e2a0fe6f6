// The list of places a search could not look at: each path and what failed there.
#pragma once

#include <QDialog>
#include <vector>

#include "search_problem_list.h"

class QTableWidget;

namespace zwil {

// A modal dialog with the caption "検索できなかった場所": a read-only table `lsSearchProblems`
// with the columns "パス" (the whole path) and "内容" (what failed, and the system's text for
// the error), one row per problem in the order the search met them, and the button `btnClose`.
class ProblemsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ProblemsDialog(const std::vector<results::SearchProblem>& problems,
                          QWidget* parent = nullptr);

  QTableWidget* Table() const { return table_; }

 private:
  QTableWidget* table_;
};

}  // namespace zwil
