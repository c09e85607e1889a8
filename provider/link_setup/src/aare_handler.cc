#include <string>

#include "korvane/codec.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link_setup/association.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

constexpr std::uint16_t kAssociationCategory = 1;
constexpr std::uint16_t kApsStampCategory = 9;

// The responding authentication of an external authentication value whose encoding is a
// single ASN.1 type; null without one.
const Responding_authentication* RespondingAuthenticationOf(const AARE_apdu& aare) {
  const Authentication_value* value = aare.responding_authentication_value;
  if (value == nullptr || value->choiceId != Authentication_value::externalCid ||
      value->external == nullptr || value->external->encoding == nullptr) {
    return nullptr;
  }
  const EncodingPassword& encoding = *value->external->encoding;
  if (encoding.choiceId != EncodingPassword::single_ASN1_typeCid ||
      encoding.single_ASN1_type == nullptr) {
    return nullptr;
  }
  return encoding.single_ASN1_type->responding_authentication;
}

void ReportResult(std::int64_t result, DWORD s) {
  switch (result) {
    case Associate_result::accepted:
      DebugText("\n\nXelt_3rd.TSP: aCSE->aare->result = accepted, dwSwitchID: %lu\n\n", s);
      AssociationAccepted[s] = 1;
      return;
    case Associate_result::rejected_permanent:
      SwitchEvent(kErrorEvent, kAssociationCategory, 1032,
                  "aCSE->aare->result = rejected_permanent", s);
      break;
    case Associate_result::rejected_transient:
      SwitchEvent(kErrorEvent, kAssociationCategory, 1032,
                  "aCSE->aare->result = rejected_transient", s);
      break;
    default:
      DebugText("\n\nXelt_3rd.TSP: aCSE->aare->result = %ld (unknown), dwSwitchID: %lu\n\n",
                static_cast<std::int32_t>(result), s);
      break;
  }
  // Only an accepted association may bring the link up.
  AssociationAccepted[s] = 0;
}

void TakeApsStamp(const Responding_authentication& responding, DWORD s) {
  const std::string apsStamp(responding.aps_stamp.View());
  const std::string systemVersion(responding.system_version.View());
  PlainEvent(kInformationEvent, kApsStampCategory, 4003, apsStamp);
  DebugText("\n\nXelt_3rd.TSP: dwSwitchID: %lu,  aps_stamp: %hs, system_version: %hs\n\n", s,
            apsStamp.c_str(), systemVersion.c_str());
  ASN1Connector[s].m_strApsStamp = apsStamp;
}

}  // namespace

void C3_OnACSE_AARE(const AARE_apdu& aare, DWORD dwSwitchID) {
  if (dwSwitchID >= kMaxNodes) return;
  ReportResult(static_cast<std::int64_t>(aare.result), dwSwitchID);
  if (const Responding_authentication* responding = RespondingAuthenticationOf(aare)) {
    TakeApsStamp(*responding, dwSwitchID);
  }
}

}  // namespace korvane::provider
