/*
 * Turns the peer's association response into the switch's association state. C3_OnACSE_AARE first
 * lets ReportResult set or clear AssociationAccepted, then records a refusal with the name of its
 * diagnostic as the connector's failure cause, and last looks for a responding authentication,
 * whose aps-stamp it stores on the same connector. The helpers index the per-switch tables without
 * a check of their own, so they rely on the range check at the entry.
 */
#include <iterator>
#include <string>

#include "korvane/codec.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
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
  // The path runs from the choice through the external value and its encoding to the single type.
  // A gap at any of these gives null, and the caller then takes no stamp; the result of the
  // association is not affected.
  if (value == nullptr || value->choiceId != Authentication_value::externalCid ||
      value->external == nullptr || value->external->encoding == nullptr) {
    return nullptr;
  }
  const EncodingPassword& encoding = *value->external->encoding;
  if (encoding.choiceId != EncodingPassword::single_ASN1_typeCid ||
      encoding.single_ASN1_type == nullptr) {
    return nullptr;
  }
  // This pointer may itself be null, which the caller tests for.
  return encoding.single_ASN1_type->responding_authentication;
}

const char* DiagnosticName(const Associate_source_diagnostic* diagnostic) {
  if (diagnostic == nullptr) return "no diagnostic";
  if (diagnostic->choiceId == Associate_source_diagnostic::acse_service_providerCid) {
    if (diagnostic->acse_service_provider == nullptr) return "no diagnostic";
    switch (static_cast<std::int64_t>(*diagnostic->acse_service_provider)) {
      case Associate_source_diagnosticInt1::no_common_acse_version:
        return "no_common_acse_version";
      case Associate_source_diagnosticInt1::no_reason_given:
        return "no_reason_given";
      default:
        return "null";
    }
  }
  // Any choice other than the service provider is read as a diagnostic of the service user.
  if (diagnostic->acse_service_user == nullptr) return "no diagnostic";
  // The diagnostic value is the index, so the order of the entries must not change: 13 gives
  // authentication_failure. With 15 entries, 14 is the last value that has a name; 15 and above,
  // or a negative value, would read outside the table and is caught before the access.
  static constexpr const char* kUserDiagnostics[] = {
      "null",
      "no_reason_given",
      "application_context_name_not_supported",
      "calling_AP_title_not_recognized",
      "calling_AP_invocation_identifier_not_recognized",
      "calling_AE_qualifier_not_recognized",
      "calling_AE_invocation_identifier_not_recognized",
      "called_AP_title_not_recognized",
      "called_AP_invocation_identifier_not_recognized",
      "called_AE_qualifier_not_recognized",
      "called_AE_invocation_identifier_not_recognized",
      "authentication_mechanism_name_not_recognized",
      "authentication_mechanism_name_required",
      "authentication_failure",
      "authentication_required",
  };
  const auto value = static_cast<std::int64_t>(*diagnostic->acse_service_user);
  if (value < 0 || value >= static_cast<std::int64_t>(std::size(kUserDiagnostics)))
    return "unknown diagnostic";
  return kUserDiagnostics[value];
}

// Only the accepted case returns early. The refusals and an unknown value run on to the clearing
// at the end, so a switch accepted earlier loses its mark when a later response refuses it. An
// unknown value is traced but writes no event.
void ReportResult(std::int64_t result, DWORD s) {
  switch (result) {
    case Associate_result::accepted:
      DebugText("\n\nXelt_3rd.TSP: aCSE->aare->result = accepted, dwSwitchID: %lu\n\n", s);
      LinkLayer().AssociationAccepted[s] = 1;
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
  LinkLayer().AssociationAccepted[s] = 0;
}

void TakeApsStamp(const Responding_authentication& responding, DWORD s) {
  // Both fields are copied into strings because %hs needs the terminating NUL that c_str()
  // supplies. The trace stops at the first NUL in the stamp, while the stored stamp keeps the
  // octets after it.
  const std::string apsStamp(responding.aps_stamp.View());
  const std::string systemVersion(responding.system_version.View());
  PlainEvent(kInformationEvent, kApsStampCategory, 4003, apsStamp);
  DebugText("\n\nXelt_3rd.TSP: dwSwitchID: %lu,  aps_stamp: %hs, system_version: %hs\n\n", s,
            apsStamp.c_str(), systemVersion.c_str());
  LinkLayer().ASN1Connector[s].m_strApsStamp = apsStamp;
}

}  // namespace

void C3_OnACSE_AARE(const AARE_apdu& aare, DWORD dwSwitchID) {
  if (dwSwitchID >= kMaxNodes) return;
  const auto result = static_cast<std::int64_t>(aare.result);
  ReportResult(result, dwSwitchID);
  // Only the two named refusals supply a cause; an unknown result clears AssociationAccepted but
  // records none here. A permanent refusal with user diagnostic 13 reads "refused by the node:
  // rejected_permanent, authentication_failure".
  if (result == Associate_result::rejected_permanent ||
      result == Associate_result::rejected_transient) {
    LinkLayer().ASN1Connector[dwSwitchID].Failure().Learnt(
        std::string("refused by the node: ") +
        (result == Associate_result::rejected_permanent ? "rejected_permanent"
                                                        : "rejected_transient") +
        ", " + DiagnosticName(aare.result_source_diagnostic));
  }
  if (const Responding_authentication* responding = RespondingAuthenticationOf(aare)) {
    TakeApsStamp(*responding, dwSwitchID);
  }
}

}  // namespace korvane::provider
