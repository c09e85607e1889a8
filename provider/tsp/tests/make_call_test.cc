// Make call and dial: the order of the checks, the destination and call parameters, the
// reserved slot, the waits for the monitor (on the fake clock, with the lock released) and
// the phase-II refusal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "call_control_fixture.h"
#include "korvane/platform/clock.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
using tapi::DWORD;
using tapi::LONG;

// An accepted request returns this ID, which is positive, while the LINEERR codes are negative, so
// the sign of a result tells acceptance from refusal.
constexpr DWORD kRequest = 41;
// Opaque to these tests: the value is compared with the slot's htCall and never dereferenced.
const auto kHtCall = reinterpret_cast<tapi::HTAPICALL>(0xCA11);

// The test's clock that lets "the PBX" act while a wait sleeps on it: each sleep advances
// the fake clock and then runs the step due on a thread of its own, as the dispatch thread
// would, which gets the provider lock only when the waiting thread released it.
class ScriptedClock final : public platform::Clock {
 public:
  // The base clock is kept by reference and must outlive this one. Time read through either is the
  // same, so tests can measure a wait on the fixture's clock_.
  explicit ScriptedClock(platform::FakeClock& base) : base_(base) {}
  std::uint64_t SteadyMilliseconds() override { return base_.SteadyMilliseconds(); }
  TimePoint UtcNow() override { return base_.UtcNow(); }
  std::chrono::seconds LocalOffset(TimePoint at) override { return base_.LocalOffset(at); }
  // At most one step runs per sleep, and the sleep returns only after that step has finished. The
  // waiting code therefore finds the step's changes when it next looks.
  void Sleep(std::chrono::milliseconds duration) override {
    base_.Sleep(duration);
    if (!step_ || base_.SteadyMilliseconds() < due_) return;
    // The step is taken out and the member emptied before it runs, so a step may call At() itself
    // to arm the next one. A moved-from std::function has an unspecified state, hence the explicit
    // null.
    auto step = std::move(step_);
    step_ = nullptr;
    // A thread of its own is needed for an honest answer from try_lock: on the waiting thread a
    // recursive lock would be granted again, and a plain mutex leaves the result undefined.
    std::thread dispatch([&] {
      // With a blocking lock() a waiter that kept the lock would hang forever in the join below. A
      // failed try is recorded instead, and the step is dropped, not retried.
      if (!Core().CRITICALSECTIONFORALLTSPIAPI.try_lock()) {
        lockHeld_ = true;
        return;
      }
      step();
      Core().CRITICALSECTIONFORALLTSPIAPI.unlock();
    });
    dispatch.join();
  }
  // Runs step once the clock reached `at` milliseconds.
  void At(std::uint64_t at, std::function<void()> step) {
    // An absolute time on the fake clock, not a delay. Only one step is held, so a second call
    // before the first step ran replaces it.
    due_ = at;
    step_ = std::move(step);
  }
  // A step found the provider lock held by the waiting thread (and did not run).
  bool LockHeld() const { return lockHeld_; }

 private:
  platform::FakeClock& base_;
  std::uint64_t due_ = 0;
  std::function<void()> step_;
  // Written on the dispatch thread and read after its join, which orders the two accesses without
  // an atomic.
  bool lockHeld_ = false;
};

class MakeCallTest : public CallControlTest {
 protected:
  // The argument i picks the line by its table index. All calls share hdCall_, so a test that
  // needs the handle has to read it before the next call.
  LONG MakeCall(tapi::LPCWSTR destination, tapi::LINECALLPARAMS* params = nullptr, DWORD i = 0) {
    return TSPI_lineMakeCall(kRequest, LineHandle(i), kHtCall, &hdCall_, destination, 0, params);
  }
  // The called number of the last makeCall sent.
  std::string LastCalled() const {
    // The text "no makeCall" keeps a missing or different unit apart from a makeCall with an empty
    // called number, which is what a null destination sends.
    const auto unit = LastUnit();
    const auto* makeCall = unit ? ArgumentOfUnit<MakeCallArgument>(*unit) : nullptr;
    return makeCall != nullptr ? DeviceText(makeCall->calledDirectoryNumber) : "no makeCall";
  }
  // Parameters that pass every check. Everything else stays zero, including the flags and the dial
  // parameters, so a test changes just the field it is about.
  static tapi::LINECALLPARAMS VoiceParams() {
    tapi::LINECALLPARAMS params{};
    params.dwTotalSize = sizeof params;
    params.dwBearerMode = tapi::LINEBEARERMODE_VOICE;
    params.dwMediaMode = tapi::LINEMEDIAMODE_INTERACTIVEVOICE;
    return params;
  }

