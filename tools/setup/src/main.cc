// korvane-setup [any argument]: starts the setup program that Setup.ini beside it names.
#include <iostream>

#include "korvane/setup/launcher.h"
#include "korvane/tools/standard_options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (auto answered =
          korvane::tools::AnswerStandardOptions("korvane-setup", korvane::setup::kUsage, args)) {
    return *answered;
  }
  korvane::tools::Console console(std::cout, std::cin);
  const int code =
      korvane::setup::RunSetup(args, korvane::setup::IniFileBesideProgram(), console, std::cerr);
  std::cout.flush();
  return code;
}
