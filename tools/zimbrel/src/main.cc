// zimbrel backup|restore [pause]: backs up or restores the provider's registry key.
#include <iostream>

#include "korvane/tools/standard_options.h"
#include "korvane/zimbrel/zimbrel.h"

namespace {

constexpr char kUsage[] =
    "usage: zimbrel backup|restore [pause]\n"
    "Saves the provider's registry key HKLM\\SOFTWARE\\Korvane\\Xelt_3rd to a backup file\n"
    "under KORVANE_ROOT (backup), or puts it back and deletes the file (restore); with a\n"
    "second argument it waits for Enter before it ends.\n";

}  // namespace

int main(int argc, char** argv) {
  // With argc 0 both iterators equal argv and the list is empty; otherwise the program name is
  // skipped, so the mode word stands at index 0.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // A value here is already the exit code, and the tool itself does not run.
  if (auto answered = korvane::tools::AnswerStandardOptions("zimbrel", kUsage, args)) {
    return *answered;
  }
  korvane::tools::Console console(std::cout, std::cin);
  const int code = korvane::zimbrel::RunZimbrel(args, console);
  std::cout.flush();
  return code;
}
