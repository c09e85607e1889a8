// Fuzzes the deepest nesting of the device feature types: the agent state list, its entries
// and their agent info lists.
#include "korvane/codec_testing/fuzz_round_trip.h"
#include "korvane/gen/csta_agent_state_query.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::testing::FuzzRoundTrip<CSTA3V6::GetAgentStateResult>(data, size);
  return 0;
}
