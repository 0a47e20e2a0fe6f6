// The program entry of Zwil.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include "APPDEF.h"
#include "MainForm.h"
#include "Memo.h"
#include "fonts.h"
#include "platform/user_session.h"

int main(int argc, char* argv[]) {
  if (!zwil::platform::HasDisplay()) {
    std::fprintf(stderr,
                 "Zwil: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not "
                 "set). Start it in a desktop session, or under xvfb-run.\n");
    return 1;
  }
  // A search keeps many directories open at once.
  zwil::platform::RaiseOpenFileLimit();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(APPDEF::ProductShortName));
  QApplication::setApplicationVersion(QString::fromUtf8(APPDEF::FileVersion));
  zwil::InstallFontSubstitutions();
  // Qt's standard buttons and dialogs in the user's language.
  QTranslator qt_texts;
  if (qt_texts.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_texts);
  }

  TMainForm main_form;  // hidden until StartInstance shows it
  TIGForm memo_form;    // hidden until asked for
  main_form.StartInstance();
  return QApplication::exec();
}
