// The common frame and the sequences of the result handlers: make call, dial digits, the
// one-step transfer's makeCall, forwarding, and the phone's queries.
#include <gtest/gtest.h>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_requests/csta_ids.h"
#include "korvane/testing/case_name.h"
#include "results_fixture.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
using Completion = std::pair<tapi::DWORD, tapi::LONG>;
using Done = std::vector<Completion>;

// One entry and what the makeCall result must do with it. The completions pair a request id with
// its result code.
struct FrameCase {
  const char* name;
  DWORD feature;
  bool inUse;
  DWORD station;
  Done completions;
  Lines events;
};

// Only the first two features complete request 77. The last three rows expect neither a completion
// nor an event, each for a different reason: the feature, an entry not in use, and station 1 when
// only station 0 exists.
const FrameCase kFrameCases[] = {
    {"LineMakeCallRaisesTheCallCountEvents",
     0x2000,
     true,
     0,
     {{77, 0}},
     {"LINE_ADDRESSSTATE(0,1)", "LINE_LINEDEVSTATE(1)", "LINE_ADDRESSSTATE(0,20)",
      "LINE_LINEDEVSTATE(800)"}},
    {"LineDialCompletesWithoutEvents", 0x4000, true, 0, {{77, 0}}, {}},
    {"AnotherFeatureOnlyClears", 0x10, true, 0, {}, {}},
    {"AClearedEntryOnlyClears", 0x2000, false, 0, {}, {}},
    {"AStationBeyondTheStationsOnlyClears", 0x2000, true, 1, {}, {}},
};

class FrameTest : public ResultsTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, MakeCallResult) {
  const FrameCase& c = GetParam();
  AddStation(0, "4711");
  // Without this the entry stays unused, which is the case of a result that arrives after its
  // entry was cleared.
  if (c.inUse) fill_invokeIDtable(5, 10, 77, c.station, c.feature);
  Receive(ResultUnit(5, 10));
  EXPECT_EQ(Completions(), c.completions);
  EXPECT_EQ(TakeEvents(), c.events);
  // Holds for each row: whatever the result led to, the entry is free afterwards.
  EXPECT_EQ(Core().InvokeIDtable[5].bInUse, 0u);
}

INSTANTIATE_TEST_SUITE_P(Results, FrameTest, ::testing::ValuesIn(kFrameCases),
                         testing::CaseNames());

// The results arrive as 11, 13, 12, so completion has to depend on no entry of request 90 being
// left, not on the highest invoke id.
TEST_F(ResultsTest, ThreeKeysOfOneDialDigitsRequestCompleteItOnceAtTheLast) {
  AddStation(0, "4711");
  for (DWORD id : {11u, 12u, 13u}) fill_invokeIDtable(id, 260, 90, 0, 0x20000);
  Receive(ResultUnit(11, 260));
  Receive(ResultUnit(13, 260));
  EXPECT_TRUE(Completions().empty());
  Receive(ResultUnit(12, 260));
  EXPECT_EQ(Completions(), (Done{{90, 0}}));
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
}

// The transfer runs in two steps. The result of the consultation finds slot 3 by request id 61 and
// sends a makeCall, operation 10, which carries on the same request id and feature.
TEST_F(ResultsTest, TheOneStepTransfersConsultationSendsTheMakeCallToTheSlotsDestination) {
  AddStation(0, "4711");
  Line().dwOneStepTransferRequestID[3] = 61;
  Line().szOneStepTransferDestAddress[3].Assign("0815");
  fill_invokeIDtable(8, 7, 61, 0, 0x8000);
  Receive(ResultUnit(8, 7));
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].operation, 10);
  EXPECT_EQ(sent[0].entry.dwRequestID, 61u);
  EXPECT_EQ(sent[0].entry.RequestedFeature, 0x8000u);
  EXPECT_EQ(sent[0].entry.dwLinePhone, 0u);
  // The slot is emptied once the makeCall is sent, so the same transfer cannot be started from it
  // twice.
  EXPECT_TRUE(Line().szOneStepTransferDestAddress[3].empty());
  EXPECT_EQ(Line().dwOneStepTransferRequestID[3], 0u);
  EXPECT_EQ(Core().InvokeIDtable[8].bInUse, 0u);
  EXPECT_TRUE(Completions().empty());  // the makeCall's result completes it
}

