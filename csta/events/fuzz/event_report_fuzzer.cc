// Fuzz target: arbitrary octets decoded as the argument of a CSTA event report.
#include "korvane/codec_testing/fuzz_round_trip.h"
#include "korvane/csta/events.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::testing::FuzzRoundTrip<CSTA3V6::CSTAEventReportArgument>(data, size);
  return 0;
}
