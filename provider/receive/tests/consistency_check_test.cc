// The consistency check: requests without an answer, the queue guard, the call data list and
// the transfer bookkeeping of a line.
#include "korvane/provider_receive/consistency_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "korvane/provider/call_data_list.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "receive_fixture.h"

namespace korvane::provider {
namespace {

using Lines = std::vector<std::string>;

class ConsistencyCheckTest : public ReceiveTest {
 protected:
  ConsistencyCheckTest() {
    Core().XeltCfg.dwNumStations = 1;
    Core().XeltCfg.dwMaxInvokeTimeOut = 5;
    Core().XeltCfg.dwAsn1QueueMaxGarbagePercentage = 80;
    Core().XeltCfg.dwAsn1QueueMaxQueryPercentage = 80;
    std::strcpy(Core().XeltCfg.szStationID[0], "4711");
    Core().XeltCfg.dwTransmissionInterval = 20;
    OpenLine(0);
    InitLineStructure(*Core().LineTable[0], 0);
  }
  // The call data test leaves a node in the core's list, so the list is emptied here and the nodes
  // do not outlive the test.
  ~ConsistencyCheckTest() override { Core().globalcall_clist_all_nodes.clear(); }

  // Picks events by exact id and keeps just the first string of each. at(0) throws if an event of
  // that id carries no string, so use it for ids that come with text.
  std::vector<std::string> EventsStartingWith(std::uint32_t id) const {
    std::vector<std::string> texts;
    for (const platform::EventRecord& record : events_.Records()) {
      if (record.event_id == id) texts.push_back(record.strings.at(0));
    }
    return texts;
  }
};

TEST_F(ConsistencyCheckTest, AnUnansweredMakeCallFailsAndItsAnnouncedSlotIsReleased) {
  LINE_STRUCTURE& line = *Core().LineTable[0];
  line.htCall[0] = reinterpret_cast<tapi::HTAPICALL>(0x99);  // announced, never got a state
  line.dwReservationRequestID[0] = 77;
  line.dwNewCallTickCount[0] = platform::TickCount();
  // Invoke 12 holds operation 10 for request 77. That request id also stands in
  // dwReservationRequestID[0], which ties the unanswered invoke to the slot to be released.
  fill_invokeIDtable(12, 10, 77, 0, 0);
  clock_.Advance(std::chrono::seconds(4));
  GarbageCollection();
  EXPECT_TRUE(Completions().empty());  // not yet old enough
  // Slot 1 waits for another request's call, reserved since: it stays.
  line.htCall[1] = reinterpret_cast<tapi::HTAPICALL>(0x9A);
  line.dwReservationRequestID[1] = 78;
  line.dwNewCallTickCount[1] = platform::TickCount();
  // 4 s + 2 s = 6 s, past the limit of 5 s for request 77, while the reservation of slot 1 is just
  // 2 s old.
  clock_.Advance(std::chrono::seconds(2));
  GarbageCollection();
  // The request is completed with a failure, so the application is not left waiting for an answer
  // that did not come.
  EXPECT_EQ(Completions(),
            (std::vector<std::pair<DWORD, LONG>>{{77, tapi::LINEERR_OPERATIONFAILED}}));
  EXPECT_EQ(line.htCall[0], nullptr);
  EXPECT_EQ(line.htCall[1], reinterpret_cast<tapi::HTAPICALL>(0x9A));
  EXPECT_FALSE(Core().InvokeIDtable[12].bInUse);
  ASSERT_EQ(EventsStartingWith(1007).size(), 1u);
  const std::vector<std::string> released = EventsStartingWith(2007);
  ASSERT_EQ(released.size(), 1u);
  // rfind with position 0 is a prefix test: it matches at the start of the text or not at all.
  EXPECT_EQ(released[0].rfind("iCall-Slot cleaned up after makeCall", 0), 0u);
}

TEST_F(ConsistencyCheckTest, AFullQueueSkipsTheRun) {
  // A level far above the 80 percent limits makes the run stop at the guard: it writes event 2017
  // and leaves the entry in use, although at 60 s it is well past the limit of 5 s.
  object_.queueLevel = 100000;
  fill_invokeIDtable(12, 10, 77, 0, 0);
  clock_.Advance(std::chrono::seconds(60));
  GarbageCollection();
  ASSERT_EQ(EventIds(), std::vector<std::uint32_t>{2017});
  EXPECT_TRUE(Core().InvokeIDtable[12].bInUse);
  EXPECT_TRUE(Completions().empty());
}

// Removal takes two runs. The first keeps both nodes, the second drops the one with data that
// nobody used in between. The node without data survives both, as its size of 0 at the end shows.
TEST_F(ConsistencyCheckTest, CallDataUnusedSinceTheLastRunGoesUnlessItHasNone) {
  GLOBALCALL_CLIST_ENTRY withData;
  withData.lpCallData = std::make_unique<std::uint8_t[]>(3);
  withData.dwCallDataSize = 3;
  withData.bValidCallData = 1;
  // The node owns its data through a unique_ptr, so it has to be moved into the list; a copy would
  // not compile.
  Core().globalcall_clist_all_nodes.push_back(std::move(withData));
  Core().globalcall_clist_all_nodes.emplace_back();  // no data
  GarbageCollection();
  EXPECT_EQ(Core().globalcall_clist_all_nodes.size(), 2u);
  GarbageCollection();
  ASSERT_EQ(Core().globalcall_clist_all_nodes.size(), 1u);
  EXPECT_EQ(Core().globalcall_clist_all_nodes.front().dwCallDataSize, 0u);
}

TEST_F(ConsistencyCheckTest, TwoSlotsPendingTransferAreReportedOnEveryRun) {
  LINE_STRUCTURE& line = *Core().LineTable[0];
  for (DWORD i : {2u, 5u}) {
    line.dwCallState[i] = tapi::LINECALLSTATE_ONHOLDPENDTRANSFER;
    line.htCall[i] = reinterpret_cast<tapi::HTAPICALL>(std::uintptr_t{i} + 1);
  }
  // ActiveCall and ConsultCall both name slot 2, so slot 5 is pending transfer without being
  // registered anywhere. That is the state the check has to repair.
  line.ActiveCall = 2;
  line.ConsultCall = 2;
  for (int run = 0; run < 2; ++run) GarbageCollection();
  const std::vector<std::string> warnings = EventsStartingWith(2007);
  // Event 2007 is shared with other findings, such as the slot released after a make call, so the
  // warnings are counted by their opening words. Two runs give two warnings: the repair made in
  // the first does not silence the second.
  ASSERT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const std::string& w) {
                            return w.rfind("multiple OnHoldPendingTransfer", 0) == 0;
                          }),
            2);
  EXPECT_EQ(line.ConsultCall, 5);  // the later slot is registered, as the check repairs it
}

