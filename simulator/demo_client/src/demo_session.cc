/*
 * Runs one scripted CSTA conversation as a state machine driven by the link's callbacks. Start
 * asks for the link, OnConnect sends the login, and from then on OnReceive decodes each message
 * and hands it to Take, which checks it against step_ and sends the next request. Units that a
 * step does not expect are ignored and leave the step as it is. Fail and the final release answer
 * set the two end steps, after which incoming data is dropped.
 */
#include "demo_session.h"

#include <ostream>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::demo_client {

namespace {

using namespace CSTA3V6;

constexpr short kCstaPhase3 = 3;
// The two requests need different invoke ids, because Take matches a result to its request by this
// number.
constexpr std::int32_t kMonitorInvokeId = 1;
constexpr std::int32_t kCallInvokeId = 2;
// The events of its own call the demo waits for, in any order.
constexpr int kCallEvents[] = {CallControlEvents1::originatedCid, CallControlEvents1::deliveredCid,
                               CallControlEvents1::establishedCid,
                               CallControlEvents1::connectionClearedCid};

bool IsAcse(const CSTAMsg& unit, ACSE_apdu::ChoiceIdEnum kind) {
  return unit.choiceId == CSTAMsg::aCSECid && unit.aCSE != nullptr && unit.aCSE->choiceId == kind;
}

// Null for anything but a ROSE unit, so Take can fetch it once and test it in the steps that need
// it.
const ROSEapdus* RoseOf(const CSTAMsg& unit) {
  return unit.choiceId == CSTAMsg::rOSECid ? unit.rOSE : nullptr;
}

// The id is returned as raw octets with an explicit length, so zero bytes inside it are kept. It
// comes back empty when the connection is null or carries no call id, and callers treat empty as
// "no call".
std::string CallIdOf(const ConnectionID* connection) {
  if (connection == nullptr) return {};
  const asn1::AsnOcts* id = nullptr;
  if (connection->choiceId == ConnectionID::callIDCid) id = connection->callID;
  if (connection->choiceId == ConnectionID::bothCid && connection->both != nullptr)
    id = &connection->both->callID;
  if (id == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(id->Octets()), id->Length());
}

// The call a call-control event reports on (one of the four the demo waits for), else "".
std::string CallOfEvent(const ROIVapdu& invoke, int* kind) {
  // The cast gives null for an argument of another type as well as for a missing one, so both end
  // in the empty result.
  const auto* report = dynamic_cast<const CSTAEventReportArgument*>(invoke.argument);
  if (report == nullptr || report->eventSpecificInfo == nullptr ||
      report->eventSpecificInfo->choiceId != EventSpecificInfo::callControlEventsCid ||
      report->eventSpecificInfo->callControlEvents == nullptr) {
    return {};
  }
  const CallControlEvents1& events = *report->eventSpecificInfo->callControlEvents;
  *kind = events.choiceId;
  switch (events.choiceId) {
    case CallControlEvents1::originatedCid:
      return events.originated ? CallIdOf(events.originated->originatedConnection) : "";
    case CallControlEvents1::deliveredCid:
      return events.delivered ? CallIdOf(events.delivered->connection) : "";
    case CallControlEvents1::establishedCid:
      return events.established ? CallIdOf(events.established->establishedConnection) : "";
    case CallControlEvents1::connectionClearedCid:
      return events.connectionCleared ? CallIdOf(events.connectionCleared->droppedConnection) : "";
    default:
      return {};
  }
}

}  // namespace

DemoSession::DemoSession(DemoPlan plan, std::ostream& out) : plan_(std::move(plan)), out_(out) {}

DemoSession::~DemoSession() { ReleaseConnection(); }

// A false return comes with step_ at kFailed, since both error paths go through Fail. A true
// return means only that the link was asked for; whether it comes up is reported later through
// OnConnect or OnDisconnect.
bool DemoSession::Start() {
  if (!CreateConnection()) {
    Fail("the link server cannot be created (is it registered?)");
    return false;
  }
  put_CstaPhase(kCstaPhase3);
  if (ReqTcpConnection(plan_.port, plan_.address) != platform::S_OK) {
    Fail("the link to " + plan_.address + ":" + std::to_string(plan_.port) +
         " cannot be asked for");
    return false;
  }
  out_ << "demo: linking to the dispatcher at " << plan_.address << ":" << plan_.port << "\n";
  return true;
}

void DemoSession::OnConnect() {
  out_ << "demo: link up, logging in as " << plan_.user << "\n";
  // The step is set before the unit is sent, because SendUnit may set kFailed and a later
  // assignment would overwrite that.
  step_ = Step::kAssociating;
  SendUnit(codec::units::Aarq(plan_.user, plan_.password));
}

void DemoSession::OnDisconnect(HRESULT cause) {
  // Once the release is answered, losing the link is no failure. In any earlier step it ends the
  // run.
  if (step_ == Step::kDone) return;
  Fail("the link went down (cause " + std::to_string(cause) + ")");
}

// Only printed: the step stays as it is, so an error by itself does not end the run.
void DemoSession::OnError(HRESULT error) { out_ << "demo: link error " << error << "\n"; }

void DemoSession::OnReceive(HRESULT result, const std::uint8_t* data, std::int32_t length) {
  if (result != platform::S_OK || IsDone()) return;
  CSTAMsg unit;
  if (!codec::DecodeMessage(unit, data, static_cast<std::size_t>(length))) {
    Fail("an undecodable message came");
    return;
  }
  out_ << "<- in\n";
  codec::PrintMessage(unit, out_);
  out_ << "\n";
  Take(unit);
}

