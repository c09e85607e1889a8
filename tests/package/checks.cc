/*
 * Reports a failed package check and hands its verdict back for combining.
 */
#include "checks.h"

#include <iostream>

namespace package_check {

bool Expect(bool condition, std::string_view what) {
  if (!condition) std::cerr << "package check: " << what << "\n";
  return condition;
}

}  // namespace package_check