TEST_F(ConsistencyCheckTest, ATimedOutPhoneQueryIsAskedAgainOnceItsWaitIsOver) {
  Core().XeltCfg.dwEstablishCSTAMode = 2;
  // The wait is this multiplier times dwMaxInvokeTimeOut: 2 x 5 s = 10 s. The clock is stepped to
  // 9 s, where nothing is sent, and then to 11 s, where the queries go out.
  Core().XeltCfg.dwInitialPhoneQueryTimeoutTickcountMulti = 2;
  LinkLayer().LinkEstablished[0] = 1;
  Core().LineTable[0]->bInService = 1;
  OpenPhone(0);
  Core().PhoneTable[0]->dwPhoneStates = 0xA00;  // hookswitch
  Core().PhoneTable[0]->dwQueryTick = platform::TickCount();
  clock_.Advance(std::chrono::seconds(9));
  GarbageCollection();
  EXPECT_TRUE(SentInvokes().empty());  // 2 x 5 s have not passed
  clock_.Advance(std::chrono::seconds(2));
  GarbageCollection();
  EXPECT_EQ(SentInvokes(), (std::vector<int>{72, 264, 269}));  // 0xA00 falls in both masks
  // The tick is back at 0 once the wait has been dealt with, and the phone is reported as
  // suspended while it is queried again.
  EXPECT_EQ(Core().PhoneTable[0]->dwQueryTick, 0u);
  EXPECT_EQ(DeviceEvents(), Lines{"PHONE_STATE(phone 0,40000)"});
  EXPECT_EQ(Core().InvokeIDtable[2].dwFlag, kPhoneRequest);
}

}  // namespace
}  // namespace korvane::provider