// No slot carries request id 61, so there is no destination to call: the request fails and nothing
// is sent.
TEST_F(ResultsTest, AOneStepTransferWithoutItsSlotFails) {
  AddStation(0, "4711");
  fill_invokeIDtable(8, 7, 61, 0, 0x8000);
  Receive(ResultUnit(8, 7));
  EXPECT_EQ(Completions(), (Done{{61, tapi::LINEERR_OPERATIONFAILED}}));
  EXPECT_TRUE(SentOperations().empty());
}

// Builds a result with a single forwarding entry. A status of on is needed along with the type for
// a forwarding that is active.
GetForwardingResult* Forwarding(std::int32_t type, bool on, const char* number) {
  auto* result = new GetForwardingResult;
  ForwardListSeq* entry = result->forwardingList.Append();
  entry->forwardingType = new ForwardingType(type);
  entry->forwardStatus = on;
  entry->forwardDN = C3_NewDeviceID(number);
  return result;
}

TEST_F(ResultsTest, ForwardingOfTheFirstEntry) {
  AddStation(0, "4711");
  fill_invokeIDtable(9, 309, 0, 0, 0);
  // The internal type maps to UNCONDINTERNAL; the plain immediate type below maps to UNCOND.
  Receive(ResultUnit(9, 309, Forwarding(ForwardingType::forwardImmInt, true, "0815")));
  EXPECT_EQ(Line().dwForwardState, DWORD{tapi::LINEFORWARDMODE_UNCONDINTERNAL});
  EXPECT_STREQ(Line().szForwardDestination.c_str(), "0815");
  EXPECT_EQ(Line().bForwardingQueryCompleted, 1u);
  EXPECT_EQ(TakeEvents(), (Lines{"LINE_ADDRESSSTATE(0,40)"}));

  // The first result used up entry 9, so it is filled again. The line still holds 0815 from
  // before, which shows that an 80-digit number clears the old destination instead of leaving it.
  fill_invokeIDtable(9, 309, 0, 0, 0);
  Receive(ResultUnit(
      9, 309, Forwarding(ForwardingType::forwardImmediate, true, std::string(80, '1').c_str())));
  EXPECT_EQ(Line().dwForwardState, DWORD{tapi::LINEFORWARDMODE_UNCOND});
  EXPECT_TRUE(Line().szForwardDestination.empty());  // an over-long number is not stored
}

// ---- the phone's queries

class PhoneQueryTest : public ResultsTest {
 protected:
  // The phone starts out suspended, so that a test can see the last query lift it.
  PhoneQueryTest() {
    AddStation(0, "4711", true);
    Phone().dwStatusFlags = tapi::PHONESTATUSFLAGS_SUSPENDED;
  }
};

// Makes one list item per value, in the order given, as the position in the list matters to the
// result.
GetSpeakerVolumeResult* Volumes(std::initializer_list<std::int32_t> values) {
  auto* result = new GetSpeakerVolumeResult;
  for (const std::int32_t value : values) {
    SpeakerVolumeListSeq* item = result->speakerVolumeList.Append();
    item->auditoryApparatus.Init("\x01", 1);
    item->speakerVolAbs = new asn1::AsnInt(value);
  }
  return result;
}

// 65600 is 100 times 656 and 1968 is 3 times 656. The values 1 and 2 show up in none of the three
// volumes, so a wrong choice of item would be noticed.
TEST_F(PhoneQueryTest, VolumesAreTheValueTimes656AndTheLastQueryResumesThePhone) {
  fill_invokeIDtable(4, 272, 0, 0, 0, kPhoneRequest);
  Receive(ResultUnit(4, 272, Volumes({1, 100, 2, 3})));
  EXPECT_EQ(Phone().dwHandsetVolume, 65600u);
  EXPECT_EQ(Phone().dwHeadsetVolume, 65600u);
  EXPECT_EQ(Phone().dwSpeakerVolume, 1968u);
  EXPECT_EQ(TakeEvents(), (Lines{"PHONE_STATE(400)", "PHONE_STATE(10000)", "PHONE_STATE(2000)",
                                 "PHONE_STATE(80000)"}));
  EXPECT_EQ(Phone().bInitialQueryDone, 1u);
  EXPECT_EQ(Phone().dwStatusFlags & tapi::PHONESTATUSFLAGS_SUSPENDED, 0u);
}

