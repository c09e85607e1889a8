// korvane-setup [any argument]: starts the setup program that Setup.ini beside it names.
#include <iostream>

#include "korvane/setup/launcher.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  korvane::tools::Console console(std::cout, std::cin);
  const int code = korvane::setup::RunSetup(args, korvane::setup::IniFileBesideProgram(), console);
  std::cout.flush();
  return code;
}
