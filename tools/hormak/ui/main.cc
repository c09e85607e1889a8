// hormak [-A] [-T] [-V<version>] | -? | -Help: brings the installed configuration database
// to the schema of the update database beside it, keeping its rows.
#include <QApplication>
#include <QTimer>

#include "frm_main.h"
#include "korvane/hormak/command_line.h"
#include "korvane/platform/display.h"
#include "korvane/tools/standard_options.h"

namespace {

constexpr char kUsage[] =
    "usage: hormak [-A] [-T] [-V<version>] | -? | -Help\n"
    "Brings the configuration database under KORVANE_ROOT to the schema of the update\n"
    "database beside it, keeping its rows; the old database is backed up first.\n"
    "  -A            run the update without asking\n"
    "  -T            show the trace window\n"
    "  -V<version>   the version the update brings\n"
    "  -?, -Help     show the options in a window\n"
    "  --help        show this text\n"
    "Under -A no box is shown: an error goes to standard error and to the event log and\n"
    "ends the program, and an installed database too old to update is kept.\n"
    "Exit status: 0 done, 1 a step failed or was aborted (or, under -A, the database was\n"
    "too old), 2 a bad command line or no display.\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the window system is reached: help needs no display and starts nothing.
  if (auto answered = korvane::tools::AnswerStandardOptions(
          "hormak", kUsage, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc))) {
    return *answered;
  }
  if (!korvane::platform::CheckDisplay("hormak")) return korvane::platform::kNoDisplayExitStatus;
  QApplication application(argc, argv);
  // What is left once Qt has taken its own options.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  QApplication::setQuitOnLastWindowClosed(false);
  korvane::hormak::frmTrace trace;
  korvane::hormak::frmMain form(trace);
  QObject::connect(&form, &korvane::hormak::frmMain::Ended, &application, &QApplication::quit,
                   Qt::QueuedConnection);
  QTimer::singleShot(0, &form, [&] { form.Load(korvane::hormak::JoinedArguments(args)); });
  QApplication::exec();
  return form.ExitStatus();
}
