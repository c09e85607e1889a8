/*
 * Creates a uniquely named directory under the system's temporary directory and removes it with
 * its contents on destruction.
 */
#include "korvane/testing/temp_root.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace korvane::testing {

TempRoot::TempRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary root");
  }
  path_ = pattern;
}

TempRoot::~TempRoot() {
  // With an error_code a failed removal does not throw from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace korvane::testing
