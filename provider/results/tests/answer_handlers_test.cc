// Errors and rejects: the request fails with the OPERATIONFAILED code and what it had
// prepared is undone.
#include <gtest/gtest.h>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "results_fixture.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
using Completion = std::pair<tapi::DWORD, tapi::LONG>;
using Done = std::vector<Completion>;

// The code expected for line requests; phone requests have their own.
constexpr tapi::LONG kLineFailed = tapi::LINEERR_OPERATIONFAILED;

class FailureTest : public ResultsTest {
 protected:
  // Station 0 is set up anew for each test, so the tests can fill entries for it at once.
  FailureTest() { AddStation(0, "4711", true); }
};

// Entry 0 is in use on purpose: a missing invoke id taken as 0 would clear it and fail request 3.
TEST_F(FailureTest, ARejectWithoutInvokeIdChangesNoEntry) {
  fill_invokeIDtable(0, 10, 3, 0, 0x2000);
  Receive(RejectUnit(-1));
  EXPECT_EQ(EventLines(), (Lines{"1003 3"}));
  EXPECT_EQ(Core().InvokeIDtable[0].bInUse, 1u);
  EXPECT_TRUE(Completions().empty());
}

// The counterpart with a valid id: event 1003 is written here too, but request 3 also completes as
// failed.
TEST_F(FailureTest, ARejectFailsTheRequestItNames) {
  fill_invokeIDtable(9, 2, 3, 0, 0);
  Receive(RejectUnit(9));
  EXPECT_EQ(Completions(), (Done{{3, kLineFailed}}));
  EXPECT_EQ(EventIds(), (std::vector<std::uint32_t>{1003}));
}

// The trace must show -1, although the unit is built with a 0 in that place.
TEST_F(FailureTest, AnUnspecifiedErrorHasNoIssueAndFailsTheRequest) {
  fill_invokeIDtable(9, 2, 3, 0, 0);
  Receive(ErrorUnit(9, UniversalFailure::unspecifiedCid, 0));
  EXPECT_EQ(Completions(), (Done{{3, kLineFailed}}));
  EXPECT_NE(TraceText().find("issue = -1"), std::string::npos);
}

// The entry's kPhoneRequest flag selects the phone's error code.
TEST_F(FailureTest, APhoneRequestFailsWithThePhoneCode) {
  fill_invokeIDtable(9, 276, 3, 0, 0, kPhoneRequest);
  Receive(ErrorUnit(9, UniversalFailure::operationCid, 1));
  EXPECT_EQ(Completions(), (Done{{3, tapi::PHONEERR_OPERATIONFAILED}}));
}

// Slots 2 and 7 are request 3's, slot 5 another pending request's: only the failed
// request's reservations are cleaned.
TEST_F(FailureTest, AFailedMakeCallCleansTheSlotsItReservedOnly) {
  // Each handle is 0x90 plus its slot, so slot 5 holds 0x95 and a mixed-up slot would show.
  for (DWORD i : {2u, 5u, 7u}) {
    Line().htCall[i] = reinterpret_cast<tapi::HTAPICALL>(std::uintptr_t{0x90} + i);
    Line().dwReservationRequestID[i] = i == 5 ? 4 : 3;
  }
  fill_invokeIDtable(9, 10, 3, 0, 0x2000);
  Receive(ErrorUnit(9, UniversalFailure::operationCid, 1));
  EXPECT_EQ(Line().htCall[2], nullptr);
  EXPECT_EQ(Line().htCall[7], nullptr);
  EXPECT_EQ(Line().htCall[5], reinterpret_cast<tapi::HTAPICALL>(0x95));
  // One event for each of the two cleaned slots, none for slot 5.
  EXPECT_EQ(EventIds(), (std::vector<std::uint32_t>{2007, 2007}));
  EXPECT_EQ(Completions(), (Done{{3, kLineFailed}}));
}

