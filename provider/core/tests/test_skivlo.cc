// A trace formatter library for the tests: it formats every unit as one fixed line, counts its
// calls, and can be told to decline. Built a second time without the Skivlo export.
#include <ostream>

#include "korvane/codec/entry_points.h"

namespace {

int answer = 1;
int calls = 0;

}  // namespace

extern "C" {

#ifndef KORVANE_TEST_SKIVLO_WITHOUT_EXPORT
int Skivlo(const CSTA3V6::CSTAMsg* message, std::ostream* out) {
  ++calls;
  if (answer == 0) return 0;
  *out << "test formatter: " << (message != nullptr ? "one unit" : "no unit");
  return answer;
}
#endif

int SkivloCallsForTest() { return calls; }
void SkivloAnswerForTest(int value) { answer = value; }

}  // extern "C"
