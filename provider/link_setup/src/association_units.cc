/*
 * Sends the association units of a switch: each public function picks a unit from the codec and a
 * request identifier, and the shared SendUnit encodes it into a stack buffer, traces it and hands
 * the octets on. No state is kept between calls and nothing is returned, so a caller cannot learn
 * here whether the unit went out.
 */
#include <string.h>

#include <string_view>

#include "korvane/codec.h"
#include "korvane/codec/link_units.h"
#include "korvane/provider/csta_trace.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link/request_ids.h"
#include "korvane/provider_link/send_out.h"
#include "korvane/provider_link_setup/association.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

// Encodes, traces and sends the unit; the encoding is wiped afterwards, since an association
// request carries the password.
void SendUnit(const CSTAMsg& unit, DWORD dwSwitchID, DWORD requestId, const char* sender) {
  unsigned char octets[codec::kEncodeBlockSize];
  const std::size_t length = codec::EncodeMessage(unit, octets, sizeof octets);
  TraceCsta3Message(kTraceSent, unit);
  // The trace comes before this test, so a unit that cannot be encoded still shows up in it.
  if (length == 0) {
    DebugText("\n\nXelt_3rd.TSP: %s, the unit could not be encoded, dwSwitchID: %lu\n\n", sender,
              dwSwitchID);
    return;
  }
  // The octets are wiped right after this call. A plain memset of a buffer that is not read again
  // may be optimised away, explicit_bzero may not.
  SendOutCstaData(octets, static_cast<std::int32_t>(length), dwSwitchID, requestId);
  ::explicit_bzero(octets, length);
}

}  // namespace

void C3_Send_CSTA_AARQ_apdu(const unsigned char* name, DWORD nameLength, std::string_view password,
                            DWORD dwSwitchID) {
  // The name can contain NULs, so its length is passed along: AMHOST, NUL, TAPI, NUL is 12 octets,
  // of which strlen would count 6.
  const std::string_view user(reinterpret_cast<const char*>(name), nameLength);
  SendUnit(codec::Aarq(user, password), dwSwitchID, ASN1_REQID_AARQ, "C3_Send_CSTA_AARQ_apdu");
}

void C3_Send_CSTA_RLRE_apdu(DWORD dwSwitchID) {
  SendUnit(codec::Rlre(), dwSwitchID, ASN1_REQID_RLRE, "C3_Send_CSTA_RLRE_apdu");
}

void C3_Send_CSTA_ABRT_apdu(DWORD dwSwitchID) {
  SendUnit(codec::Abort(ABRT_source::acse_service_user, ABRT_diagnostic::no_reason_given),
           dwSwitchID, ASN1_REQID_ABRT, "C3_Send_CSTA_ABRT_apdu");
}

void C3_Send_CSTA_reject(DWORD dwSwitchID) {
  SendUnit(codec::GeneralProblemReject(GeneralProblem::badlyStructuredAPDU), dwSwitchID,
           ASN1_REQID_REJECT_CSTA3, "C3_Send_CSTA_reject");
}

void C3_Send_CSTA_result_systemStatus(LONG invokeId, DWORD dwSwitchID) {
  SendUnit(codec::SystemStatusResult(invokeId), dwSwitchID, ASN1_REQID_SYSTEMSTATUS_RESULT,
           "C3_Send_CSTA_result_systemStatus");
}

}  // namespace korvane::provider
