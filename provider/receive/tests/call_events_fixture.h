// The call event handlers' test fixture: an open, monitored line whose TAPI takes every new
// call, encoded reports through the receive path, and what TAPI was told in order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_testing/call_event_reports.h"
#include "receive_fixture.h"

namespace korvane::provider {
namespace {

using namespace tapi;
using CSTA3V6::CallControlEvents1;
using testing::CallEventFields;
using testing::StoreSeams;
using Events = std::vector<std::string>;

// Two bytes that are not text. The constructor stores them with the explicit length 2, so the
// terminator does not become part of the line's id, and the reports carry the same constant.
constexpr char kCrossRef[] = "\x0A\x0B";
constexpr char kOwn[] = "301";

// What TAPI was told, call messages by slot: "CALLSTATE 3 0x100/0x10", "CALLINFO 3 0x8000",
// "NEWCALL 3", "ADDRESSSTATE 0x..", "LINEDEVSTATE 0x..[,1,1]".
inline Events& Told() {
  // One log shared by the callback, which has no access to the fixture object, and by TakeTold. It
  // outlives a single test, so the constructor clears it.
  static Events told;
  return told;
}

inline std::string Hex(DWORD_PTR value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
  return text;
}

// Compares handles and does not compute handle - 1, because tests also place foreign handles such
// as 77. An unknown handle yields MAX_CALLS, a slot number that no real slot has.
inline DWORD SlotOfHandle(HTAPICALL htCall) {
  const LINE_STRUCTURE& line = *Core().LineTable[0];
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    if (line.htCall[i] == htCall) return i;
  }
  return MAX_CALLS;
}

// TAPI taking every new call: its handle is the slot's index + 1.
inline void AcceptingLineProc(HTAPILINE, HTAPICALL htCall, DWORD message, DWORD_PTR p1,
                              DWORD_PTR p2, DWORD_PTR p3) {
  switch (message) {
    case LINE_NEWCALL: {
      // p2 is the address of the handle's place in the line's htCall array, so the distance from
      // the array's start is the slot. For &htCall[2] that gives slot 2, and the handle written
      // back is 3.
      auto* handle = reinterpret_cast<HTAPICALL*>(p2);
      const auto slot = static_cast<DWORD>(handle - Core().LineTable[0]->htCall.data());
      *handle = reinterpret_cast<HTAPICALL>(std::uintptr_t{slot} + 1);
      Told().push_back("NEWCALL " + std::to_string(slot));
      break;
    }
    case LINE_CALLSTATE:
      Told().push_back("CALLSTATE " + std::to_string(SlotOfHandle(htCall)) + " " + Hex(p1) + "/" +
                       Hex(p2));
      break;
    case LINE_CALLINFO:
      Told().push_back("CALLINFO " + std::to_string(SlotOfHandle(htCall)) + " " + Hex(p1));
      break;
    case LINE_ADDRESSSTATE:
      Told().push_back("ADDRESSSTATE " + Hex(p2));
      break;
    case LINE_LINEDEVSTATE:
      Told().push_back("LINEDEVSTATE " + Hex(p1) +
                       (p2 != 0 ? "," + std::to_string(p2) + "," + std::to_string(p3) : ""));
      break;
    default:
      Told().push_back("OTHER " + Hex(message));
  }
}

const std::string kNumCallsAddress = "ADDRESSSTATE " + Hex(LINEADDRESSSTATE_NUMCALLS);
const std::string kNumCallsLine = "LINEDEVSTATE " + Hex(LINEDEVSTATE_NUMCALLS);

// Must produce exactly the text that AcceptingLineProc logs, as the tests compare strings. A
// change of format has to be made in both places, and likewise for Info.
inline std::string State(DWORD slot, DWORD state, DWORD mode = 0) {
  return "CALLSTATE " + std::to_string(slot) + " " + Hex(state) + "/" + Hex(mode);
}
inline std::string Info(DWORD slot, DWORD bits) {
  return "CALLINFO " + std::to_string(slot) + " " + Hex(bits);
}

class CallEventsTest : public ReceiveTest {
 protected:
  // OpenLine comes before the line is adjusted, so the recording callback and the cross reference
  // id are set on the opened line. All slots and members are then emptied, which lets the tests
  // count on slot 0 being the first free one.
  CallEventsTest() {
    testing::ResetStoreSeams();
    Told().clear();
    Core().XeltCfg.dwNumStations = 1;
    std::strcpy(Core().XeltCfg.szStationID[0], kOwn);
    OpenLine(0);
    line().lpfnEventProc = &AcceptingLineProc;
    line().CrossRefID.Assign(kCrossRef, 2);
    for (DWORD i = 0; i < MAX_CALLS; ++i) ResetCallSlot(line(), i);
    line().ConfMembers.fill(kNoCall);
  }
  // Both instances live outside the fixture object. Dropping them keeps the configuration of a
  // MultiNode test from reaching the next one.
  ~CallEventsTest() override {
    ConfigClient().ConfigNotificationClient.RemoveInstance();
    CXeltReg::ResetInstancesForTest();
  }

  static LINE_STRUCTURE& line() { return *Core().LineTable[0]; }

  void Send(CallControlEvents1::ChoiceIdEnum event, const CallEventFields& fields) {
    ASSERT_TRUE(Receive(testing::CallControlReport(kCrossRef, event, fields)));
  }
  // What TAPI was told since the last call.
  Events TakeTold() {
    Events told;
    // Swapping with an empty list hands over the log and empties it in one step, so a test can
    // check its events in sections.
    told.swap(Told());
    return told;
  }

  // A live call in slot i with the call id and state, known to TAPI.
  void GiveCall(DWORD i, const char* callId, DWORD state, DWORD mode = 0) {
    // Writes the slot directly, so nothing is logged. The handle follows the callback's rule of
    // index + 1; fields such as origin, reason and numbers keep their previous values.
    line().dwCallState[i] = state;
    line().dwCallStateMode[i] = mode;
    line().htCall[i] = reinterpret_cast<HTAPICALL>(std::uintptr_t{i} + 1);
    line().CallID[i].Assign(callId, std::strlen(callId));
  }

  // Node type 3 with node 10 on switch 0, whose configuration knows the lookups' answers.
  void MultiNode(std::initializer_list<std::pair<const std::string, std::int32_t>> answers) {
    Core().XeltCfg.dwSystem = 3;
    Core().XeltCfg.dwNumNodes = 1;
    // Answers of 10 in the tests refer to this node.
    Core().XeltCfg.node_id[0].nVNodeID = 10;
    testing::StoreSeams().nodeOf = answers;
    ASSERT_TRUE(ConfigClient().ConfigNotificationClient.GetInstance());
  }
};

constexpr auto kServiceInitiated = CallControlEvents1::serviceInitiatedCid;
constexpr auto kOriginated = CallControlEvents1::originatedCid;
constexpr auto kNetworkReached = CallControlEvents1::networkReachedCid;
constexpr auto kDelivered = CallControlEvents1::deliveredCid;
constexpr auto kEstablished = CallControlEvents1::establishedCid;
constexpr auto kCleared = CallControlEvents1::connectionClearedCid;
constexpr auto kHeld = CallControlEvents1::heldCid;
constexpr auto kRetrieved = CallControlEvents1::retrievedCid;

}  // namespace
}  // namespace korvane::provider