  tapi::HDRVCALL hdCall_ = nullptr;
};

// The held call does not block the new one but occupies slot 0, so the reservation has to land in
// slot 1. The comma of "0,123" is not sent.
TEST_F(MakeCallTest, SendsFromTheStationAndReservesTheLowestFreeSlot) {
  PutCall(0, 0, tapi::LINECALLSTATE_ONHOLD);
  ASSERT_EQ(MakeCall(u"0,123"), static_cast<LONG>(kRequest));
  const auto unit = LastUnit();
  ASSERT_TRUE(unit);
  const auto* makeCall = ArgumentOfUnit<MakeCallArgument>(*unit);
  ASSERT_NE(makeCall, nullptr);
  EXPECT_EQ(DeviceText(makeCall->callingDevice), "100");
  EXPECT_EQ(DeviceText(makeCall->calledDirectoryNumber), "0123");
  const INVOKEID_ENTRY& entry = Core().InvokeIDtable[1];
  EXPECT_EQ(entry.operation_value, 10);
  EXPECT_EQ(entry.dwRequestID, kRequest);
  EXPECT_EQ(entry.dwLinePhone, 0u);
  EXPECT_EQ(entry.RequestedFeature, 0x2000u);
  // Slot 1 waits for the PBX's first event of the call with TAPI's handle in it.
  EXPECT_EQ(hdCall_, HdCallOf(Line(0), 1));
  EXPECT_EQ(Line(0).htCall[1], kHtCall);
  EXPECT_EQ(Line(0).dwOrigin[1], tapi::LINECALLORIGIN_OUTBOUND);
  // The state still reads free although the slot is reserved. What marks the reservation is TAPI's
  // handle in htCall, so code looking for a free slot must not go by the state alone.
  EXPECT_EQ(Line(0).dwCallState[1], kFreeCallSlot);
  // The returned request ID only says that the request was accepted; no completion has been
  // reported by then.
  EXPECT_TRUE(Completions().empty());
}

