// Arbitrary bytes as a unit from the peer: decoded as a CSTA unit, every association
// response goes to C3_OnACSE_AARE on a test switch. Only an accepted result may associate
// the switch, and an aps-stamp taken is the response's.
#include <cstddef>
#include <cstdint>

#include "korvane/codec.h"
#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link_setup/association.h"

namespace korvane::provider {
namespace {

constexpr DWORD kTestSwitch = 5;

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

void HandleResponse(const CSTA3V6::AARE_apdu& aare) {
  LinkLayer().AssociationAccepted[kTestSwitch] = 1;
  LinkLayer().ASN1Connector[kTestSwitch].m_strApsStamp.clear();
  C3_OnACSE_AARE(aare, kTestSwitch);
  const bool accepted = static_cast<std::int64_t>(aare.result) == 0;
  Require((LinkLayer().AssociationAccepted[kTestSwitch] == 1) == accepted);
  Require(LinkLayer().ASN1Connector[kTestSwitch].m_strApsStamp.size() <= codec::kEncodeBlockSize);
}

}  // namespace
}  // namespace korvane::provider

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  provider::Core().XeltCfg.dwTrace = 0;
  platform::EventLogCaptureForTest events;
  CSTA3V6::CSTAMsg unit;
  if (!codec::DecodeMessage(unit, data, size)) return 0;
  if (unit.choiceId == CSTA3V6::CSTAMsg::aCSECid && unit.aCSE != nullptr &&
      unit.aCSE->choiceId == CSTA3V6::ACSE_apdu::aareCid && unit.aCSE->aare != nullptr) {
    provider::HandleResponse(*unit.aCSE->aare);
  }
  return 0;
}
