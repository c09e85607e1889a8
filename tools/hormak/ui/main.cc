// hormak [-A] [-T] [-V<version>] | -? | -Help: brings the installed configuration database
// to the schema of the update database beside it, keeping its rows.
#include <QApplication>
#include <QTimer>

#include "frm_main.h"
#include "korvane/hormak/command_line.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // What is left once Qt has taken its own options.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  QApplication::setQuitOnLastWindowClosed(false);
  korvane::hormak::frmTrace trace;
  korvane::hormak::frmMain form(trace);
  QObject::connect(&form, &korvane::hormak::frmMain::Ended, &application, &QApplication::quit,
                   Qt::QueuedConnection);
  QTimer::singleShot(0, &form, [&] { form.Load(korvane::hormak::JoinedArguments(args)); });
  return QApplication::exec();
}
