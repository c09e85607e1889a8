// Fuzzes the decoder of the most frequent request, the make call argument.
#include "korvane/codec_testing/fuzz_round_trip.h"
#include "korvane/gen/csta_make_answer_clear_dial.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::testing::FuzzRoundTrip<CSTA3V6::MakeCallArgument>(data, size);
  return 0;
}
