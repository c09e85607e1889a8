// Line open and close: the establish modes without a link, the queue gate, the monitor of
// an open line, the requests a close fails.
#include "korvane/provider_tsp/line_open.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "tsp_fixture.h"

namespace korvane::provider {
namespace {

using tapi::DWORD;
using tapi::LONG;

class LineOpenTest : public TspTest {
 protected:
  LineOpenTest() {
    ConfigureStations(3);
    EXPECT_EQ(InitProvider(3), 0);
    // The threads count as started: their start has tests of its own.
    LinkLayer().bTimerThreadRunning = true;
    LinkLayer().bDispatchThreadRunning = true;
    Core().XeltCfg.dwEstablishCSTATimeOut = 5;
    Core().XeltCfg.dwTransmissionInterval = 100;
    Core().XeltCfg.dwMaxInvokeTimeOut = 5;
    Core().XeltCfg.dwAsn1QueueMaxInvokePercentage = 50;
    link_ = &GiveLinkObject(0);
  }

  // The open on its own thread while the fake clock moves on, as the waits follow it.
  LONG OpenWhileTimePasses(DWORD device, tapi::HDRVLINE* hdLine) {
    auto open = std::async(std::launch::async, [&] { return OpenLineDevice(device, hdLine); });
    while (open.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
      clock_.Advance(std::chrono::seconds(1));
    }
    return open.get();
  }

  FakeLinkObject* link_;
};

TEST_F(LineOpenTest, AFreeNeutralLineCannotBeOpened) {
  Core().XeltCfg.dwEstablishCSTAMode = 2;
  tapi::HDRVLINE hdLine = nullptr;
  EXPECT_EQ(OpenLineDevice(3, &hdLine), tapi::LINEERR_OPERATIONFAILED);  // not yet numbered
  ASSERT_EQ(TSPI_providerCreateLineDevice(3, 3), 0);
  EXPECT_EQ(OpenLineDevice(3, &hdLine), tapi::LINEERR_OPERATIONUNAVAIL);
  EXPECT_FALSE(Core().LineTable[3]);
}

TEST_F(LineOpenTest, ModeTwoWithoutLinkOpensAtOnceUnmonitored) {
  Core().XeltCfg.dwEstablishCSTAMode = 2;
  tapi::HDRVLINE hdLine = nullptr;
  ASSERT_EQ(OpenLineDevice(1, &hdLine), 0);
  EXPECT_EQ(hdLine, HdLineOf(Core().LineTable[1].get()));
  EXPECT_TRUE(Lifecycle().bLinksStarted);
  EXPECT_TRUE(link_->SentUnits().empty());
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
}

TEST_F(LineOpenTest, ModeOneWithoutLinkIsRefusedAfterItsWait) {
  Core().XeltCfg.dwEstablishCSTAMode = 1;
  tapi::HDRVLINE hdLine = nullptr;
  EXPECT_EQ(OpenWhileTimePasses(1, &hdLine), tapi::LINEERR_RESOURCEUNAVAIL);
  EXPECT_FALSE(Core().LineTable[1]);
  EXPECT_GE(clock_.SteadyMilliseconds(), 5000u + 5000u);  // the all-links wait ran out
  EXPECT_NE(EventIds().end(), std::find(EventIds().begin(), EventIds().end(), 2006u));
}

// The refused open writes the record of the failed link with where it goes and why, once
// for the failing series: a second open while the link stays down adds no second one.
TEST_F(LineOpenTest, ARefusedOpenNamesTheFailedLinkOncePerSeries) {
  Core().XeltCfg.dwEstablishCSTAMode = 1;
  Core().XeltCfg.dwIPaddress00 = 0x0A000001;
  Core().XeltCfg.dwIPport00 = 7001;
  tapi::HDRVLINE hdLine = nullptr;
  EXPECT_EQ(OpenWhileTimePasses(1, &hdLine), tapi::LINEERR_RESOURCEUNAVAIL);
  EXPECT_EQ(OpenWhileTimePasses(1, &hdLine), tapi::LINEERR_RESOURCEUNAVAIL);
  std::vector<std::string> failed;
  for (const std::string& line : EventLines()) {
    if (line.rfind("2004 ", 0) == 0) failed.push_back(line);
  }
  EXPECT_EQ(failed, std::vector<std::string>{
                        "2004 : node 10.0.0.1 port 7001, no answer within the time-out of 5 s"});
}

TEST_F(LineOpenTest, WaitModeFailsWhenItsOwnLinkStaysDown) {
  Core().XeltCfg.dwEstablishCSTAMode = 3;
  tapi::HDRVLINE hdLine = nullptr;
  EXPECT_EQ(OpenWhileTimePasses(0, &hdLine), tapi::LINEERR_OPERATIONFAILED);
  EXPECT_FALSE(Core().LineTable[0]);
}

TEST_F(LineOpenTest, AnOpenLineWithItsLinkUpIsMonitored) {
  Core().XeltCfg.dwEstablishCSTAMode = 3;
  LinkLayer().LinkEstablished[0] = 1;
  LinkLayer().LinkEstablishedEvent[0].Set();
  tapi::HDRVLINE hdLine = nullptr;
  ASSERT_EQ(OpenLineDevice(2, &hdLine), 0);
  ASSERT_EQ(link_->SentUnits().size(), 1u);
  ASSERT_EQ(Core().InvokeIDtable.InUseCount(), 1u);
  const INVOKEID_ENTRY& entry = Core().InvokeIDtable[1];
  EXPECT_EQ(entry.operation_value, 71);
  EXPECT_EQ(entry.dwLinePhone, 2u);
  EXPECT_EQ(entry.dwRequestID, 0u);
}

TEST_F(LineOpenTest, AFullQueueRefusesOpenAndCloseAndTheLineStaysOpen) {
  Core().XeltCfg.dwEstablishCSTAMode = 3;
  LinkLayer().LinkEstablished[0] = 1;
  LinkLayer().LinkEstablishedEvent[0].Set();
  tapi::HDRVLINE hdLine = nullptr;
  ASSERT_EQ(OpenLineDevice(1, &hdLine), 0);
  link_->queueLevel = 100;  // 100 x 100 ms of a 5 s invoke time-out: 200 %
  tapi::HDRVLINE refused = nullptr;
  EXPECT_EQ(OpenLineDevice(0, &refused), tapi::LINEERR_REQUESTOVERRUN);
  EXPECT_FALSE(Core().LineTable[0]);

  fill_invokeIDtable(500, 10, 77, 1, 0, kLineRequest);  // a make call of the line
  Completions().clear();
  EXPECT_EQ(TSPI_lineClose(hdLine), tapi::LINEERR_REQUESTOVERRUN);
  // Its requests failed first, though the close itself was refused.
  EXPECT_EQ(Completions(),
            (std::vector<std::pair<DWORD, LONG>>{{77, tapi::LINEERR_OPERATIONFAILED}}));
  EXPECT_TRUE(Core().LineTable[1]);
  link_->queueLevel = 0;
  EXPECT_EQ(TSPI_lineClose(hdLine), 0);
  EXPECT_FALSE(Core().LineTable[1]);
  EXPECT_EQ(TSPI_lineClose(hdLine), tapi::LINEERR_OPERATIONFAILED);
}

}  // namespace
}  // namespace korvane::provider
