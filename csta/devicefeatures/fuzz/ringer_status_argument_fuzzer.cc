// Fuzzes the argument with the explicitly tagged CHOICE member (ringVolume) and a run of
// optional members after the mandatory ones.
#include "korvane/codec_testing/fuzz_round_trip.h"
#include "korvane/gen/csta_auditory_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::testing::FuzzRoundTrip<CSTA3V6::SetRingerStatusArgument>(data, size);
  return 0;
}
