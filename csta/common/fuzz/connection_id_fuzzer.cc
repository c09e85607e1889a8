// Fuzz target: arbitrary octets decoded as a ConnectionID.
#include "decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::csta::fuzz::DecodeAndRoundTrip<CSTA3V6::ConnectionID>(data, size);
  return 0;
}
