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
constexpr std::int32_t kMonitorInvokeId = 1;
constexpr std::int32_t kCallInvokeId = 2;
constexpr int kCallEvents = 4;

bool IsAcse(const CSTAMsg& unit, ACSE_apdu::ChoiceIdEnum kind) {
  return unit.choiceId == CSTAMsg::aCSECid && unit.aCSE != nullptr && unit.aCSE->choiceId == kind;
}

const ROSEapdus* RoseOf(const CSTAMsg& unit) {
  return unit.choiceId == CSTAMsg::rOSECid ? unit.rOSE : nullptr;
}

}  // namespace

DemoSession::DemoSession(DemoPlan plan, std::ostream& out) : plan_(std::move(plan)), out_(out) {}

DemoSession::~DemoSession() { ReleaseConnection(); }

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
  step_ = Step::kAssociating;
  SendUnit(codec::units::Aarq(plan_.user, plan_.password));
}

void DemoSession::OnDisconnect(HRESULT cause) {
  if (step_ == Step::kDone) return;
  Fail("the link went down (cause " + std::to_string(cause) + ")");
}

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
        if (unit.aCSE->aare->result != Associate_result::accepted) return Fail("login refused");
        step_ = Step::kPolled;
      }
      return;
    case Step::kPolled:
      if (rose != nullptr && rose->choiceId == ROSEapdus::roiv_apduCid &&
          rose->roiv_apdu->operation_value == CSTA3V6::kSystemStatus) {
        SendUnit(codec::units::SystemStatusResult(rose->roiv_apdu->invokeID));
        step_ = Step::kMonitoring;
        SendUnit(pbx_node_sim::MakeMonitorStart(kMonitorInvokeId, plan_.device));
      }
      return;
    case Step::kMonitoring:
      if (rose == nullptr) return;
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
        callResult_ = true;
      } else if (rose->choiceId == ROSEapdus::roer_apduCid) {
        return Fail("makeCall refused");
      } else if (rose->choiceId == ROSEapdus::roiv_apduCid &&
                 rose->roiv_apdu->operation_value == CSTA3V6::kCSTAEventReport) {
        ++eventsSeen_;
      }
      if (callResult_ && eventsSeen_ == kCallEvents) {
        step_ = Step::kReleasing;
        SendUnit(pbx_node_sim::MakeRlrq());
      }
      return;
    case Step::kReleasing:
      if (IsAcse(unit, ACSE_apdu::rlreCid)) {
        out_ << "demo: released; login, monitor, call and its four events relayed\n";
        step_ = Step::kDone;
      }
      return;
    default:
      return;
  }
}

void DemoSession::SendUnit(const CSTAMsg& unit) {
  out_ << "-> out\n";
  codec::PrintMessage(unit, out_);
  out_ << "\n";
  std::uint8_t octets[codec::kEncodeBlockSize];
  const std::size_t length = codec::EncodeMessage(unit, octets, sizeof octets);
  if (length == 0 || !SendData(static_cast<std::uint32_t>(length), octets, 0)) {
    Fail("a unit could not be sent");
  }
}

void DemoSession::Fail(const std::string& why) {
  if (IsDone()) return;
  out_ << "demo: FAILED: " << why << "\n";
  step_ = Step::kFailed;
}

}  // namespace korvane::demo_client
