/*
 * Turns one flat set of call fields into a call control event report, a tree of nested message
 * objects. CallControlReport selects the event by its choice, has Common allocate it with its
 * connection, cause and linkage, adds the device members that event takes, and passes the tree to
 * EventReportInvoke. Parties and Offer are layers of shared members: Offer includes Parties, so an
 * event calls at most one of them. Fields the chosen event does not use are silently ignored.
 */
#include "korvane/provider_testing/call_event_reports.h"

#include "korvane/provider_testing/event_reports.h"
#include "report_parts.h"

namespace korvane::testing {

using namespace CSTA3V6;

namespace {

using namespace parts;

// The members every event of a call has.
template <typename Event>
Event* Common(const CallEventFields& f, ConnectionID* Event::*connection) {
  // The member pointer tells which connection member to fill, such as heldConnection, and also
  // lets Event be deduced, so the cases never spell the type twice.
  auto* event = new Event;
  event->*connection = NewConnection(f.callId, f.device);
  event->cause = f.cause;
  event->callLinkageData = NewLinkage(f.linkage);
  return event;
}

// Calling, called and redirection members of the events that report the parties.
template <typename Event>
void Parties(Event& event, const CallEventFields& f) {
  event.callingDevice = NewParty<CallingDeviceID>(f.calling);
  event.calledDevice = NewParty<CalledDeviceID>(f.called);
  event.lastRedirectionDevice = NewRedirection(f.redirection);
}

template <typename Event>
void Offer(Event& event, const CallEventFields& f) {
  Parties(event, f);
  // Same call, other device: callId "7", device "301" and originating "900" give the connections
  // 7/301 and 7/900.
  if (f.originating) event.originatingNIDConnection = NewConnection(f.callId, *f.originating);
  // Repeats the calling number; with calling unset the member is still present, as notKnown.
  if (f.associated) event.associatedCallingDevice = NewParty<AssociatedCallingDeviceID>(f.calling);
}

}  // namespace

codec::CSTAMsg CallControlReport(std::string_view crossRefId,
                                 CallControlEvents1::ChoiceIdEnum which, const CallEventFields& f) {
  auto* info = new EventSpecificInfo;
  info->choiceId = EventSpecificInfo::callControlEventsCid;
  auto* events = info->callControlEvents = new CallControlEvents1;
  // Each case below has to fill the member this id names, as the id decides which member of the
  // choice counts.
  events->choiceId = which;
  switch (which) {
    case CallControlEvents1::serviceInitiatedCid: {
      auto* e = Common(f, &ServiceInitiatedEvent::initiatedConnection);
      e->initiatingDevice = NewParty<SubjectDeviceID>(f.subject);
      events->serviceInitiated = e;
      break;
    }
    case CallControlEvents1::originatedCid: {
      auto* e = Common(f, &OriginatedEvent::originatedConnection);
      // Originated takes its subject from calling, so setting only subject leaves this device
      // notKnown.
      e->callingDevice = NewParty<SubjectDeviceID>(f.calling);
      e->calledDevice = NewParty<CalledDeviceID>(f.called);
      events->originated = e;
      break;
    }
    case CallControlEvents1::networkReachedCid: {
      auto* e = Common(f, &NetworkReachedEvent::outboundConnection);
      e->networkInterfaceUsed = NewParty<SubjectDeviceID>(f.subject);
      Parties(*e, f);
      events->networkReached = e;
      break;
    }
    case CallControlEvents1::deliveredCid: {
      auto* e = Common(f, &DeliveredEvent::connection);
      e->alertingDevice = NewParty<SubjectDeviceID>(f.subject);
      Offer(*e, f);
      events->delivered = e;
      break;
    }
    case CallControlEvents1::establishedCid: {
      auto* e = Common(f, &EstablishedEvent::establishedConnection);
      e->answeringDevice = NewParty<SubjectDeviceID>(f.subject);
      Offer(*e, f);
      events->established = e;
      break;
    }
    case CallControlEvents1::connectionClearedCid: {
      auto* e = Common(f, &ConnectionClearedEvent::droppedConnection);
      e->releasingDevice = NewParty<SubjectDeviceID>(f.subject);
      events->connectionCleared = e;
      break;
    }
    case CallControlEvents1::heldCid: {
      auto* e = Common(f, &HeldEvent::heldConnection);
      e->holdingDevice = NewParty<SubjectDeviceID>(f.subject);
      events->held = e;
      break;
    }
    case CallControlEvents1::retrievedCid: {
      auto* e = Common(f, &RetrievedEvent::retrievedConnection);
      e->retrievingDevice = NewParty<SubjectDeviceID>(f.subject);
      events->retrieved = e;
      break;
    }
    default:
      break;
  }
  return EventReportInvoke(1, crossRefId, info);
}

}  // namespace korvane::testing
