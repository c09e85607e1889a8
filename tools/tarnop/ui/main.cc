// tarnop [-Setup]: chooses which of the PC's IPv4 addresses the other programs bind to and
// stores it in the registry. With -Setup it stays silent when there is nothing to choose.
#include <QApplication>

#include "korvane/platform/display.h"
#include "korvane/tools/standard_options.h"
#include "tarnop_app.h"

namespace {

constexpr char kUsage[] =
    "usage: tarnop [-Setup]\n"
    "Lets you choose the IP address of this PC that the middleware binds to and\n"
    "stores it (SelectedIP, IP_ADDRESS). -Setup: silent with fewer than two\n"
    "addresses.\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the window system is reached: neither needs a display.
  if (auto answered = korvane::tools::AnswerStandardOptions(
          "tarnop", kUsage, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc))) {
    return *answered;
  }
  if (!korvane::platform::CheckDisplay("tarnop")) return korvane::platform::kNoDisplayExitStatus;
  QApplication application(argc, argv);
  // What is left once Qt has taken its own options.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  korvane::tarnop::CTarnopApp app(arguments);
  app.InitInstance();
  return 0;
}
