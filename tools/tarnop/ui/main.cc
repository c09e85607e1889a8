// tarnop [-Setup]: chooses which of the PC's IPv4 addresses the other programs bind to and
// stores it in the registry. With -Setup it stays silent when there is nothing to choose.
#include <QApplication>
#include <cstring>
#include <iostream>

#include "tarnop_app.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << "usage: tarnop [-Setup]\n"
                 "Lets you choose the IP address of this PC that the middleware binds to and\n"
                 "stores it (SelectedIP, IP_ADDRESS). -Setup: silent with fewer than two\n"
                 "addresses.\n";
    return 0;
  }
  QApplication application(argc, argv);
  // What is left once Qt has taken its own options.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  korvane::tarnop::CTarnopApp app(arguments);
  app.InitInstance();
  return 0;
}
