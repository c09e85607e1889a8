// The monitor start argument and result, as a node or a client may send them.
#include "korvane/codec_testing/fuzz_round_trip.h"
#include "korvane/csta/monitoring.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::testing::FuzzDecodeAnyway<CSTA3V6::MonitorStartResult>(data, size);
  korvane::testing::FuzzDecodeAnyway<CSTA3V6::MonitorStartArgument>(data, size);
  return 0;
}
