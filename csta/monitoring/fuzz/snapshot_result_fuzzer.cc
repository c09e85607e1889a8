// The device and call snapshot results and their segments, with their lists of records.
#include "korvane/codec_testing/fuzz_round_trip.h"
#include "korvane/csta/monitoring.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::testing::FuzzDecodeAnyway<CSTA3V6::SnapshotDeviceResult>(data, size);
  korvane::testing::FuzzDecodeAnyway<CSTA3V6::SnapshotCallResult>(data, size);
  korvane::testing::FuzzDecodeAnyway<CSTA3V6::SnapshotDeviceDataArgument>(data, size);
  korvane::testing::FuzzDecodeAnyway<CSTA3V6::SnapshotCallDataArgument>(data, size);
  return 0;
}
