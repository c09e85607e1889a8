// Opening each switch's link with its transport's settings, the heartbeat start, the
// re-establishment of links and monitors, and the report of connected devices.
#include "korvane/provider_link_setup/link_establishment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "korvane/codec.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/testing/case_name.h"
#include "link_seams_recorder.h"
#include "provider_link_fixture.h"
#include "setup_link_callbacks.h"

namespace korvane::provider {
namespace {

using Calls = std::vector<std::string>;

// The operation value of every invoke the object was given, in order.
std::vector<int> SentOperations(const FakeLinkObject& object) {
  std::vector<int> operations;
  for (const FakeLinkObject::Sent& sent : object.SentUnits()) {
    // Units that do not decode or are not ROSE invokes are passed over, so an index into this list
    // need not match one into SentUnits().
    auto unit = pbx_node_sim::DecodeUnit(sent.octets);
    if (unit && unit->choiceId == CSTA3V6::CSTAMsg::rOSECid &&
        unit->rOSE->choiceId == CSTA3V6::ROSEapdus::roiv_apduCid) {
      operations.push_back(static_cast<int>(unit->rOSE->roiv_apdu->operation_value));
    }
  }
  return operations;
}

// Counts over all units the object has recorded so far; a test that wants the number for one pass
// takes the count before it and subtracts.
std::size_t Sent(const FakeLinkObject& object, int operation) {
  const std::vector<int> operations = SentOperations(object);
  return static_cast<std::size_t>(std::count(operations.begin(), operations.end(), operation));
}

// The octets of the part must stand together and in order, wherever in the unit they begin.
bool Contains(const std::vector<std::uint8_t>& octets, const std::vector<std::uint8_t>& part) {
  return std::search(octets.begin(), octets.end(), part.begin(), part.end()) != octets.end();
}

struct TransportCase {
  const char* name;
  DWORD system, port;
  Calls transport;  // the calls after put_TransmissionInterval
};

// System 3 takes the address of node_id[0], system 2 the single address, both with port 9. Under
// system 2, port 3 selects the serial line and port 0 ISDN S0. The calls are compared as an
// ordered list, so the serial line's acknowledge time-out has to come before the phase.
const TransportCase kTransportCases[] = {
    {"TcpNodeRecordOfTheSwitch", 3, 9, {"put_CstaPhase(3)", "ReqTcpConnection(7001,10.0.0.1)"}},
    {"TcpSingleNodeAddress", 2, 9, {"put_CstaPhase(3)", "ReqTcpConnection(7002,192.168.0.9)"}},
    {"SerialPortByItsName",
     2,
     3,
     {"put_V24AckTimeout(4000)", "put_CstaPhase(3)", "ReqV24Connection(COM3,9600)"}},
    {"IsdnS0WithTheCapiLibrary",
     2,
     0,
     {"put_CstaPhase(3)", "put_CapiDllName(capi2032.so)", "ReqS0Connection(1,4711)"}},
};

// Gives switch 0 valid settings for each transport at once, so a case only picks dwSystem and
// dwPort. The constructor leaves dwEstablishCSTAMode alone; tests that need the set-up to wait for
// the peer set it themselves.
class EstablishTest : public ProviderLinkTest {
 protected:
  EstablishTest() {
    SetupLinkCallbacks::Install();
    Core().XeltCfg.dwNumNodes = 1;
    Core().XeltCfg.node_id[0].dwIPAddress = 0x0A000001;
    Core().XeltCfg.node_id[0].dwIPPort = 7001;
    Core().XeltCfg.dwIPaddress00 = 0xC0A80009;
    Core().XeltCfg.dwIPport00 = 7002;
    Core().XeltCfg.dwBaudRate = 9600;
    Core().XeltCfg.dwCAPIcontroller = 1;
    std::strcpy(Core().XeltCfg.szCAPIDLL, "capi2032.so");
    std::strcpy(Core().XeltCfg.szUSBSaddr, "4711");
    Core().XeltCfg.dwTransmissionInterval = 20;
    Core().XeltCfg.dwEstablishCSTATimeOut = 30;
    Core().XeltCfg.dwAsn1QueueMaxEstablishPercentage = 80;
  }
  // Switch 0's set-up, while another thread moves the clock on by `passing` every few
  // milliseconds until the set-up returns.
  bool EstablishWhileTheClockPasses(std::chrono::milliseconds passing) {
    // Shared by both threads, hence atomic. The set-up measures its time-out on the test's clock,
    // which stands still unless someone advances it, so a second thread has to do that while this
    // one is blocked in the set-up.
    std::atomic<bool> done{false};
    std::thread timePasses([&] {
      while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        clock_.Advance(passing);
      }
    });
    const bool up = Establish_CSTA_Link(0);
    // Must come before the join: the helper's loop ends only when it sees the flag.
    done = true;
    timePasses.join();
    return up;
  }
  // Mode 1 with the link event set by the peer before the wait.
  void PeerAnswersAtOnce() {
    Core().XeltCfg.dwEstablishCSTAMode = ESTABLISHCSTAMODE_LINEERR_RESOURCEUNAVAIL;
    // With the event already set, the wait succeeds without the clock having to move, so these
    // tests need no second thread.
    LinkLayer().LinkEstablishedEvent[0].Set();
  }
};

class TransportTest : public EstablishTest, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(TransportTest, TheLinkIsOpenedWithTheTransportsSettings) {
  Core().XeltCfg.dwSystem = GetParam().system;
  Core().XeltCfg.dwPort = GetParam().port;
  FakeLinkObject& object = GiveLinkObject(0);
  EXPECT_FALSE(Establish_CSTA_Link(0));  // mode 2: up only once the peer answers
  // The part common to all transports: the queue is reset and the old connection closed before new
  // settings go in. An extra, missing or reordered call fails the comparison.
  Calls expected{"put_OutputQueueSize(-1)", "ResetQueueHighWaterMark", "CloseConnection",
                 "put_TransmissionInterval(20)"};
  expected.insert(expected.end(), GetParam().transport.begin(), GetParam().transport.end());
  EXPECT_EQ(object.Calls(), expected);
  EXPECT_EQ(LinkLayer().LinkCloseExpected[0], 1u);  // the disconnect of the close is no loss
  EXPECT_TRUE(EventIds().empty());
}

INSTANTIATE_TEST_SUITE_P(Transports, TransportTest, ::testing::ValuesIn(kTransportCases),
                         testing::CaseNames());

TEST_F(EstablishTest, AFailedOrImpossibleCallEndsTheSetUp) {
  // No link object has been given yet, so the very first call is the one reported as failed.
  EXPECT_FALSE(Establish_CSTA_Link(0));
  EXPECT_EQ(EventLines(), Calls{"1010 Establish_CSTA_Link, put_OutputQueueSize"});

  FakeLinkObject& object = GiveLinkObject(0);
  object.failingCall = "put_CstaPhase";
  EXPECT_FALSE(Establish_CSTA_Link(0));
  EXPECT_EQ(EventLines().back(), "1016 Establish_CSTA_Link, put_CstaPhase");
  // The failing call is the last one recorded: the set-up stops there and never requests a
  // connection. The event id tells the calls apart, 1010 for the queue size and 1016 for the
  // phase.
  EXPECT_EQ(object.Calls().back(), "put_CstaPhase(3)");
  EXPECT_EQ(events_.Records().back().data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST_F(EstablishTest, ASwitchThatIsUpIsLeftAlone) {
  FakeLinkObject& object = GiveLinkObject(0);
  LinkLayer().LinkEstablished[0] = 1;
  EXPECT_TRUE(Establish_CSTA_Link(0));
  // An established link returns true before any call is made; otherwise the set-up's
  // CloseConnection would drop a working connection.
  EXPECT_TRUE(object.Calls().empty());
}

TEST_F(EstablishTest, ALinkThatNeverComesUpTimesOutOnTheClock) {
  Core().XeltCfg.dwEstablishCSTAMode = ESTABLISHCSTAMODE_LINEERR_RESOURCEUNAVAIL;
  FakeLinkObject& object = GiveLinkObject(0);
  const std::uint64_t start = clock_.SteadyMilliseconds();
  // One step of 30 seconds already reaches dwEstablishCSTATimeOut. The helper may advance the
  // clock again before the set-up returns, so the elapsed time is checked as a lower bound of
  // 30000 ms.
  EXPECT_FALSE(EstablishWhileTheClockPasses(std::chrono::seconds(30)));
  EXPECT_GE(clock_.SteadyMilliseconds() - start, 30000u);
  EXPECT_EQ(EventLines(), Calls{"2006 Establish_CSTA_Link"});
  EXPECT_EQ(object.Calls().back(), "CloseConnection");
  // The opposite of the close that precedes a connection request, which leaves this flag at 1.
  EXPECT_EQ(LinkLayer().LinkCloseExpected[0], 0u);  // its disconnect is a link loss

  LinkLayer().LinkLossReported[0] = 1;  // reported once: the next time-out is silent
  EXPECT_FALSE(EstablishWhileTheClockPasses(std::chrono::seconds(30)));
  // The events of both attempts are in one list, so a size of 1 means that the second added none.
  EXPECT_EQ(EventIds().size(), 1u);
}

struct HeartbeatCase {
  const char* name;
  DWORD checkInterval, checkTimeOut;
  bool escape;
  std::int32_t timerSeconds;  // 0: not armed
};

// The timer gets the sum of interval and time-out: 0 + 15 and 10 + 5 both give 15 seconds. Either
// value alone is enough to send the escape; with both 0 there is neither escape nor timer.
const HeartbeatCase kHeartbeatCases[] = {
    {"TimeOutOnlySendsRepetitionZero", 0, 15, true, 15},
    {"IntervalAndTimeOut", 10, 5, true, 15},
    {"NeitherSendsNothing", 0, 0, false, 0},
};

class HeartbeatTest : public EstablishTest, public ::testing::WithParamInterface<HeartbeatCase> {};

TEST_P(HeartbeatTest, StartsWhenTheLinkCameUp) {
  Core().XeltCfg.dwCheckInterval = GetParam().checkInterval;
  Core().XeltCfg.dwCheckTimeOut = GetParam().checkTimeOut;
  Core().XeltCfg.dwGarbage = 60;
  FakeLinkObject& object = GiveLinkObject(0);
  PeerAnswersAtOnce();
  EXPECT_TRUE(Establish_CSTA_Link(0));
  // Timer messages are numbered from 1 and the table from 0, hence the subtraction.
  EXPECT_EQ(LinkLayer().ThreadTimerTable[TIMERMSG_HEARTBEAT - 1].dwSecondsLeft,
            GetParam().timerSeconds);
  // The consistency check's timer is armed from dwGarbage in every case, whether or not there is a
  // heartbeat.
  EXPECT_EQ(LinkLayer().ThreadTimerTable[TIMERMSG_GARBAGE - 1].dwSecondsLeft, 60);
  if (!GetParam().escape) {
    EXPECT_TRUE(object.SentUnits().empty());
    EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
    return;
  }
  // Asserted, not expected, because the next check reads the first sent unit.
  ASSERT_EQ(SentOperations(object), std::vector<int>{51});
  // The payload's repetition time, low octet first.
  EXPECT_TRUE(Contains(object.SentUnits()[0].octets,
                       {0x23, 0x04, static_cast<std::uint8_t>(GetParam().checkInterval), 0x00}));
  // Invoke ids start at 1, so the first request sent is found in entry 1.
  const INVOKEID_ENTRY& entry = Core().InvokeIDtable[1];
  EXPECT_TRUE(entry.bInUse);
  EXPECT_EQ(entry.operation_value, CSTA3V6::kEscape);
  EXPECT_EQ(entry.RequestedFeature, kHeartbeatFeature);
  EXPECT_EQ(entry.dwLinePhone, 0u);
  EXPECT_EQ(entry.dwRequestID, 0u);
}

INSTANTIATE_TEST_SUITE_P(Settings, HeartbeatTest, ::testing::ValuesIn(kHeartbeatCases),
                         testing::CaseNames());

TEST_F(EstablishTest, TwoDispatcherLinksAreBothReestablishedButOnlySwitchZeroIsMonitored) {
  Core().XeltCfg.dwSystem = 5;
  Core().XeltCfg.dwNumNodes = 2;
  Core().XeltCfg.dwCheckInterval = 10;
  FakeLinkObject& first = GiveLinkObject(0);
  FakeLinkObject& second = GiveLinkObject(1);
  Reestablish_All_CSTA_Links();
  Reestablish_All_CSTA_Links();
  EXPECT_EQ(first.Calls().back(), "ReqTcpConnection(7001,10.0.0.1)");
  // Only the start of the call is compared, since the fixture fills in no address for the second
  // node.
  EXPECT_EQ(second.Calls().back().rfind("ReqTcpConnection(", 0), 0u);
  // Mode 2 reports every failed attempt.
  EXPECT_EQ(EventIds(), (std::vector<std::uint32_t>{2004, 2004, 2004, 2004}));

  // In mode 2 the set-up does not wait for the peer, so the test marks both links as up itself.
  LinkLayer().LinkEstablished[0] = LinkLayer().LinkEstablished[1] = 1;
  Reestablish_All_Monitoring();
  Reestablish_All_Monitoring();  // the first escape is still pending
  EXPECT_EQ(SentOperations(first), std::vector<int>{51});
  EXPECT_TRUE(SentOperations(second).empty());
}

TEST_F(EstablishTest, OutsideModeTwoAFailedReestablishmentIsReportedOnce) {
  Core().XeltCfg.dwEstablishCSTAMode = ESTABLISHCSTAMODE_LINEERR_RESOURCEUNAVAIL;
  Reestablish_All_CSTA_Links();  // no link object: fails before any wait
  Reestablish_All_CSTA_Links();
  // Each attempt finds no link object (1010); the failed set-up is reported once.
  EXPECT_EQ(EventIds(), (std::vector<std::uint32_t>{1010, 2004, 1010}));
  EXPECT_EQ(LinkLayer().LinkLossReported[0], 1u);
  GiveLinkObject(0);
  // Now there is an object and the wait ends at once. The successful set-up clears the reported
  // flag, so that a later loss is reported again.
  LinkLayer().LinkEstablishedEvent[0].Set();
  Reestablish_All_CSTA_Links();
  EXPECT_EQ(LinkLayer().LinkLossReported[0], 0u);
}

// ---- monitors and repeated queries

class MonitoringTest : public EstablishTest {
 protected:
  // Station i is named 1000 + i, so 300 stations run from 1000 to 1299.
  void OpenStations(DWORD count) {
    Core().XeltCfg.dwNumStations = count;
    for (DWORD i = 0; i < count; ++i) {
      std::snprintf(Core().XeltCfg.szStationID[i], sizeof Core().XeltCfg.szStationID[i], "%u",
                    1000 + i);
      OpenLine(i);
    }
  }
};

TEST_F(MonitoringTest, LostMonitorsComeBackAtMost101PerPass) {
  OpenStations(300);
  LinkLayer().LinkEstablished[0] = 1;
  FakeLinkObject& object = GiveLinkObject(0);
  std::vector<std::size_t> perPass;
  for (int pass = 0; pass < 4; ++pass) {
    const std::size_t before = Sent(object, 71);
    Reestablish_All_Monitoring();
    perPass.push_back(Sent(object, 71) - before);
  }
  // 101 + 101 + 98 makes the 300 lines. The fourth pass sends nothing, because a line whose
  // request is still pending is not asked for again.
  EXPECT_EQ(perPass, (std::vector<std::size_t>{101, 101, 98, 0}));
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 300u);
  EXPECT_EQ(Core().InvokeIDtable[300].dwLinePhone, 299u);
  EXPECT_EQ(Core().InvokeIDtable[300].operation_value, 71);
}

TEST_F(MonitoringTest, AFullQueueSkipsTheSwitch) {
  OpenStations(1);
  LinkLayer().LinkEstablished[0] = 1;
  Core().XeltCfg.dwAsn1QueueMaxEstablishPercentage = 50;
  Core().XeltCfg.dwMaxInvokeTimeOut = 10;
  FakeLinkObject& object = GiveLinkObject(0);
  object.queueLevel = 1000;
  Reestablish_All_Monitoring();
  // The line has no monitor and its link is up, so only the queue level, above the 50 percent
  // limit, holds the request back.
  EXPECT_EQ(Sent(object, 71), 0u);
  ASSERT_EQ(EventIds(), std::vector<std::uint32_t>{2016});
  EXPECT_EQ(EventLines()[0].find("2016 Reestablish_All_Monitoring, dwSwitchID = 00000000H (0), "
                                 "QueueCurrentStatusPercentage = "),
            0u);
}

TEST_F(MonitoringTest, RepeatFlagsSendTheirQueriesWhereTheLineStillWantsThem) {
  OpenStations(1);
  LinkLayer().LinkEstablished[0] = 1;
  FakeLinkObject& object = GiveLinkObject(0);
  LINE_STRUCTURE& line = *Core().LineTable[0];
  // With a cross reference the line counts as monitored, so no monitor start (71) appears among
  // the operations below.
  line.CrossRefID.Assign("\x01\x02", 2);
  line.dwAddressStates = tapi::LINEADDRESSSTATE_FORWARD;
  line.MonitorFilter[4] = 0x1800;
  line.RepeatQuery.fill(1);
  Reestablish_All_Monitoring();
  // Message waiting is not asked for: its flag goes without a query.
  EXPECT_EQ(SentOperations(object), (std::vector<int>{202, 74, 72, 308, 309}));
  EXPECT_EQ(line.MonitorFilter[4], 0u);  // forwarding and do-not-disturb reported
  // All flags are cleared, including the one whose query was not sent; none is tried again on the
  // next pass.
  EXPECT_EQ(line.RepeatQuery, (std::array<DWORD, kRepeatQueryCount>{}));
  // Entry 2 is the second operation of the list above, as ids follow the order of sending.
  EXPECT_EQ(Core().InvokeIDtable[2].operation_value, 74);
  EXPECT_EQ(Core().InvokeIDtable[2].RequestedFeature, 256u);
}

TEST_F(MonitoringTest, PhaseTwoClearsTheFlagsWithoutRequests) {
  OpenStations(1);
  LinkLayer().LinkEstablished[0] = 1;
  Core().bPhase3Csta = false;
  Core().XeltCfg.dwCheckInterval = 10;
  FakeLinkObject& object = GiveLinkObject(0);
  Core().LineTable[0]->RepeatQuery.fill(1);
  Reestablish_All_Monitoring();
  EXPECT_TRUE(object.SentUnits().empty());
  EXPECT_EQ(Core().LineTable[0]->RepeatQuery, (std::array<DWORD, kRepeatQueryCount>{}));
  // The timer is armed with the interval although phase 2 sends no escape.
  EXPECT_EQ(LinkLayer().ThreadTimerTable[TIMERMSG_HEARTBEAT - 1].dwSecondsLeft, 10);
}

TEST_F(MonitoringTest, ConnectedIsToldToTheSwitchsDevices) {
  Core().XeltCfg.dwSystem = 3;
  Core().XeltCfg.dwNumNodes = 3;
  Core().bExtendedServices = true;
  OpenExtendedDevices(1);
  for (DWORD i = 0; i < 3; ++i) OpenLine(i);
  OpenPhone(0);
  Core().StationSwitchID[0] = 1;
  Core().StationSwitchID[1] = kNoSwitch;
  Core().StationSwitchID[2] = 2;
  Fire_STATE_CONNECTED(1);
  EXPECT_EQ(DeviceEvents(),
            (Calls{"LINE_LINEDEVSTATE(line 101,4)", "LINE_LINEDEVSTATE(line 101,40)",
                   "LINE_ADDRESSSTATE(line 101,0,4)", "PHONE_STATE(phone 101,2)",
                   "LINE_LINEDEVSTATE(line 0,4)", "PHONE_STATE(phone 0,2)",
                   "LINE_LINEDEVSTATE(line 1,4)"}));
  EXPECT_EQ(Core().PhoneTable[0]->dwStatusFlags, 1u);
}

}  // namespace
}  // namespace korvane::provider
