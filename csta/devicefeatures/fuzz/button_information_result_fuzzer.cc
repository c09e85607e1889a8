// Fuzzes the button list the provider reads: implicitly tagged strings, the A3 device
// identifier and the lamp list of each button.
#include "korvane/codec_testing/fuzz_round_trip.h"
#include "korvane/gen/csta_display_button_queries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::testing::FuzzRoundTrip<CSTA3V6::GetButtonInformationResult>(data, size);
  return 0;
}
