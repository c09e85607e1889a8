// qvrservice: the dispatcher. See CServiceModule for the command line and the two ways it
// runs (service of the platform's service layer, or foreground daemon).
#include <exception>
#include <iostream>

#include "korvane/dispatcher/exit_status.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/service_module.h"
#include "korvane/dispatcher/service_switch.h"

int main(int argc, char** argv) {
  using namespace korvane::dispatcher;
  try {
    CQVRProxy dispatcher(&MakeNodeObject);
    CServiceModule module(dispatcher);
    return ExitStatusOf(module.Main(JoinArguments(argc, argv)), std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "QVRService: " << e.what() << "\n";
    return 1;
  }
}
