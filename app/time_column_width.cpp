#include "time_column_width.h"

#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace zwil {
namespace {

// A table view draws one grid line inside each column's width; the cell gets the rest.
constexpr int kGridLineWidth = 1;

}  // namespace

int TimeColumnWidth(const QFont& font) {
  const QFontMetricsF metrics(font);
  // In a proportional font the digits may differ in width: the widest time writes the widest
  // digit everywhere.
  QChar widest = u'0';
  for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
    if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
      widest = QChar(digit);
  }
  QString text = QStringLiteral("0000/00/00 00:00");
  text.replace(u'0', widest);
  const int needed = static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + kGridLineWidth;
  return std::max(needed, kTimeColumnDesignWidth);
}

}  // namespace zwil