TEST_F(MakeCallTest, AnotherCallBlocksUnlessItIsHeldOrStillBeingSetUp) {
  const struct {
    DWORD state;
    LONG result;
  } cases[] = {
      {tapi::LINECALLSTATE_ONHOLD, static_cast<LONG>(kRequest)},
      {tapi::LINECALLSTATE_IDLE, static_cast<LONG>(kRequest)},
      {tapi::LINECALLSTATE_RINGBACK, static_cast<LONG>(kRequest)},
      {tapi::LINECALLSTATE_UNKNOWN, static_cast<LONG>(kRequest)},
      {tapi::LINECALLSTATE_DIALTONE, tapi::LINEERR_RESOURCEUNAVAIL},
      {tapi::LINECALLSTATE_CONNECTED, tapi::LINEERR_RESOURCEUNAVAIL},
      {tapi::LINECALLSTATE_DISCONNECTED, tapi::LINEERR_RESOURCEUNAVAIL},
      {tapi::LINECALLSTATE_ONHOLDPENDTRANSFER, tapi::LINEERR_RESOURCEUNAVAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    PutCall(1, 5, c.state);
    const std::size_t sent = Sent().size();
    EXPECT_EQ(MakeCall(u"123", nullptr, 1), c.result);
    // An accepted row returns 41 and adds exactly one unit; a refused row has a negative result
    // and must send nothing.
    EXPECT_EQ(Sent().size(), sent + (c.result > 0 ? 1 : 0));
  }
  EXPECT_NE(TraceText().find("ERROR,TSPI_lineMakeCall,4"), std::string::npos);
}

// A comma is dropped, a closing semicolon marks partial dialling, and a null destination is
// accepted while an empty string is not. With two bad characters the first one decides: "1$2?"
// fails for the $, "1?2$" for the question mark.
TEST_F(MakeCallTest, DestinationsAreCheckedThenSentAsTheirDialDigits) {
  const struct {
    const char16_t* destination;
    LONG result;
    const char* called;  // sent, or null
    DWORD partial;
  } cases[] = {
      {u"0,123", static_cast<LONG>(kRequest), "0123", 0},
      {u"123;", static_cast<LONG>(kRequest), "123", 1},
      {nullptr, static_cast<LONG>(kRequest), "", 0},
      {u"", tapi::LINEERR_INVALADDRESS, nullptr, 0},
      {u"1$2?", tapi::LINEERR_DIALBILLING, nullptr, 0},
      {u"1?2$", tapi::LINEERR_DIALPROMPT, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.called == nullptr ? "refused" : c.called);
    // 7 is neither expected value, so the check below proves that the request wrote the flag, also
    // where it has to become 0.
    Line(0).bPartialDial = 7;
    const std::size_t sent = Sent().size();
    EXPECT_EQ(MakeCall(c.destination), c.result);
    if (c.called == nullptr) {
      EXPECT_EQ(Sent().size(), sent);
      continue;
    }
    EXPECT_EQ(LastCalled(), c.called);
    EXPECT_EQ(Line(0).bPartialDial, c.partial);
  }
  // 79 digits is the longest destination accepted, 80 characters with its terminator. One digit
  // more is refused as a bad pointer, not as a bad address.
  const std::u16string digits79(79, u'4');
  EXPECT_EQ(MakeCall(digits79.c_str()), static_cast<LONG>(kRequest));
  EXPECT_EQ(LastCalled(), std::string(79, '4'));
  const std::u16string digits80(80, u'4');
  EXPECT_EQ(MakeCall(digits80.c_str()), tapi::LINEERR_INVALPOINTER);
}

TEST_F(MakeCallTest, AFullLineIsReportedBeforeTheDestinationIsLookedAt) {
  // Idle calls do not block a new one, so with every slot filled by them the refusal can only come
  // from the lack of a free slot.
  for (DWORD iCall = 0; iCall < MAX_CALLS; ++iCall) PutCall(2, iCall, tapi::LINECALLSTATE_IDLE);
  // On a line with a free slot the question mark would give LINEERR_DIALPROMPT. Getting the
  // resource error instead shows which check runs first.
  EXPECT_EQ(MakeCall(u"?", nullptr, 2), tapi::LINEERR_RESOURCEUNAVAIL);
  const platform::EventRecord record = events_.Records().back();
  EXPECT_EQ(record.event_id, 1041u);
  EXPECT_EQ(record.strings[0], "in TSPI_lineMakeCall for DeviceID = \"102\"");
  EXPECT_EQ(record.data.size(), 608u);
  EXPECT_TRUE(Sent().empty());
}

// Each row spoils one field of otherwise valid parameters. The accepted flags 0xE are 2 + 4 + 8,
// idle, block ID and off hook; the secure flag is the one refused.
TEST_F(MakeCallTest, CallParametersAreCheckedAndTheirDialParamsClamped) {
  const struct {
    const char* name;
    void (*change)(tapi::LINECALLPARAMS&);
    LONG result;
  } cases[] = {
      {"data bearer", [](tapi::LINECALLPARAMS& p) { p.dwBearerMode = tapi::LINEBEARERMODE_DATA; },
       tapi::LINEERR_INVALBEARERMODE},
      {"fax", [](tapi::LINECALLPARAMS& p) { p.dwMediaMode = tapi::LINEMEDIAMODE_G3FAX; },
       tapi::LINEERR_INVALMEDIAMODE},
      {"secure",
       [](tapi::LINECALLPARAMS& p) { p.dwCallParamFlags = tapi::LINECALLPARAMFLAGS_SECURE; },
       tapi::LINEERR_INVALCALLPARAMS},
      {"idle, block id, off hook", [](tapi::LINECALLPARAMS& p) { p.dwCallParamFlags = 0xE; },
       static_cast<LONG>(kRequest)},
      // Refused before any field is read, though the fields would pass.
      {"smaller than its fixed part", [](tapi::LINECALLPARAMS& p) { p.dwTotalSize = sizeof p - 1; },
       tapi::LINEERR_INVALCALLPARAMS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each row, so that a change made by one row cannot cause the result of the
    // next.
    tapi::LINECALLPARAMS params = VoiceParams();
    c.change(params);
    EXPECT_EQ(MakeCall(u"123", &params), c.result);
  }
  // The line starts with 1 to 4 and the parameters carry zeros, so none of the values expected
  // below can be left over from either side.
  Line(0).DialParams = {1, 2, 3, 4};
  tapi::LINECALLPARAMS params = VoiceParams();
  ASSERT_EQ(MakeCall(u"123", &params), static_cast<LONG>(kRequest));
  const tapi::LINEDIALPARAMS& stored = Line(0).DialParams;
  EXPECT_EQ(stored.dwDialPause, 2000u);
  EXPECT_EQ(stored.dwDialSpeed, 95u);
  EXPECT_EQ(stored.dwDigitDuration, 95u);
  EXPECT_EQ(stored.dwWaitForDialtone, 60000u);
}

// Both conditions start unmet, so the request passes through two waits. The first step ends the
// one for the cross reference at 1000 ms and arms the second step, which ends the one for the
// initial query at 2000 ms.
TEST_F(MakeCallTest, WaitsWithTheLockReleasedUntilTheMonitorHasStarted) {
  ScriptedClock clock(clock_);
  // Declared after the clock it installs, so it is destroyed first and the scripted clock is never
  // in use after its end.
  platform::ScopedClockForTest useClock(clock);
  const std::uint64_t start = clock_.SteadyMilliseconds();
  Line(0).CrossRefID.Clear();
  Line(0).bInitialQueryDone = 0;
  // The monitor-start result arrives after 1 s, the initial query's after 2 s.
  clock.At(start + 1000, [&] {
    const unsigned char crossRef[] = {0xC0, 0x00};
    Line(0).CrossRefID.Assign(crossRef, sizeof crossRef);
    clock.At(start + 2000, [] { Core().LineTable[0]->bInitialQueryDone = 1; });
  });
  EXPECT_EQ(MakeCall(u"123"), static_cast<LONG>(kRequest));
  // Both steps got the lock, so the request had released it in each of its two waits.
  EXPECT_FALSE(clock.LockHeld());
  EXPECT_GE(clock_.SteadyMilliseconds() - start, 2000u);
  // The upper bound shows that the wait looks again after short pauses: it ends within 100 ms of
  // the step that satisfied it.
  EXPECT_LT(clock_.SteadyMilliseconds() - start, 2100u);
  EXPECT_EQ(LastCalled(), "123");
}

TEST_F(MakeCallTest, AMonitorThatNeverStartsRefusesAfterTwoHundredPauses) {
  const std::uint64_t start = clock_.SteadyMilliseconds();
  // Only the cross reference is missing. No step is armed to supply it, so the wait runs to its
  // limit of 200 * 50 = 10000 ms.
  Line(0).CrossRefID.Clear();
  EXPECT_EQ(MakeCall(u"123"), tapi::LINEERR_RESOURCEUNAVAIL);
  // 200 pauses for the monitor; the query was done, so no second wait.
  EXPECT_EQ(clock_.SteadyMilliseconds() - start, 200u * 50u);
  // The result is the same as for a line reopened during the wait; the trace number tells them
  // apart, 42 here and 43 there.
  EXPECT_NE(TraceText().find("ERROR,TSPI_lineMakeCall,42"), std::string::npos);
  EXPECT_TRUE(Sent().empty());
  // An initial query that never answers only delays the call.
  Line(1).bInitialQueryDone = 0;
  EXPECT_EQ(MakeCall(u"123", nullptr, 1), static_cast<LONG>(kRequest));
}

// After the reopening the new line has a cross reference and a finished query, so the waited-for
// conditions hold. The refusal must come from noticing that this is no longer the line the request
// began on.
TEST_F(MakeCallTest, ALineClosedAndOpenedAgainDuringTheWaitGetsNoCall) {
  ScriptedClock clock(clock_);
  platform::ScopedClockForTest useClock(clock);
  Line(0).CrossRefID.Clear();
  clock.At(clock_.SteadyMilliseconds() + 500, [] {
    // A failing ASSERT in here leaves only the step; the test body goes on after it.
    ASSERT_EQ(TSPI_lineClose(HdLineOf(Core().LineTable[0].get())), 0);
    tapi::HDRVLINE hdLine = nullptr;
    ASSERT_EQ(OpenLineDevice(0, &hdLine), 0);
    const unsigned char crossRef[] = {0xC0, 0x01};
    // The line is fetched from the table again, since the object from before the close must not be
    // used any more.
    Core().LineTable[0]->CrossRefID.Assign(crossRef, sizeof crossRef);
    Core().LineTable[0]->bInitialQueryDone = 1;
  });
  EXPECT_EQ(MakeCall(u"123"), tapi::LINEERR_RESOURCEUNAVAIL);
  EXPECT_FALSE(clock.LockHeld());
  EXPECT_NE(TraceText().find("ERROR,TSPI_lineMakeCall,43"), std::string::npos);
  // The new opening must not inherit a reservation from the request made on the old one.
  EXPECT_EQ(Line(0).htCall[0], nullptr);
}

TEST_F(MakeCallTest, APhaseTwoNodeRefusesAtOnce) {
  UseNodeType(1);
  const std::uint64_t start = clock_.SteadyMilliseconds();
  // Without a cross reference any wait would move the clock. The unchanged time below shows that
  // the node type is checked before the waiting starts.
  Line(0).CrossRefID.Clear();
  EXPECT_EQ(MakeCall(u"123"), tapi::LINEERR_OPERATIONUNAVAIL);
  EXPECT_EQ(clock_.SteadyMilliseconds(), start);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Line(0).htCall[0], nullptr);
}

// A null handle is invalid as such, whereas the extended device's handle is recognised and refused
// because the operation is not available on it.
TEST_F(MakeCallTest, LineHandlesOtherThanAStationLineAreRefused) {
  EXPECT_EQ(TSPI_lineMakeCall(kRequest, nullptr, kHtCall, &hdCall_, u"1", 0, nullptr),
            tapi::LINEERR_INVALLINEHANDLE);
  OpenExtendedDevices(0);
  EXPECT_EQ(
      TSPI_lineMakeCall(kRequest, reinterpret_cast<tapi::HDRVLINE>(Core().ExtLineTable[0].get()),
                        kHtCall, &hdCall_, u"1", 0, nullptr),
      tapi::LINEERR_OPERATIONUNAVAIL);
}

// Adds nothing to its base; googletest takes the suite name from the fixture class, so the dial
// tests need one of their own.
class DialTest : public MakeCallTest {};

TEST_F(DialTest, DialsOnTheActiveCallFromTheStationAfterAPauseThatKeepsTheLock) {
  ScriptedClock clock(clock_);
  platform::ScopedClockForTest useClock(clock);
  const tapi::HDRVCALL hdCall = PutCall(3, 2, tapi::LINECALLSTATE_DIALTONE);
  // The dialled call has to be the line's active one, so the index must match the slot used in
  // PutCall.
  Line(3).ActiveCall = 2;
  const std::uint64_t start = clock_.SteadyMilliseconds();
  // An empty step, used as a probe: at 100 ms, inside the pause of at least 250 ms, it tries the
  // lock and must find it held.
  clock.At(start + 100, [] {});
  EXPECT_EQ(TSPI_lineDial(kRequest, hdCall, u"12;", 0), static_cast<LONG>(kRequest));
  EXPECT_TRUE(clock.LockHeld());
  EXPECT_GE(clock_.SteadyMilliseconds() - start, 250u);
  const auto unit = LastUnit();
  ASSERT_TRUE(unit);
  const auto* makeCall = ArgumentOfUnit<MakeCallArgument>(*unit);
  ASSERT_NE(makeCall, nullptr);
  EXPECT_EQ(DeviceText(makeCall->callingDevice), "103");
  EXPECT_EQ(DeviceText(makeCall->calledDirectoryNumber), "12");
  EXPECT_EQ(Line(3).bPartialDial, 1u);
  // On the wire a dial is a makeCall too. The feature in the invoke entry tells them apart: 0x4000
  // here, 0x2000 for TSPI_lineMakeCall.
  EXPECT_EQ(Core().InvokeIDtable[1].RequestedFeature, 0x4000u);
}

TEST_F(DialTest, RefusesCallsItCannotDialOn) {
  const tapi::HDRVCALL active = PutCall(3, 0, tapi::LINECALLSTATE_CONNECTED);
  const tapi::HDRVCALL other = PutCall(3, 1, tapi::LINECALLSTATE_CONNECTED);
  const tapi::HDRVCALL held = PutCall(3, 2, tapi::LINECALLSTATE_ONHOLD);
  Line(3).ActiveCall = 0;
  EXPECT_EQ(TSPI_lineDial(kRequest, other, u"1", 0), tapi::LINEERR_INVALCALLHANDLE);
  // The held call is not the active one either, yet the state error is returned, so the state is
  // checked before the comparison with ActiveCall.
  EXPECT_EQ(TSPI_lineDial(kRequest, held, u"1", 0), tapi::LINEERR_INVALCALLSTATE);
  EXPECT_EQ(TSPI_lineDial(kRequest, nullptr, u"1", 0), tapi::LINEERR_INVALCALLHANDLE);
  EXPECT_EQ(TSPI_lineDial(kRequest, active, u"1W", 0), tapi::LINEERR_DIALDIALTONE);
  // Unlike TSPI_lineMakeCall, which accepts a null destination, a dial has to be given one.
  EXPECT_EQ(TSPI_lineDial(kRequest, active, nullptr, 0), tapi::LINEERR_INVALADDRESS);
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace korvane::provider
