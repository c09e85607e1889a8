// The real modal runner, process launcher and help viewer.
#include <QProcess>

#include "korvane/widgets/dialog.h"
#include "korvane/widgets/modal_runner.h"
#include "korvane/widgets/process_launcher.h"

namespace korvane::widgets {
namespace {

class EventLoopRunner final : public ModalRunner {
 public:
  // Blocks in a nested event loop until the dialog ends, then returns its result code.
  int Run(Dialog& dialog) override { return dialog.exec(); }
};

class DetachedLauncher final : public ProcessLauncher {
 public:
  bool Launch(const std::vector<std::string>& argv) override {
    // The first element is the program; without one there is nothing to start.
    if (argv.empty() || argv.front().empty()) return false;
    QStringList arguments;
    // Arguments stay separate and no shell splits them, so a path with spaces remains one
    // argument.
    for (std::size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
    // True means only that the process started; its exit is not awaited.
    return QProcess::startDetached(QString::fromStdString(argv.front()), arguments);
  }
};

}  // namespace

ModalRunner& ModalRunner::Real() {
  static EventLoopRunner real;
  return real;
}

ProcessLauncher& ProcessLauncher::Real() {
  static DetachedLauncher real;
  return real;
}

}  // namespace korvane::widgets
