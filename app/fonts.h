// The fonts of the window. The designs name Windows fonts; the program maps the Japanese ones to
// the IPA fonts, as no Debian font carries those families and fontconfig would otherwise pick a
// font without Japanese glyphs.
#pragma once

#include <QFont>

namespace zwil {

// Maps ＭＳ Ｐゴシック, ＭＳ ゴシック and ＭＳ 明朝 to IPAPGothic, IPAGothic and IPAMincho. Call
// once after the application object exists.
void InstallFontSubstitutions();

// A font of `family` whose characters are `pixel_height` pixels high.
QFont PixelFont(const char* family, int pixel_height);

// The main window's font, also used by the progress labels and the result grid.
inline QFont WindowFont() {
  return PixelFont("ＭＳ Ｐゴシック", 12);
}
// The font of the window's other controls.
inline QFont ControlFont() {
  return PixelFont("Arial", 12);
}
// The message box's font.
inline QFont MessageFont() {
  return PixelFont("Arial", 14);
}

}  // namespace zwil