// The button index travels as a single octet. Function and number are left unset when null, as in
// the full list below, where only the indexes are given.
ButtonListSeq* AddButton(GetButtonInformationResult& result, std::uint8_t index,
                         const char* function = nullptr, const char* number = nullptr) {
  ButtonListSeq* item = result.buttonList.Append();
  item->button.Init(reinterpret_cast<const char*>(&index), 1);
  if (function != nullptr)
    item->buttonFunction = new asn1::AsnOcts(function, std::strlen(function));
  if (number != nullptr) item->buttonAssociatedNumber = C3_NewDeviceID(number);
  return item;
}

TEST_F(PhoneQueryTest, AllButtonsThenOneAtATimeUpToTheBlfModuleThenResume) {
  // Sets the mode that button 62 must still have at the end, while button 20 must have changed to
  // CALL.
  Phone().dwButtonModes = tapi::PHONEBUTTONMODE_FEATURE;
  auto* all = new GetButtonInformationResult;
  AddButton(*all, 20);
  AddButton(*all, 249);
  AddButton(*all, 30);  // after 249: not looked at
  // The element goes into the extensions of the full answer, not into one of its buttons.
  privdata::OfficePrivateDataElement blf;
  blf.Set<privdata::OfficePrivateDataElement::PrivButtonInformationResultCid>({1, {}, {}, {}});
  all->extensions = ElementExtensions({blf});
  fill_invokeIDtable(3, 262, 0, 0, 0, kPhoneRequest);
  Receive(ResultUnit(3, 262, all));
  // Button 30 stands behind 249 in the list, so it must not have been taken over.
  EXPECT_EQ(Phone().Buttons[30].bButtonInfoValid, 0);

  std::vector<int> asked;
  // Plays the switch: each request is answered with one button, which triggers the next request.
  // The limit of 200 lies well above the 91 expected rounds and only keeps a faulty sequence from
  // running forever.
  for (int round = 0; round < 200; ++round) {
    const auto sent = TakeSent();
    if (sent.empty()) break;
    // Exactly one request may be outstanding at a time.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].entry.RequestedFeature, 0x80000u);
    EXPECT_EQ(sent[0].entry.dwFlag, kPhoneRequest);
    // Button 20 comes first, then 62 onwards: with 2 buttons asked the next is 63, and with 90
    // asked it is 151. The test works the index out itself, since it does not read it from the
    // request.
    const DWORD index = asked.empty() ? 20 : (asked.size() == 1 ? 62 : 62 + asked.size() - 1);
    asked.push_back(static_cast<int>(index));
    auto* one = new GetButtonInformationResult;
    // Only button 20 gets a number, which is what separates its mode from that of button 62.
    AddButton(*one, static_cast<std::uint8_t>(index), "045", index == 20 ? "0815" : nullptr);
    Receive(ResultUnit(static_cast<std::int32_t>(sent[0].invokeId), 262, one));
  }
  ASSERT_EQ(asked.size(), 1u + 90u);  // button 20, then 62 to 151
  EXPECT_EQ(asked.back(), 151);
  // The function text 045 read as decimal is 45, or 0x2D, combined with 0x40000000.
  EXPECT_EQ(Phone().Buttons[20].dwFunction, 0x4000002Du);
  EXPECT_EQ(Phone().Buttons[20].dwMode, DWORD{tapi::PHONEBUTTONMODE_CALL});
  EXPECT_EQ(Phone().Buttons[62].dwMode, DWORD{tapi::PHONEBUTTONMODE_FEATURE});
  const Lines events = TakeEvents();
  ASSERT_FALSE(events.empty());
  // The same closing event as after the volume query, and it must come last, after the events of
  // the single buttons.
  EXPECT_EQ(events.back(), "PHONE_STATE(80000)");
  EXPECT_EQ(Phone().bInitialQueryDone, 1u);
}

}  // namespace
}  // namespace korvane::provider
