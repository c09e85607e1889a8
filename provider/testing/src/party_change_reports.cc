/*
 * Builds reports of events that change a call's parties. ConferencedReport and TransferredReport
 * start from PartyChange, which fills the old calls, cause and linkage, then add their two devices
 * and the connection list. CallChangeReport fills a diverted event itself and leaves failed and
 * queued to WaitingCall. All three end in Report, which wraps the events choice and sends it
 * through EventReportInvoke with invoke id 1.
 */
#include "korvane/provider_testing/party_change_reports.h"

#include "korvane/csta/dialing_number.h"
#include "report_parts.h"

namespace korvane::testing {

using namespace CSTA3V6;
using namespace parts;

namespace {

// An endpoint or associated network interface: its deviceID choice, or notKnown.
template <typename Choice>
Choice* NewListDevice(const Number& number) {
  // Choice is a template parameter because endpoint and associatedNID have separate choice types
  // with the same member names. An unset number still yields an object, with the notKnown choice.
  auto* choice = new Choice;
  if (number) {
    choice->choiceId = Choice::deviceIDCid;
    choice->deviceID = csta::NewDialingNumber(*number);
  } else {
    choice->choiceId = Choice::notKnownCid;
    choice->notKnown = new asn1::AsnNull;
  }
  return choice;
}

// Appends in the order of entries, so a test controls the order a handler sees; with no entries
// the list stays empty.
void FillList(asn1::AsnList<ConnectionListSeq>& list, const std::vector<ListEntry>& entries) {
  for (const ListEntry& entry : entries) {
    ConnectionListSeq* e = list.Append();
    e->newConnection = NewConnection(entry.callId, entry.device);
    e->endpoint = NewListDevice<ConnectionListSeqChoice>(entry.endpoint);
    // The network interface reuses the endpoint's number: endpoint "900" with associated set gives
    // 900 in both members, and an unset endpoint gives notKnown in both.
    if (entry.associated)
      e->associatedNID = NewListDevice<ConnectionListSeqChoice1>(entry.endpoint);
  }
}

CallLinkageDataList* NewLinkageList(std::string_view linkage) {
  CallLinkageData* data = NewLinkage(linkage);
  // An empty linkage leaves out the whole list, not just its new entry.
  if (data == nullptr) return nullptr;
  auto* list = new CallLinkageDataList;
  list->newCallLinkageData = data;
  // The old linkage is a copy of the new one, so linkage "L1" reports L1 on both sides. It has to
  // be a separate object, as two members must not share one allocation.
  list->oldCallLinkageData = new CallLinkageData(*data);
  return list;
}

template <typename Event>
Event* PartyChange(const PartyChangeFields& f) {
  auto* event = new Event;
  event->primaryOldCall = NewConnection(f.primaryCallId, f.primaryDevice);
  // The secondary call is named by its call id alone, while the primary can also carry a device.
  if (f.secondaryCallId) event->secondaryOldCall = CallConnection(*f.secondaryCallId);
  event->cause = f.cause;
  event->callLinkageDataList = NewLinkageList(f.linkage);
  return event;
}

// A failed or queued event: its connection, the device that took the call instead, and the
// call's parties.
template <typename Event>
Event* WaitingCall(const CallEventFields& f, ConnectionID* Event::*connection,
                   SubjectDeviceID* Event::*instead) {
  // The two member pointers cover the only differences between the events: failedConnection with
  // failingDevice, or queuedConnection with queue. The rest relies on both types naming their
  // members alike.
  auto* e = new Event;
  e->*connection = NewConnection(f.callId, f.device);
  e->*instead = NewParty<SubjectDeviceID>(f.subject);
  e->callingDevice = NewParty<CallingDeviceID>(f.calling);
  e->calledDevice = NewParty<CalledDeviceID>(f.called);
  e->lastRedirectionDevice = NewRedirection(f.redirection);
  e->cause = f.cause;
  e->callLinkageData = NewLinkage(f.linkage);
  return e;
}

// Takes over events, which becomes part of the returned unit.
codec::CSTAMsg Report(std::string_view crossRefId, CallControlEvents1* events) {
  auto* info = new EventSpecificInfo;
  info->choiceId = EventSpecificInfo::callControlEventsCid;
  info->callControlEvents = events;
  return EventReportInvoke(1, crossRefId, info);
}

}  // namespace

codec::CSTAMsg ConferencedReport(std::string_view crossRefId, const PartyChangeFields& f) {
  auto* e = PartyChange<ConferencedEvent>(f);
  e->conferencingDevice = NewParty<SubjectDeviceID>(f.controller);
  e->addedParty = NewParty<SubjectDeviceID>(f.party);
  FillList(e->conferenceConnections, f.entries);
  auto* events = new CallControlEvents1;
  events->choiceId = CallControlEvents1::conferencedCid;
  events->conferenced = e;
  return Report(crossRefId, events);
}

codec::CSTAMsg TransferredReport(std::string_view crossRefId, const PartyChangeFields& f) {
  auto* e = PartyChange<TransferredEvent>(f);
  e->transferringDevice = NewParty<SubjectDeviceID>(f.controller);
  e->transferredToDevice = NewParty<SubjectDeviceID>(f.party);
  FillList(e->transferredConnections, f.entries);
  auto* events = new CallControlEvents1;
  events->choiceId = CallControlEvents1::transferredCid;
  events->transferred = e;
  return Report(crossRefId, events);
}

codec::CSTAMsg CallChangeReport(std::string_view crossRefId, CallControlEvents1::ChoiceIdEnum which,
                                const CallEventFields& f) {
  auto* events = new CallControlEvents1;
  events->choiceId = which;
  switch (which) {
    case CallControlEvents1::divertedCid: {
      auto* e = events->diverted = new DivertedEvent;
      e->connection = NewConnection(f.callId, f.device);
      e->divertingDevice = NewParty<SubjectDeviceID>(f.subject);
      // In a diversion called means where the call goes next: subject "301" and called "302"
      // report a call leaving 301 for 302. The calling field is not used for this event.
      e->newDestination = NewParty<SubjectDeviceID>(f.called);
      e->lastRedirectionDevice = NewRedirection(f.redirection);
      e->cause = f.cause;
      e->callLinkageData = NewLinkage(f.linkage);
      break;
    }
    case CallControlEvents1::failedCid:
      events->failed =
          WaitingCall<FailedEvent>(f, &FailedEvent::failedConnection, &FailedEvent::failingDevice);
      break;
    case CallControlEvents1::queuedCid:
      events->queued =
          WaitingCall<QueuedEvent>(f, &QueuedEvent::queuedConnection, &QueuedEvent::queue);
      break;
    default:
      break;
  }
  return Report(crossRefId, events);
}

}  // namespace korvane::testing
