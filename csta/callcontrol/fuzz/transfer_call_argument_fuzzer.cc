// Fuzzes the transfer call argument and, on the same octets, the transfer result with its
// connection list.
#include "korvane/codec_testing/fuzz_round_trip.h"
#include "korvane/gen/csta_consult_transfer_conference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::testing::FuzzRoundTrip<CSTA3V6::TransferCallArgument>(data, size);
  korvane::testing::FuzzRoundTrip<CSTA3V6::TransferCallResult>(data, size);
  return 0;
}
