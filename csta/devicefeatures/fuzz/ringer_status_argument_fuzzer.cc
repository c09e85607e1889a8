// Fuzzes the argument with the explicitly tagged CHOICE member (ringVolume) and a run of
// optional members after the mandatory ones.
#include "korvane/gen/csta_auditory_settings.h"
#include "value_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::csta::fuzz::FuzzValue<CSTA3V6::SetRingerStatusArgument>(data, size);
  return 0;
}
