// A consumer of the installed package. It runs in a root of its own (KORVANE_ROOT), so the
// registry, the database file and the registration of the link server stay there.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "checks.h"

int main() {
  char pattern[] = "/tmp/korvane-package-check-XXXXXX";
  const char* root = ::mkdtemp(pattern);
  if (root == nullptr || ::setenv("KORVANE_ROOT", root, 1) != 0) {
    std::perror("package check: a temporary root");
    return 1;
  }
  using namespace package_check;
  const bool passed = CheckCodec() & CheckRegistry() & CheckConfigDb() & CheckDispatcher() &
                      CheckLinkServer() & CheckInstall();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  if (!passed) return 1;
  std::printf("package check passed: korvane %s\n", KORVANE_PACKAGE_VERSION);
  return 0;
}
