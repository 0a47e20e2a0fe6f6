// The program entry of Zwil.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstring>

#include "APPDEF.h"
#include "MainForm.h"
#include "Memo.h"
#include "fonts.h"
#include "open_file_limit.h"
#include "platform/user_session.h"

namespace {

// --help and --version are answered on standard output before anything else: they need no
// display and are not refused while another instance runs. Returns true when one was given.
bool AnswerInformationOption(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "usage: %s [--help | --version]\n"
          "\n"
          "Zwil (the window \"%s\") finds duplicated files by name, by name and size, or by\n"
          "name, size and contents. It needs a display (DISPLAY or WAYLAND_DISPLAY), and one\n"
          "instance runs per user session. zwil-cli runs the same search from the command\n"
          "line. Qt's standard options, such as -platform, are accepted.\n"
          "  --help, -h   this text\n"
          "  --version    the version of Zwil\n",
          APPDEF::ProductShortName, APPDEF::ProductTitle);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", APPDEF::ProductShortName, APPDEF::FileVersion);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (AnswerInformationOption(argc, argv)) {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    std::fprintf(stderr, "Zwil: cannot write to standard output\n");
    return 1;
  }
  if (!zwil::platform::HasDisplay()) {
    std::fprintf(stderr,
                 "Zwil: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not "
                 "set). Start it in a desktop session, or under xvfb-run.\n");
    return 1;
  }
  // A search keeps many directories open at once.
  zwil::results::RaiseOpenFileLimit();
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
