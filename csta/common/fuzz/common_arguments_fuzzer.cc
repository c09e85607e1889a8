// Fuzz target: arbitrary octets decoded as a CSTACommonArguments.
#include "korvane/codec_testing/fuzz_round_trip.h"
#include "korvane/csta/common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::testing::FuzzRoundTrip<CSTA3V6::CSTACommonArguments>(
      data, size, korvane::testing::RoundTrip::settles);
  return 0;
}
