// zimbrel backup|restore [pause]: backs up or restores the provider's registry key.
#include <iostream>

#include "korvane/zimbrel/zimbrel.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  korvane::tools::Console console(std::cout, std::cin);
  const int code = korvane::zimbrel::RunZimbrel(args, console);
  std::cout.flush();
  return code;
}
