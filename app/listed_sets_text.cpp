/*
 * Builds a message text from a head line, a line for each of the first sets and a count of the
 * rest.
 */
#include "listed_sets_text.h"

#include "APPDEF.h"

namespace zwil {

QString ListedSetsText(const char* head, const std::vector<ListedSet>& sets) {
  QString text = QString::fromUtf8(head);
  for (std::size_t i = 0; i < sets.size() && i < kListedSetsNamed; ++i) {
    text += QLatin1Char('\n') +
            QString::fromUtf8(APPDEF::LastCopySetLine)
                .arg(QString::fromLocal8Bit(sets[i].name.data(),
                                            static_cast<qsizetype>(sets[i].name.size())))
                .arg(sets[i].set_number);
  }
  // For 13 sets, ten are named and this line counts the other 3; exactly ten get no such line.
  if (sets.size() > kListedSetsNamed) {
    text += QLatin1Char('\n') +
            QString::fromUtf8(APPDEF::LastCopyMoreSets).arg(sets.size() - kListedSetsNamed);
  }
  return text;
}

}  // namespace zwil
