/*
 * Feeds test units into the receive path in encoded form and reads back what the fake link object
 * recorded as sent. The constructor gives switch 0 that object and installs the provider
 * interfaces and recording handlers, so a case can receive at once. SentInvokes builds on
 * SentOctets and decodes each unit again.
 */
#include "receive_fixture.h"

#include <string>

#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_receive/get_csta3_data.h"
#include "korvane/provider_receive/provider_interfaces.h"
#include "korvane/provider_receive/refusal_handlers.h"
#include "link_seams_recorder.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

class RecordingRefusals final : public RefusalHandlers {
 public:
  void OnError(const codec::CSTAMsg&, tapi::DWORD s) override {
    LinkSeamsRecorder::Record("C3_OnROSE_error(" + std::to_string(s) + ")");
  }
  void OnReject(const codec::CSTAMsg&, tapi::DWORD s) override {
    LinkSeamsRecorder::Record("C3_OnROSE_reject(" + std::to_string(s) + ")");
  }
};

}  // namespace

void InstallRefusalRecorder() {
  // Static, because the installed pointer must stay valid after this call and from one case to the
  // next.
  static RecordingRefusals recorder;
  InstallRefusalHandlers(&recorder);
}

ReceiveTest::ReceiveTest() : object_(GiveLinkObject(0)) {
  InstallProviderInterfaces();
  InstallRefusalRecorder();
  testing::ResetStoreSeams();
}

bool ReceiveTest::Receive(const codec::CSTAMsg& unit, tapi::DWORD s) {
  const Octets octets = pbx_node_sim::EncodeUnit(unit);
  // A failed encoding marks the case as failed but does not end it; the empty unit is still handed
  // on.
  EXPECT_FALSE(octets.empty());
  return ReceiveOctets(octets, s);
}

bool ReceiveTest::ReceiveOctets(const Octets& octets, tapi::DWORD s) {
  return GetCsta3Data(static_cast<tapi::DWORD>(octets.size()), octets.data(), s);
}

std::vector<Octets> ReceiveTest::SentOctets() const {
  std::vector<Octets> units;
  for (const FakeLinkObject::Sent& sent : object_.SentUnits()) units.push_back(sent.octets);
  return units;
}

std::vector<int> ReceiveTest::SentInvokes() const {
  std::vector<int> operations;
  for (const Octets& octets : SentOctets()) {
    // Units that do not decode and units other than invokes are skipped without a failure: two
    // results and one query with operation 203 give {203}.
    auto unit = pbx_node_sim::DecodeUnit(octets);
    if (unit && unit->choiceId == CSTAMsg::rOSECid &&
        unit->rOSE->choiceId == ROSEapdus::roiv_apduCid) {
      operations.push_back(static_cast<int>(unit->rOSE->roiv_apdu->operation_value));
    }
  }
  return operations;
}

}  // namespace korvane::provider
