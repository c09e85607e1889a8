/*
 * Brings up a provider with open lines and a fake link, and turns what that link was sent back
 * into text a case can compare. The constructor starts the provider before it opens the lines and
 * clears the recorded events last, so that a case sees only its own. PutCall writes calls straight
 * into slots; LastUnit decodes the newest unit, from which InvokeOfUnit and the text helpers read.
 */
#include "call_control_fixture.h"

#include <gtest/gtest.h>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/send_out.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_requests/connection_ids.h"

namespace korvane::provider {

using namespace CSTA3V6;

CallControlTest::CallControlTest() {
  ConfigureStations(kStations);
  EXPECT_EQ(InitProvider(kStations), 0);
  // The threads count as started: their start has tests of its own.
  LinkLayer().bTimerThreadRunning = true;
  LinkLayer().bDispatchThreadRunning = true;
  Core().XeltCfg.dwEstablishCSTAMode = 2;
  // The queue test reckons with this interval and the time-out below: 40 queued units of 100 ms
  // make 4 s of the 5 s.
  Core().XeltCfg.dwTransmissionInterval = 100;
  Core().XeltCfg.dwMaxInvokeTimeOut = 5;
  link_ = &GiveLinkObject(0);
  for (tapi::DWORD i = 0; i < kStations; ++i) {
    tapi::HDRVLINE hdLine = nullptr;
    EXPECT_EQ(OpenLineDevice(i, &hdLine), 0);
    LINE_STRUCTURE& line = Line(i);
    // The second byte is the line's index, so no two lines share a cross reference.
    const unsigned char crossRef[] = {0xC0, static_cast<unsigned char>(i)};
    line.CrossRefID.Assign(crossRef, sizeof crossRef);
    line.bInitialQueryDone = 1;
    line.bInService = 1;
  }
  LinkLayer().LinkEstablished[0] = 1;
  LinkLayer().LinkEstablishedEvent[0].Set();
  // Cases look up their first request at entry 1 of the invoke table, so the count must start
  // afresh.
  ResetInvokeIdCounterForTest();
  TapiEvents().clear();
  Completions().clear();
}

LINE_STRUCTURE& CallControlTest::Line(tapi::DWORD i) { return *Core().LineTable[i]; }

tapi::HDRVLINE CallControlTest::LineHandle(tapi::DWORD i) {
  return HdLineOf(Core().LineTable[i].get());
}

// Leaves ActiveCall and ConsultCall alone; a case that depends on them sets them itself. A second
// call put into the same slot overwrites the first.
tapi::HDRVCALL CallControlTest::PutCall(tapi::DWORD i, tapi::DWORD iCall, tapi::DWORD state,
                                        tapi::DWORD mode) {
  LINE_STRUCTURE& line = Line(i);
  line.dwCallState[iCall] = state;
  line.dwCallStateMode[iCall] = mode;
  line.htCall[iCall] = reinterpret_cast<tapi::HTAPICALL>(std::uintptr_t{0x100} + iCall);
  const std::string callId = "C" + std::to_string(iCall);
  line.CallID[iCall].Assign(reinterpret_cast<const unsigned char*>(callId.data()), callId.size());
  return HdCallOf(line, iCall);
}

void CallControlTest::UseNodeType(tapi::DWORD dwSystem) {
  Core().XeltCfg.dwSystem = dwSystem;
  // The phase flag is kept apart from the node type it follows from, so both are set together.
  Core().bPhase3Csta = Phase3CstaOfSystem(dwSystem);
}

std::unique_ptr<CSTAMsg> CallControlTest::LastUnit() const {
  const std::vector<FakeLinkObject::Sent> sent = Sent();
  if (sent.empty()) {
    // Marks the case as failed but lets it run on, so callers have to cope with null.
    ADD_FAILURE() << "nothing was sent";
    return nullptr;
  }
  auto unit = std::make_unique<CSTAMsg>();
  if (!codec::DecodeMessage(*unit, sent.back().octets.data(), sent.back().octets.size())) {
    ADD_FAILURE() << "the unit does not decode";
    return nullptr;
  }
  return unit;
}

int CallControlTest::LastOperation() const {
  // Asked first, because LastUnit would fail the case when nothing was sent.
  if (Sent().empty()) return -1;
  const auto unit = LastUnit();
  const ROIVapdu* invoke = unit ? InvokeOfUnit(*unit) : nullptr;
  if (invoke == nullptr) return -1;
  return static_cast<int>(invoke->operation_value);
}

const ROIVapdu* InvokeOfUnit(const CSTAMsg& unit) {
  // The choice ids tell which member is set, so they are checked before the invoke is read.
  if (unit.choiceId != CSTAMsg::rOSECid || unit.rOSE == nullptr ||
      unit.rOSE->choiceId != ROSEapdus::roiv_apduCid) {
    return nullptr;
  }
  return unit.rOSE->roiv_apdu;
}

std::string TextOf(const asn1::AsnOcts* octets) {
  if (octets == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(octets->Octets()), octets->Length());
}

std::string DeviceText(const DeviceID* device) { return TextOf(DeviceDigits(device)); }

std::string ConnectionText(const ConnectionID* connection) {
  // The slash stays when the call is missing: device 123 alone gives "123/".
  return TextOf(ConnectionDeviceDigits(connection)) + "/" + TextOf(ConnectionCallID(connection));
}

}  // namespace korvane::provider
