// Decodes arbitrary octets as a UniversalFailure; a decoded value is encoded and printed
// again. Nothing may crash, leak or read outside the input.
#include <cstddef>
#include <cstdint>

#include "korvane/codec_testing/fuzz_round_trip.h"
#include "korvane/gen/csta_errors.h"
#include "korvane/gen/csta_security.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::testing::FuzzDecodeAnyway<CSTA3V6::UniversalFailure>(data, size);
  korvane::testing::FuzzDecodeAnyway<CSTA3V6::CSTASecurityData>(data, size);
  return 0;
}
