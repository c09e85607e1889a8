/*
 * Answers yes/no questions about a number by asking the switch lookups for a Morva ID and reading
 * -1 as no match, with the trunk questions differing only in the transport they pass.
 */
#include "korvane/provider_receive/trunk_terms.h"

#include "korvane/provider/switch_lookups.h"

namespace korvane::provider {
namespace {

// The transport values of the trunk lookup.
constexpr int kNodeTransport = 1;
constexpr int kExternalTransport = 2;

}  // namespace

bool IsExternalTrunk(std::string_view number) {
  return fn_xlt_GetMorvaIDForTrunk(number, true, kExternalTransport) != -1;
}

bool IsNodeTrunk(std::string_view number) {
  return fn_xlt_GetMorvaIDForTrunk(number, true, kNodeTransport) != -1;
}

// Passes false and 0 where the two above pass true and a transport.
bool IsAnyTrunk(std::string_view number) {
  return fn_xlt_GetMorvaIDForTrunk(number, false, 0) != -1;
}

bool IsSystemNumber(std::string_view number) {
  return fn_xlt_GetMorvaIDForCallNumber(number) != -1;
}

bool IsSystemGroup(std::string_view number) { return fn_xlt_GetMorvaIDForGroup(number) != -1; }

bool IsSystemStation(std::string_view number) { return fn_xlt_GetMorvaIDForStation(number) != -1; }

}  // namespace korvane::provider
