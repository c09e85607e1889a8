// The countdown timers, their ticks (run directly), TimeOut and the link-loss handling.
#include "korvane/provider_link/thread_timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/clock_wait.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/testing/case_name.h"
#include "link_seams_recorder.h"
#include "provider_link_fixture.h"

namespace korvane::provider {
namespace {

using ThreadTimersTest = ProviderLinkTest;

// Runs up to five ticks by hand and returns the one at which the first seam call is recorded, or 0
// when none is. The recorder has to be empty beforehand, or the first tick would count as the
// answer.
int TicksUntilReestablish() {
  for (int tick = 1; tick <= 5; ++tick) {
    ThreadTimerTick();
    if (!LinkSeamsRecorder::Calls().empty()) return tick;
  }
  return 0;
}

TEST_F(ThreadTimersTest, ATimerRunsOutAtTheTickOfItsWholeSeconds) {
  Core().XeltCfg.dwEstablishCSTA = 30;
  struct Case {
    DWORD milliseconds;
    int tick;
  };
  // Less than a second, even 0 ms, still waits for the next tick; 1000 ms also runs out at the
  // first and 2000 ms at the second.
  for (const Case& c : {Case{999, 1}, Case{1000, 1}, Case{2000, 2}, Case{0, 1}}) {
    LinkSeamsRecorder::Clear();
    ASSERT_TRUE(SetThreadTimer(TIMERMSG_REESTABLISH, c.milliseconds));
    EXPECT_EQ(TicksUntilReestablish(), c.tick) << c.milliseconds;
    // The re-establishment armed itself again for its interval.
    EXPECT_EQ(LinkLayer().ThreadTimerTable[1].dwTimerID, TIMERMSG_REESTABLISH);
    EXPECT_EQ(LinkLayer().ThreadTimerTable[1].dwSecondsLeft, 30);
    DeleteThreadTimer(TIMERMSG_REESTABLISH);
  }
}

TEST_F(ThreadTimersTest, IdsOutsideOneTo70AreRefusedAndTimeOutReportsThem) {
  // 70 is the highest id with an entry; 0 would lie before the first and 71 behind the last.
  for (DWORD id : {0u, 71u}) {
    EXPECT_FALSE(SetThreadTimer(id, 1000)) << id;
    EXPECT_FALSE(DeleteThreadTimer(id)) << id;
  }
  EXPECT_TRUE(SetThreadTimer(70, 1000));
  EXPECT_TRUE(DeleteThreadTimer(70));
  TimeOut(71);
  ASSERT_EQ(EventLines(), std::vector<std::string>{"1006 in TimeOut, out of range"});
  EXPECT_TRUE(events_.Records()[0].data.empty());
}

TEST_F(ThreadTimersTest, SecondsBecomeMillisecondsWithoutWrapping) {
  // 4294967 is the last count of seconds whose milliseconds fit in 32 bits; from the next one on
  // the result stays at the maximum.
  EXPECT_EQ(SecondsToMilliseconds(120), 120000u);
  EXPECT_EQ(SecondsToMilliseconds(4294967), 4294967000u);
  EXPECT_EQ(SecondsToMilliseconds(4294968), 0xFFFFFFFFu);  // × 1000 would wrap to 704
  Core().XeltCfg.dwEstablishCSTA = 4294968;
  TimeOut(TIMERMSG_REESTABLISH);
  // 0xFFFFFFFF ms is 4294967 whole seconds, so the timer gets the longest interval instead of a
  // short one made by wrapping.
  EXPECT_EQ(LinkLayer().ThreadTimerTable[1].dwSecondsLeft, 4294967);
}

TEST_F(ThreadTimersTest, TheConsistencyCheckRunsAndReadsEveryQueue) {
  Core().XeltCfg.dwSystem = 3;
  Core().XeltCfg.dwNumNodes = 2;
  Core().XeltCfg.dwGarbage = 20;
  FakeLinkObject& first = GiveLinkObject(0);
  FakeLinkObject& second = GiveLinkObject(1);
  TimeOut(TIMERMSG_GARBAGE);
  EXPECT_EQ(LinkSeamsRecorder::Calls(), std::vector<std::string>{"GarbageCollection()"});
  // The entry of a timer is its id less one; the check has armed itself again for the 20 seconds
  // of dwGarbage.
  EXPECT_EQ(LinkLayer().ThreadTimerTable[0].dwSecondsLeft, 20);
  // The high-water mark is read before it is reset; the other way round its value would be lost.
  const std::vector<std::string> queueCalls{"GetQueueCurrentStatus", "GetQueueHighWaterMark",
                                            "ResetQueueHighWaterMark"};
  EXPECT_EQ(first.Calls(), queueCalls);
  EXPECT_EQ(second.Calls(), queueCalls);
}

TEST_F(ThreadTimersTest, TheReestablishmentInModeTwoArmsTheConsistencyCheckOnce) {
  Core().XeltCfg.dwGarbage = 20;
  Core().XeltCfg.dwEstablishCSTA = 10;
  TimeOut(TIMERMSG_REESTABLISH);
  EXPECT_EQ(LinkSeamsRecorder::Calls(), (std::vector<std::string>{"Reestablish_All_CSTA_Links()",
                                                                  "Reestablish_All_Monitoring()"}));
  EXPECT_EQ(LinkLayer().ThreadTimerTable[0].dwSecondsLeft, 20);
  EXPECT_EQ(LinkLayer().ThreadTimerTable[1].dwSecondsLeft, 10);
  // With the entry empty, only the memory of having armed it once can keep the second run from
  // arming it again.
  DeleteThreadTimer(TIMERMSG_GARBAGE);
  TimeOut(TIMERMSG_REESTABLISH);
  EXPECT_EQ(LinkLayer().ThreadTimerTable[0].dwTimerID, 0u);  // armed once only
  Core().XeltCfg.dwEstablishCSTAMode = 1;
  LinkSeamsRecorder::Clear();
  TimeOut(TIMERMSG_REESTABLISH);
  EXPECT_EQ(LinkSeamsRecorder::Calls(), std::vector<std::string>{"Reestablish_All_CSTA_Links()"});
}

// --- link loss -------------------------------------------------------------------------

struct LinkLossCase {
  const char* name;
  DWORD mode;
  std::vector<std::string> deviceEvents;
};

class LinkLossTest : public ProviderLinkTest, public ::testing::WithParamInterface<LinkLossCase> {};

TEST_P(LinkLossTest, EndsThePendingRequestsAndTakesTheDevicesOutOfService) {
  const LinkLossCase& c = GetParam();
  Core().XeltCfg.dwEstablishCSTAMode = c.mode;
  FakeLinkObject& object = GiveLinkObject(0);
  OpenLine(0);
  OpenPhone(0);
  Core().LineTable[0]->bInService = 1;
  Core().LineTable[0]->CrossRefID.Assign("\x01\x02", 2);
  Core().PhoneTable[0]->dwStatusFlags = 1;
  // Ids 10 and 11 belong to station 0, one for the line and one for the phone; id 12 belongs to
  // station 1, which shows how far the clean-up reaches.
  fill_invokeIDtable(10, 10, 100, 0, 0, kLineRequest);
  fill_invokeIDtable(11, 260, 101, 0, 0, kPhoneRequest);
  fill_invokeIDtable(12, 10, 102, 1, 0, kLineRequest);  // station 1 has nothing open
  SetThreadTimer(TIMERMSG_HEARTBEAT, 30000);
  LinkLayer().HeartbeatID[0] = 5;

  TimeOut(TIMERMSG_HEARTBEAT);

  EXPECT_EQ(EventLines(), std::vector<std::string>{"1001 "});
  EXPECT_EQ(events_.Records()[0].data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(object.Calls(), std::vector<std::string>{"CloseConnection"});
  EXPECT_EQ(LinkSeamsRecorder::Calls(), std::vector<std::string>{});  // the link was down
  // Set so that a later not-connected result on this switch is taken as the provider's own close
  // and starts no second loss.
  EXPECT_EQ(LinkLayer().LinkCloseExpected[0], 1u);
  EXPECT_EQ(LinkLayer().HeartbeatID[0], kNoHeartbeat);
  EXPECT_EQ(LinkLayer().ThreadTimerTable[TIMERMSG_HEARTBEAT - 1].dwTimerID, 0u);
  EXPECT_EQ(DeviceEvents(), c.deviceEvents);
  // The phone is handled before the line, so request 101 completes before 100 although its invoke
  // id is higher; the device events have the same order.
  EXPECT_EQ(Completions(),
            (std::vector<std::pair<DWORD, LONG>>{{101, tapi::PHONEERR_OPERATIONFAILED},
                                                 {100, tapi::LINEERR_OPERATIONFAILED}}));
  EXPECT_FALSE(Core().InvokeIDtable[10].bInUse);
  // The station has no open device to complete the request for, so its entry stays in use.
  EXPECT_TRUE(Core().InvokeIDtable[12].bInUse);
  EXPECT_EQ(Core().LineTable[0]->bInService, 0u);
  EXPECT_EQ(Core().PhoneTable[0]->dwStatusFlags, 0u);
  // In mode 2 the line stays open and its cross reference is emptied; in the other mode the line
  // closes and the value is still there.
  EXPECT_EQ(Core().LineTable[0]->CrossRefID.empty(), c.mode == 2);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LinkLossTest,
    ::testing::Values(LinkLossCase{"lines_stay_open_in_mode_2",
                                   2,
                                   {"PHONE_STATE(phone 0,4)", "LINE_LINEDEVSTATE(line 0,80)",
                                    "LINE_LINEDEVSTATE(line 0,8)"}},
                      LinkLossCase{"lines_close_in_other_modes",
                                   1,
                                   {"PHONE_STATE(phone 0,4)", "PHONE_CLOSE(phone 0,0)",
                                    "LINE_LINEDEVSTATE(line 0,80)", "LINE_LINEDEVSTATE(line 0,8)",
                                    "LINE_CLOSE(line 0,0)"}}),
    korvane::testing::CaseNames(&LinkLossCase::name));

TEST_F(ThreadTimersTest, ALinkThatWasUpIsAbortedOrLoggedOffFirst) {
  FakeLinkObject& object = GiveLinkObject(0);
  LinkLayer().LinkEstablished[0] = 1;
  LinkLayer().LinkEstablishedEvent[0].Set();
  TimeOut(TIMERMSG_HEARTBEAT);
  EXPECT_EQ(LinkSeamsRecorder::Calls(), std::vector<std::string>{"C3_Send_CSTA_ABRT_apdu(0)"});
  EXPECT_EQ(LinkLayer().LinkEstablished[0], 0u);
  EXPECT_FALSE(LinkLayer().LinkEstablishedEvent[0].IsSet());

  Core().bPhase3Csta = false;
  // The first loss cleared the flag, so it is set again for the second run, where a phase 2 link
  // is ended by a logoff request rather than an abort.
  LinkLayer().LinkEstablished[0] = 1;
  TimeOut(TIMERMSG_HEARTBEAT);
  EXPECT_EQ(object.Calls(),
            (std::vector<std::string>{"CloseConnection", "ReqPhase2Logoff(80000001)",
                                      "CloseConnection"}));
}

TEST_F(ThreadTimersTest, AReportedLossWritesNo1001AndAMissingLinkObjectIsLogged) {
  // With the loss already reported the 1001 is left out, while the rest of the handling still
  // runs: the missing object gives 1010 and the extended services have their monitors cleared.
  LinkLayer().LinkLossReported[0] = 1;
  Core().bExtendedServices = true;
  TimeOut(TIMERMSG_HEARTBEAT);
  EXPECT_EQ(EventLines(), std::vector<std::string>{"1010 TimeOut, CloseConnection"});
  EXPECT_EQ(LinkSeamsRecorder::Calls(), std::vector<std::string>{"fn_xlt_MonitorClear(0)"});
}

TEST_F(ThreadTimersTest, AHeartbeatOfASwitchThatDoesNotExistChangesNothing) {
  GiveLinkObject(1);
  // The timer id gives the switch number, here 1. With dwSystem 2 only switch 0 is accepted; with
  // 5 the number is checked against dwNumNodes, so one node again leaves 0 alone.
  TimeOut(TIMERMSG_HEARTBEAT + 1);
  EXPECT_EQ(EventLines(), std::vector<std::string>{"1006 in TimeOut, dwSwitchID != 0"});
  Core().XeltCfg.dwSystem = 5;
  Core().XeltCfg.dwNumNodes = 1;
  TimeOut(TIMERMSG_HEARTBEAT + 1);
  EXPECT_EQ(EventLines().back(), "1006 in TimeOut, dwSwitchID >= dwNumNodes");
  EXPECT_EQ(events_.Records().back().data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(LinkLayer().LinkCloseExpected[1], 0u);
}

TEST_F(ThreadTimersTest, TheTimerThreadStartsAndStops) {
  ASSERT_TRUE(CreateTimerThread());
  EXPECT_FALSE(CreateTimerThread());  // one at a time
  // The running flag may be set only some time after the creation, so the test waits for it before
  // reading it.
  EXPECT_TRUE(WaitForTimerThreadRunning(5000));
  EXPECT_TRUE(LinkLayer().bTimerThreadRunning);
  ReleaseTimerThread();
  EXPECT_FALSE(LinkLayer().bTimerThreadRunning);
  EXPECT_FALSE(TimerThreadStarted());
  EXPECT_TRUE(EventIds().empty());
}

}  // namespace
}  // namespace korvane::provider
