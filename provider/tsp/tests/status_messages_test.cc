// The status messages of a station line: the monitor filter they shape, the queries of the
// newly asked-for states, and what stops them.
#include <gtest/gtest.h>

#include <vector>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "tsp_fixture.h"

namespace korvane::provider {
namespace {

using namespace tapi;

// The two message-waiting bits travel together in these tests. The last step of the first test
// asks for just one of them, to show that one is enough to keep the waiting filter open.
constexpr DWORD kWaiting = LINEDEVSTATE_MSGWAITON | LINEDEVSTATE_MSGWAITOFF;
constexpr DWORD kForward = LINEADDRESSSTATE_FORWARD;

// Fixture with one open station line on a fake link that collects the sent units and answers
// nothing, so the invoke table keeps an entry for each query and the tests can read them back.
class StatusMessagesTest : public TspTest {
 protected:
  StatusMessagesTest() {
    ConfigureStations(1);
    EXPECT_EQ(InitProvider(1), 0);
    Core().bPhase3Csta = true;
    link_ = &GiveLinkObject(0);
    LinkLayer().LinkEstablished[0] = 1;
    OpenLine(0);
    line().bInService = 1;
    line().CrossRefID.Assign("\x01\x02", 2);
    // A set filter bit holds its events back. Both groups start closed: asking for waiting clears
    // 0x04 of byte 3 (0xD4 to 0xD0), and asking for forwarding clears 0x1800 of entry 4.
    line().MonitorFilter[3] = 0xD4;
    line().MonitorFilter[4] = 0x1800;
  }
  static LINE_STRUCTURE& line() { return *Core().LineTable[0]; }
  static LONG Set(DWORD lineStates, DWORD addressStates) {
    return TSPI_lineSetStatusMessages(HdLineOf(Core().LineTable[0].get()), lineStates,
                                      addressStates);
  }
  // The operations of the invoke table's entries in use, by invoke id.
  static std::vector<LONG> Recorded() {
    std::vector<LONG> operations;
    // Ids are read upward from 1, so the list shows the operations in invoke id order. The zero
    // request and line values checked below mean that no TAPI request waits for these queries.
    for (DWORD id = 1; id <= 64; ++id) {
      const INVOKEID_ENTRY& entry = Core().InvokeIDtable[id];
      if (!entry.bInUse) continue;
      operations.push_back(entry.operation_value);
      EXPECT_EQ(entry.dwRequestID, 0u);
      EXPECT_EQ(entry.dwLinePhone, 0u);
    }
    return operations;
  }

  FakeLinkObject* link_;
};

TEST_F(StatusMessagesTest, AskingForWaitingAndForwardingOpensTheFilterAndQueriesOnce) {
  EXPECT_EQ(Set(kWaiting | LINEDEVSTATE_RINGING, kForward), 0);
  EXPECT_EQ(line().MonitorFilter[3], 0xD0u);
  EXPECT_EQ(line().MonitorFilter[4], 0u);
  EXPECT_EQ(Recorded(), (std::vector<LONG>{72, 308, 309, 267}));
  EXPECT_EQ(link_->SentUnits().size(), 4u);
  EXPECT_EQ(line().dwLineStates, kWaiting | LINEDEVSTATE_RINGING);
  EXPECT_EQ(line().dwAddressStates, kForward);
  // The same masks again send nothing.
  EXPECT_EQ(Set(kWaiting | LINEDEVSTATE_RINGING, kForward), 0);
  EXPECT_EQ(link_->SentUnits().size(), 4u);
  // Dropping forwarding closes its filter bits and queries nothing.
  EXPECT_EQ(Set(LINEDEVSTATE_MSGWAITON, 0), 0);
  // MSGWAITON alone keeps byte 3 at 0xD0, while forwarding's 0x1800 comes back. The filter change
  // is the one new entry, a second 72.
  EXPECT_EQ(line().MonitorFilter[3], 0xD0u);
  EXPECT_EQ(line().MonitorFilter[4], 0x1800u);
  EXPECT_EQ(Recorded(), (std::vector<LONG>{72, 308, 309, 267, 72}));
}

TEST_F(StatusMessagesTest, NothingIsSentOutOfServiceOnPhase2OrWithTheLinkDownInModeTwo) {
  struct Case {
    DWORD inService;
    bool phase3;
    DWORD mode, linkUp;
  };
  // Each row breaks one condition: out of service, not phase 3, then mode 2 with the link down.
  const Case cases[] = {{0, true, 1, 1}, {1, false, 1, 1}, {1, true, 2, 0}};
  for (const Case& c : cases) {
    line().bInService = c.inService;
    Core().bPhase3Csta = c.phase3;
    Core().XeltCfg.dwEstablishCSTAMode = c.mode;
    LinkLayer().LinkEstablished[0] = c.linkUp;
    // With the masks of the previous row left in place, Set would see no change and send nothing
    // for the wrong reason.
    line().dwLineStates = line().dwAddressStates = 0;
    EXPECT_EQ(Set(kWaiting, kForward), 0);
    EXPECT_TRUE(link_->SentUnits().empty());
    // The masks are stored all the same.
    EXPECT_EQ(line().dwAddressStates, kForward);
  }
}

TEST_F(StatusMessagesTest, AFullQueueOrAnUnknownLineRefusesAndStoresNothing) {
  Core().XeltCfg.dwAsn1QueueMaxInvokePercentage = 50;
  Core().XeltCfg.dwTransmissionInterval = 100;
  Core().XeltCfg.dwMaxInvokeTimeOut = 5;
  // The queue level together with the three settings above makes the provider count the queue as
  // full.
  link_->queueLevel = 100;
  EXPECT_EQ(Set(kWaiting, kForward), LINEERR_REQUESTOVERRUN);
  EXPECT_EQ(line().dwLineStates, 0u);
  EXPECT_TRUE(link_->SentUnits().empty());
  EXPECT_EQ(TSPI_lineSetStatusMessages(nullptr, 1, 1), LINEERR_INVALLINEHANDLE);
  OpenExtendedDevices(0);
  // The queue still counts as full here, yet an extended line's masks are accepted and stored.
  EXPECT_EQ(
      TSPI_lineSetStatusMessages(reinterpret_cast<HDRVLINE>(Core().ExtLineTable[0].get()), 7, 9),
      0);
  EXPECT_EQ(Core().ExtLineTable[0]->dwLineStates, 7u);
  EXPECT_EQ(Core().ExtLineTable[0]->dwAddressStates, 9u);
}

}  // namespace
}  // namespace korvane::provider
