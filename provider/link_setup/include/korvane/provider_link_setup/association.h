// The association of a phase-III switch: the units the provider sends on its own (the
// association request with its login, the release response, the abort, the reject of an
// undecodable unit, the systemStatus result) and the handling of the peer's association
// response.
//
// Every sender builds its unit, encodes it, traces it as text ("PBX <- PC"), sends it with
// SendOutCstaData under its request identifier and ignores the send result: a failed send
// is reported there. The association request is never hex-traced and its text trace shows
// the password as asterisks.
//
// Thread rules: the senders run on any thread; C3_OnACSE_AARE runs on the dispatch thread
// under the provider lock.
#pragma once

#include <cstdint>
#include <string_view>

#include "korvane/tapi/tapi.h"

namespace CSTA3V6 {
class AARE_apdu;
}  // namespace CSTA3V6

namespace korvane::provider {

using tapi::DWORD;
using tapi::LONG;

// aarq: context 1.3.12.0.218, sender-acse-requirements with authentication, the login as
// sender-authentication of an external authentication value, and CSTA user information
// (new form) with version four only.
void C3_Send_CSTA_AARQ_apdu(const unsigned char* name, DWORD nameLength, std::string_view password,
                            DWORD dwSwitchID);
// rlre with reason normal.
void C3_Send_CSTA_RLRE_apdu(DWORD dwSwitchID);
// abrt from the ACSE service user, no reason given.
void C3_Send_CSTA_ABRT_apdu(DWORD dwSwitchID);
// ROSE reject of the null invoke id, general problem badlyStructuredAPDU.
void C3_Send_CSTA_reject(DWORD dwSwitchID);
// The noData result of the peer's systemStatus invoke.
void C3_Send_CSTA_result_systemStatus(LONG invokeId, DWORD dwSwitchID);

// The peer's association response: an accepted result sets AssociationAccepted of the
// switch; a refusal writes event 1032 and leaves it clear. A responding authentication with
// an aps-stamp writes event 4003 and becomes the connector's m_strApsStamp whatever the
// result. A switch out of range changes nothing.
void C3_OnACSE_AARE(const CSTA3V6::AARE_apdu& aare, DWORD dwSwitchID);

}  // namespace korvane::provider
