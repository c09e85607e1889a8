/*
 * Moves a switch's link between up and down on the units its peer sends, and passes treatment
 * changes of a call on to TAPI. A systemStatus invoke is answered first; it brings the link up
 * only if the association was accepted and the link is not yet marked as established. Release and
 * abort units log their reason, if there is one, and then run the heartbeat's timeout handling
 * directly, so an announced loss and a silent one share one path. The state is kept per switch in
 * LinkLayer(). Play and stop events touch none of it: they find the line and call and raise one
 * message.
 */
#include "korvane/provider_receive/link_status_handlers.h"

#include "korvane/codec.h"
#include "korvane/gen/operations.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_link_setup/association.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_receive/event_steps.h"
#include "korvane/provider_requests/device_requests.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

constexpr std::uint16_t kLinkUpCategory = 1;

// Null for any other kind of unit, so the handlers below can test the whole chain of pointers in
// one condition.
const ACSE_apdu* AcseOf(const codec::CSTAMsg& message) {
  return message.choiceId == CSTAMsg::aCSECid ? message.aCSE : nullptr;
}

// The release and abort units all end in the switch's link-loss handling.
void LinkLost(DWORD s) { TimeOut(TIMERMSG_HEARTBEAT + s); }

// Indexes the per-switch arrays without a range test; the caller must have checked s against
// kMaxNodes.
void LinkUp(DWORD s) {
  LinkLayer().LinkEstablished[s] = 1;
  LinkLayer().ASN1Connector[s].Failure().Clear();  // a later failure starts a new series
  // Signalled after the flag is set, so a thread woken by it finds the link marked as established.
  LinkLayer().LinkEstablishedEvent[s].Set();
  SwitchEvent(kInformationEvent, kLinkUpCategory, 4002, "3", s);
  // Only in this mode are the lines reported as connected and the monitors started again from
  // here.
  if (Core().XeltCfg.dwEstablishCSTAMode == ESTABLISHCSTAMODE_LINE_LINEDEVSTATE) {
    Fire_STATE_CONNECTED(s);
    Reestablish_All_Monitoring();
  }
  // The id is known only once the request is sent, so the table entry follows the call.
  // DispatchResult later takes the operation from that entry. An id of 0 gets no entry, and
  // kNoStation is entered because the query belongs to no line.
  const DWORD invokeId = C3_Send_CSTA_getSwitchingFunctionCapabilities(s);
  if (invokeId != 0)
    fill_invokeIDtable(invokeId, CSTA3V6::kGetSwitchingFunctionCapabilities, 0, kNoStation, 0);
}

// Play and stop: the treatment of the event's call changed; nothing is stored.
template <typename VoiceEvent>
void TreatmentChanged(const codec::CSTAMsg& message, DWORD s, VoiceEvent* VoiceUnitEvents1::*member,
                      VoiceUnitEvents1::ChoiceIdEnum which) {
  const CSTAEventReportArgument* report = EventReportOf(message);
  if (report == nullptr || report->eventSpecificInfo == nullptr) return;
  const EventSpecificInfo& info = *report->eventSpecificInfo;
  // The choice has to match before the member is read, since only the chosen alternative is
  // meaningful.
  if (info.choiceId != EventSpecificInfo::voiceUnitEventsCid || info.voiceUnitEvents == nullptr ||
      info.voiceUnitEvents->choiceId != which) {
    return;
  }
  // The pointer to member lets play and stop share this code although their event types differ.
  const VoiceEvent* event = info.voiceUnitEvents->*member;
  if (event == nullptr) return;
  const DWORD iLine = FindEventLine(report->crossRefIdentifier, s);
  if (iLine == kNoStation) return;
  // A call the line does not know is ignored. Unlike the failed and queued events, this one does
  // not take a free slot for it.
  const DWORD iCall = FindCallSlot(iLine, event->connection);
  if (iCall >= MAX_CALLS) return;
  LINE_STRUCTURE& line = *Core().LineTable[iLine];
  // Without an event procedure there is nobody to tell, and as nothing is stored the event is then
  // without effect.
  if (line.lpfnEventProc != nullptr) {
    line.lpfnEventProc(line.htLine, line.htCall[iCall], tapi::LINE_CALLINFO,
                       tapi::LINECALLINFOSTATE_TREATMENT, 0, 0);
  }
}

}  // namespace

void C3_OnACSE_RLRQ(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const ACSE_apdu* acse = AcseOf(message);
  if (acse != nullptr && acse->rlrq != nullptr && acse->rlrq->reason != nullptr) {
    DebugText("\n\nXelt_3rd.TSP: ACSE_RLRQ, reason: %lxH\n\n",
              static_cast<DWORD>(static_cast<std::int64_t>(*acse->rlrq->reason)));
  }
  // The release is answered before the loss handling starts. A unit without a reason skips only
  // the log line above, not these two steps.
  C3_Send_CSTA_RLRE_apdu(dwSwitchID);
  LinkLost(dwSwitchID);
}

void C3_OnACSE_RLRE(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const ACSE_apdu* acse = AcseOf(message);
  if (acse != nullptr && acse->rlre != nullptr && acse->rlre->reason != nullptr) {
    DebugText("\n\nXelt_3rd.TSP: ACSE_RLRE, reason: %lxH\n\n",
              static_cast<DWORD>(static_cast<std::int64_t>(*acse->rlre->reason)));
  }
  // A release response is itself an answer, so nothing is sent back.
  LinkLost(dwSwitchID);
}

void C3_OnACSE_ABRT(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const ACSE_apdu* acse = AcseOf(message);
  if (acse != nullptr && acse->abrt != nullptr && acse->abrt->abort_diagnostic != nullptr) {
    DebugText("\n\nXelt_3rd.TSP: ACSE_ABRT, abort_diagnostic: %lxH\n\n",
              static_cast<DWORD>(static_cast<std::int64_t>(*acse->abrt->abort_diagnostic)));
  }
  // An abort is not confirmed in ACSE, so the loss handling follows without a reply.
  LinkLost(dwSwitchID);
}

void C3_OnROSE_invoke_systemStatus(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  // Answered before any test, so the switch gets its result whether the link is already up, coming
  // up or not accepted.
  C3_Send_CSTA_result_systemStatus(static_cast<LONG>(static_cast<std::int64_t>(invoke.invokeID)),
                                   dwSwitchID);
  // On an established link a further systemStatus ends here. Otherwise each one would run LinkUp
  // again, with its monitors and its capabilities query.
  if (dwSwitchID >= kMaxNodes || LinkLayer().LinkEstablished[dwSwitchID] != 0) return;
  // A peer that refused the association, or never answered it, brings nothing up.
  if (LinkLayer().AssociationAccepted[dwSwitchID] == 0) {
    DebugText("\n\nXelt_3rd.TSP: systemStatus without an accepted association, dwSwitchID: %lu\n\n",
              dwSwitchID);
    return;
  }
  LinkUp(dwSwitchID);
}

void C3_OnROSE_invoke_Escape(const codec::CSTAMsg&, DWORD) {
  // Not answered and not interpreted: a heartbeat answer has re-armed the timer already.
}

// The member pointer and the choice id must name the same alternative: the id is what gets tested,
// the pointer is what gets read.
void C3_OnROSE_invoke_Play(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  TreatmentChanged(message, dwSwitchID, &VoiceUnitEvents1::play, VoiceUnitEvents1::playCid);
}

void C3_OnROSE_invoke_Stop(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  TreatmentChanged(message, dwSwitchID, &VoiceUnitEvents1::stop, VoiceUnitEvents1::stopCid);
}

}  // namespace korvane::provider