void DemoSession::Take(const CSTAMsg& unit) {
  const ROSEapdus* rose = RoseOf(unit);
  switch (step_) {
    case Step::kAssociating:
      if (IsAcse(unit, ACSE_apdu::aareCid)) {
        // An answer to the login that is anything but accepted ends the run.
        if (unit.aCSE->aare->result != Associate_result::accepted) return Fail("login refused");
        step_ = Step::kPolled;
      }
      return;
    case Step::kPolled:
      if (rose != nullptr && rose->choiceId == ROSEapdus::roiv_apduCid &&
          rose->roiv_apdu->operation_value == CSTA3V6::kSystemStatus) {
        // The result carries the invoke id of the poll it answers, not one of the demo's own.
        SendUnit(codec::units::SystemStatusResult(rose->roiv_apdu->invokeID));
        step_ = Step::kMonitoring;
        SendUnit(pbx_node_sim::MakeMonitorStart(kMonitorInvokeId, plan_.device));
      }
      return;
    case Step::kMonitoring:
      if (rose == nullptr) return;
      // Only the result with the monitor's own invoke id moves on to the call.
      if (rose->choiceId == ROSEapdus::rors_apduCid &&
          rose->rors_apdu->invokeID == kMonitorInvokeId) {
        step_ = Step::kCalling;
        SendUnit(pbx_node_sim::MakeMakeCall(kCallInvokeId, plan_.device, plan_.called));
      } else if (rose->choiceId == ROSEapdus::roer_apduCid) {
        Fail("monitorStart refused");
      }
      return;
    case Step::kCalling:
      if (rose == nullptr) return;
      if (rose->choiceId == ROSEapdus::rors_apduCid && rose->rors_apdu->invokeID == kCallInvokeId) {
        const RORSapduSeq* answer = rose->rors_apdu->rORSapduSeq;
        const auto* result =
            answer != nullptr ? dynamic_cast<const MakeCallResult*>(answer->result) : nullptr;
        // The call id is taken from the calling device's connection. Without it the events could
        // not be told from those of other calls, so an empty id ends the run.
        ownCall_ = result != nullptr ? CallIdOf(result->callingDevice) : "";
        if (ownCall_.empty()) return Fail("the makeCall result names no call");
      } else if (rose->choiceId == ROSEapdus::roer_apduCid) {
        return Fail("makeCall refused");
      } else if (rose->choiceId == ROSEapdus::roiv_apduCid &&
                 rose->roiv_apdu->operation_value == CSTA3V6::kCSTAEventReport) {
        int kind = -1;
        const std::string call = CallOfEvent(*rose->roiv_apdu, &kind);
        // Events are filed under their call id even while ownCall_ is still unknown, so those that
        // overtake the makeCall result are not lost. An empty id means an event of another kind,
        // which is left out.
        if (!call.empty()) eventsOfCall_[call].insert(kind);
      }
      // Checked after results and events alike, because either may come last. If all four events
      // arrive before the makeCall result, it is the result that completes the set and starts the
      // release.
      if (OwnCallReported()) {
        step_ = Step::kReleasing;
        SendUnit(pbx_node_sim::MakeRlrq());
      }
      return;
    case Step::kReleasing:
      if (IsAcse(unit, ACSE_apdu::rlreCid)) {
        out_ << "demo: released; login, monitor, call " << CallText()
             << " and its four events relayed\n";
        step_ = Step::kDone;
      }
      return;
    // Before the login is sent, and once the run has ended, units have no effect.
    default:
      return;
  }
}

// Events of other calls on the monitor (another client's) do not count; those of the own
// call may come before its result.
bool DemoSession::OwnCallReported() const {
  if (ownCall_.empty()) return false;
  const auto seen = eventsOfCall_.find(ownCall_);
  if (seen == eventsOfCall_.end()) return false;
  // Each kind must have been seen at least once; the set ignores order and repeats. With
  // originated, delivered and established seen, the answer stays false until connectionCleared
  // arrives.
  for (int kind : kCallEvents) {
    if (seen->second.count(kind) == 0) return false;
  }
  return true;
}

std::string DemoSession::CallText() const {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (const char c : ownCall_) {
    // The octets become two hex digits each, high half first: 00 1A gives 0x001A. The cast to
    // unsigned char keeps an octet of 80 hex or more from becoming a negative index where char is
    // signed.
    text += kHex[static_cast<unsigned char>(c) >> 4];
    text += kHex[static_cast<unsigned char>(c) & 0xF];
  }
  return text;
}

void DemoSession::SendUnit(const CSTAMsg& unit) {
  // The unit is printed before it is encoded, so one that cannot be sent still appears in the
  // output ahead of the failure line.
  out_ << "-> out\n";
  codec::PrintMessage(unit, out_);
  out_ << "\n";
  std::uint8_t octets[codec::kEncodeBlockSize];
  const std::size_t length = codec::EncodeMessage(unit, octets, sizeof octets);
  // A length of 0 counts as a failed encoding, and the send is then not tried.
  if (length == 0 || !SendData(static_cast<std::uint32_t>(length), octets, 0)) {
    Fail("a unit could not be sent");
  }
}

void DemoSession::Fail(const std::string& why) {
  // The first end wins: a later failure neither prints a second reason nor turns a finished run
  // into a failed one.
  if (IsDone()) return;
  out_ << "demo: FAILED: " << why << "\n";
  step_ = Step::kFailed;
}

}  // namespace korvane::demo_client