// closes is expected of the line and the phone alike.
struct MonitorCase {
  const char* name;
  DWORD mode;
  bool closes;
};

class MonitorFailureTest : public FailureTest, public ::testing::WithParamInterface<MonitorCase> {};

TEST_P(MonitorFailureTest, FailsTheStationsRequests) {
  const MonitorCase& c = GetParam();
  Core().XeltCfg.dwEstablishCSTAMode = c.mode;
  Line().bInService = 1;
  // The failing request has request id 0 and adds no completion of its own. The two other entries
  // were not answered, yet they must fail with it.
  fill_invokeIDtable(9, 71, 0, 0, 0);
  fill_invokeIDtable(10, 2, 4, 0, 0);
  fill_invokeIDtable(11, 276, 5, 0, 0, kPhoneRequest);
  Receive(ErrorUnit(9, UniversalFailure::operationCid, 1));
  // The order is part of the check: the phone request completes before the line request, though it
  // was entered later.
  EXPECT_EQ(Completions(), (Done{{5, tapi::PHONEERR_OPERATIONFAILED}, {4, kLineFailed}}));
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
  EXPECT_EQ(Line().bInService, 0u);
  EXPECT_EQ(EventIds(), (std::vector<std::uint32_t>{2019}));
  const Lines events = TakeEvents();
  const bool closed = std::find(events.begin(), events.end(), "LINE_CLOSE(0)") != events.end();
  const bool phoneClosed =
      std::find(events.begin(), events.end(), "PHONE_CLOSE(0)") != events.end();
  EXPECT_EQ(closed, c.closes);
  EXPECT_EQ(phoneClosed, c.closes);
}

// The line goes out of service in both modes; they differ only in the close events.
const MonitorCase kMonitorCases[] = {
    {"Mode2KeepsTheLineOpen", 2, false},
    {"OtherModesCloseLineAndPhone", 1, true},
};

INSTANTIATE_TEST_SUITE_P(Failures, MonitorFailureTest, ::testing::ValuesIn(kMonitorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Feature 0x100 marks the entry as the initial status query, and 2019 is the event of
// ReportOutOfService.
TEST_F(FailureTest, ASnapshotFailingForAnOutOfServiceResourceTakesTheLineOutOfService) {
  Line().bInService = 1;
  fill_invokeIDtable(9, 74, 0, 0, 0x100);
  Receive(ErrorUnit(9, UniversalFailure::systemResourceAvailabilityCid, 4));
  EXPECT_EQ(Line().bInService, 0u);
  EXPECT_EQ(EventIds(), (std::vector<std::uint32_t>{2019}));
}

// bSFRFormat is set to make the line one of a group. The error must then leave the service state
// alone and raise no event.
TEST_F(FailureTest, ASnapshotFailingForTheDeviceIdOfAMulapGroupChangesNothing) {
  Line().bInService = 1;
  Line().bSFRFormat = 1;
  fill_invokeIDtable(9, 74, 0, 0, 0x100);
  Receive(ErrorUnit(9, UniversalFailure::operationCid, 12));
  EXPECT_EQ(Line().bInService, 1u);
  EXPECT_TRUE(EventIds().empty());
  EXPECT_TRUE(TakeEvents().empty());
}

// Three entries share request 90. The error on the second completes it, and the later result of
// the third must not complete it again, yet still has to leave no entry in use.
TEST_F(FailureTest, ADialDigitsRequestWhoseSecondKeyFailsCompletesOnceFailed) {
  for (DWORD id : {11u, 12u, 13u}) fill_invokeIDtable(id, 260, 90, 0, 0x20000);
  Receive(ResultUnit(11, 260));
  Receive(ErrorUnit(12, UniversalFailure::operationCid, 1));
  Receive(ResultUnit(13, 260));
  EXPECT_EQ(Completions(), (Done{{90, kLineFailed}}));
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
}

}  // namespace
}  // namespace korvane::provider
