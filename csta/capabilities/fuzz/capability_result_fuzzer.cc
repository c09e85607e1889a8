// Fuzzes the decoder of the switching function's capability record: arbitrary octets decoded as
// a GetSwitchingFunctionCapsResult; a value that decodes must encode, decode again to the same
// octets, copy and print without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "korvane/codec_testing/fuzz_round_trip.h"
#include "korvane/gen/csta_switching_function_caps.h"

namespace {

using Result = CSTA3V6::GetSwitchingFunctionCapsResult;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::testing::FuzzRoundTrip<Result>(data, size, [](const Result& value) {
    // A member that the record requires but the input lacks cannot be encoded; a decoded
    // record always has it.
    if (value.maxLengthParameters == nullptr) std::abort();
  });
  return 0;
}
