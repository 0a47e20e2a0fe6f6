/*
 * Registers substitutes for three Japanese font families and builds fonts sized in pixels.
 */
#include "fonts.h"

#include <QStringList>

namespace zwil {

void InstallFontSubstitutions() {
  QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                             QStringList{QStringLiteral("IPAPGothic")});
  QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                             QStringList{QStringLiteral("IPAGothic")});
  QFont::insertSubstitutions(QStringLiteral("ＭＳ 明朝"), QStringList{QStringLiteral("IPAMincho")});
}

QFont PixelFont(const char* family, int pixel_height) {
  QFont font(QString::fromUtf8(family));
  // A size in pixels, unlike one in points, does not change with the screen's resolution setting.
  font.setPixelSize(pixel_height);
  return font;
}

}  // namespace zwil
