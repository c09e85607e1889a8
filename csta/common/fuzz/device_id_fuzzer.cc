// Fuzz target: arbitrary octets decoded as a DeviceID.
#include "korvane/codec_testing/fuzz_round_trip.h"
#include "korvane/csta/common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::testing::FuzzRoundTrip<CSTA3V6::DeviceID>(data, size,
                                                     korvane::testing::RoundTrip::exact);
  return 0;
}
