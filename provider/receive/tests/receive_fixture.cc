#include "receive_fixture.h"

#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider_link/csta_ids.h"
#include "korvane/provider_link/link_seams.h"

namespace korvane::provider {

using namespace CSTA3V6;

ReceiveTest::ReceiveTest() : object_(GiveLinkObject(0)) {}

bool ReceiveTest::Receive(const codec::CSTAMsg& unit, tapi::DWORD s) {
  const Octets octets = pbx_node_sim::EncodeUnit(unit);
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
    auto unit = pbx_node_sim::DecodeUnit(octets);
    if (unit && unit->choiceId == CSTAMsg::rOSECid &&
        unit->rOSE->choiceId == ROSEapdus::roiv_apduCid) {
      operations.push_back(static_cast<int>(unit->rOSE->roiv_apdu->operation_value));
    }
  }
  return operations;
}

codec::CSTAMsg VoiceUnitEvent(bool play, const std::string& crossRefId, const std::string& callId) {
  auto* report = new CSTAEventReportArgument;
  report->crossRefIdentifier.Init(crossRefId.data(), crossRefId.size());
  auto* info = report->eventSpecificInfo = new EventSpecificInfo;
  info->choiceId = EventSpecificInfo::voiceUnitEventsCid;
  auto* voice = info->voiceUnitEvents = new VoiceUnitEvents1;
  const asn1::AsnOcts call(callId.data(), callId.size());
  if (play) {
    voice->choiceId = VoiceUnitEvents1::playCid;
    voice->play = new PlayEvent;
    voice->play->connection = C3_NewConnectionID(&call, nullptr);
  } else {
    voice->choiceId = VoiceUnitEvents1::stopCid;
    voice->stop = new StopEvent1;
    voice->stop->connection = C3_NewConnectionID(&call, nullptr);
  }
  codec::CSTAMsg unit;
  unit.choiceId = CSTAMsg::rOSECid;
  unit.rOSE = new ROSEapdus;
  unit.rOSE->choiceId = ROSEapdus::roiv_apduCid;
  unit.rOSE->roiv_apdu = new ROIVapdu;
  unit.rOSE->roiv_apdu->invokeID = 1;
  unit.rOSE->roiv_apdu->operation_value = 21;
  unit.rOSE->roiv_apdu->argument = report;
  return unit;
}

}  // namespace korvane::provider
