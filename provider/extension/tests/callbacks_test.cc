// The callbacks handed to the extension library: completions, device-specific events on the
// extended-services devices, the library's own CSTA messages and the device lookup.
#include <gtest/gtest.h>

#include <cstring>

#include "extension_fixture.h"
#include "korvane/codec.h"
#include "korvane/codec_testing/hex.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_extension/extension_callbacks.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/testing/case_name.h"

namespace korvane::provider {
namespace {

using Completion = std::pair<tapi::DWORD, tapi::LONG>;

// One result given to a completion callback, with the return value and the recorded completions
// expected from it.
struct CompletionCase {
  std::string name;
  tapi::DWORD dwSwitchID;
  tapi::LONG result;
  tapi::BOOL answer;
  std::vector<Completion> completions;
};

class CompletionTest : public ExtensionTest,
                       public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(CompletionTest, OnlyErrorCodesArePassedOn) {
  const CompletionCase& c = GetParam();
  // Line and phone completions must behave alike, so both run through the same case; the list is
  // cleared each round because each callback adds its own entry.
  for (auto complete :
       {&fn_xlt_Async_Completion_Ext_Services_Line, &fn_xlt_Async_Completion_Ext_Services_Phone}) {
    Completions().clear();
    EXPECT_EQ(complete(c.dwSwitchID, 17, c.result), c.answer);
    EXPECT_EQ(Completions(), c.completions);
  }
}

// The success value 5 arrives as 0, while an error code arrives unchanged. Switch 63 is still
// accepted; 64 is answered with 0 and completes nothing.
INSTANTIATE_TEST_SUITE_P(Results, CompletionTest,
                         ::testing::Values(CompletionCase{"success_value", 3, 5, 1, {{17, 0}}},
                                           CompletionCase{"error_code",
                                                          63,
                                                          tapi::LINEERR_OPERATIONFAILED,
                                                          1,
                                                          {{17, tapi::LINEERR_OPERATIONFAILED}}},
                                           CompletionCase{"switch_out_of_range", 64, 5, 0, {}}),
                         korvane::testing::CaseNames(&CompletionCase::name));

// Shared by plain functions, because the event procedures are function pointers without a context
// argument that could carry the fixture.
std::vector<std::string>& RaisedEvents() {
  static std::vector<std::string> events;
  return events;
}

void RecordLine(tapi::HTAPILINE, tapi::HTAPICALL, tapi::DWORD message, tapi::DWORD_PTR p1,
                tapi::DWORD_PTR p2, tapi::DWORD_PTR p3) {
  RaisedEvents().push_back("line " + std::to_string(message) + ":" + std::to_string(p1) + "," +
                           std::to_string(p2) + "," + std::to_string(p3));
}

void RecordPhone(tapi::HTAPIPHONE, tapi::DWORD message, tapi::DWORD_PTR p1, tapi::DWORD_PTR p2,
                 tapi::DWORD_PTR p3) {
  RaisedEvents().push_back("phone " + std::to_string(message) + ":" + std::to_string(p1) + "," +
                           std::to_string(p2) + "," + std::to_string(p3));
}

class DevSpecificEventTest : public ExtensionTest {
 protected:
  DevSpecificEventTest() {
    // The list is static and outlives a case, so the events of the previous one are dropped here.
    RaisedEvents().clear();
    // Only slot 2 is given devices here, so a test can use switch 1 as one with nothing open.
    Core().ExtLineTable[2] = std::make_unique<EXT_LINE_STRUCTURE>();
    Core().ExtLineTable[2]->lpfnEventProc = &RecordLine;
    Core().ExtPhoneTable[2] = std::make_unique<EXT_PHONE_STRUCTURE>();
    Core().ExtPhoneTable[2]->lpfnEventProc = &RecordPhone;
  }

  // Keeps the line and the phone on the same version, so that the three answers of RaiseAll can be
  // expected to agree.
  static void SelectVersion(tapi::DWORD version) {
    Core().ExtLineTable[2]->dwExtVersion = version;
    Core().ExtPhoneTable[2]->dwExtVersion = version;
  }

  static std::vector<tapi::BOOL> RaiseAll(tapi::DWORD dwSwitchID) {
    // A braced list is evaluated left to right, which fixes the order of the recorded events; the
    // distinct arguments 1 to 9 show which callback raised which one.
    return {fn_xlt_LineEventProc_DevSpecific(dwSwitchID, 1, 2, 3),
            fn_xlt_LineEventProc_DevSpecificFeature(dwSwitchID, 4, 5, 6),
            fn_xlt_PhoneEventProc_DevSpecific(dwSwitchID, 7, 8, 9)};
  }
};

// Goes from no version through a wrong one to the right one on the same devices; the list must
// stay empty until the last step.
TEST_F(DevSpecificEventTest, AreRaisedOnlyOnceTheDevicesVersionIsSelected) {
  Core().XeltCfg.dwSystem = 5;
  const std::vector<tapi::BOOL> none = {0, 0, 0};
  EXPECT_EQ(RaiseAll(2), none) << "opened, no version selected";
  SelectVersion(0x30000);
  EXPECT_EQ(RaiseAll(2), none) << "the version of another node type";
  // From here the version fits node type 5, so the next two refusals can only come from the switch
  // number: 1 has no device and 64 is out of range.
  SelectVersion(0x40000);
  EXPECT_EQ(RaiseAll(1), none) << "nothing open on switch 1";
  EXPECT_EQ(RaiseAll(64), none);
  EXPECT_TRUE(RaisedEvents().empty());

  EXPECT_EQ(RaiseAll(2), (std::vector<tapi::BOOL>{1, 1, 1}));
  EXPECT_EQ(RaisedEvents(),
            (std::vector<std::string>{"line 4:1,2,3", "line 5:4,5,6", "phone 16:7,8,9"}));

  // The version 0x30000 that was refused under node type 5 is the right one for type 2, so the
  // check depends on dwSystem and not on the version alone.
  Core().XeltCfg.dwSystem = 2;
  SelectVersion(0x30000);
  EXPECT_EQ(RaiseAll(2), (std::vector<tapi::BOOL>{1, 1, 1}));
}

class SendTest : public ExtensionTest {
 protected:
  // The members octets_ and reject_ are initialised before the constructor body runs, so the body
  // can decode the one into the other.
  SendTest() : object_(GiveLinkObject(1)) {
    Core().XeltCfg.dwSystem = 5;
    Core().XeltCfg.dwNumNodes = 2;
    // The queue's percentage equals its level: level × 100 ms × 100 / (10 s × 1000).
    Core().XeltCfg.dwTransmissionInterval = 100;
    Core().XeltCfg.dwMaxInvokeTimeOut = 10;
    Core().XeltCfg.dwAsn1QueueMaxInvokePercentage = 50;
    LinkLayer().LinkEstablished[1] = 1;
    EXPECT_TRUE(codec::DecodeMessage(reject_, octets_.data(), octets_.size()));
  }

  FakeLinkObject& object_;
  const std::vector<std::uint8_t> octets_ = korvane::testing::Hex("A4 05 05 00 80 01 02");
  codec::CSTAMsg reject_;
};

TEST_F(SendTest, TheLibrarysMessageLeavesWithItsOwnTagAndNoInvokeEntry) {
  // 49 × 100 × 100 / 10000 gives 49 percent, one below the limit of 50, so the message still goes
  // out.
  object_.queueLevel = 49;
  EXPECT_TRUE(fn_xlt_CSTAtoMorva_C3(1, &reject_));
  ASSERT_EQ(object_.SentUnits().size(), 1u);
  // The message was decoded from these octets, so equality here shows that it is encoded back
  // without change.
  EXPECT_EQ(object_.SentUnits()[0].octets, octets_);
  EXPECT_EQ(object_.SentUnits()[0].requestId, 0x80000004u);
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
  EXPECT_NE(TraceText().find("PBX <- PC"), std::string::npos) << "traced as sent";
  EXPECT_TRUE(events_.Records().empty());
}

TEST_F(SendTest, AFullQueueOrADownLinkKeepsItBack) {
  // Level 50 gives exactly 50 percent, which already counts as full because the comparison is >=.
  object_.queueLevel = 50;
  EXPECT_FALSE(fn_xlt_CSTAtoMorva_C3(1, &reject_));
  ASSERT_EQ(EventIds(), std::vector<std::uint32_t>{2015});
  EXPECT_EQ(events_.Records()[0].category, 6);
  EXPECT_EQ(events_.Records()[0].strings.at(0),
            "fn_xlt_CSTAtoMorva_C3, dwSwitchID = 00000001H (1), QueueCurrentStatusPercentage = "
            "50 >= 50");

  // The queue is emptied so that only the link state can hold the next message back.
  object_.queueLevel = 0;
  LinkLayer().LinkEstablished[1] = 0;
  EXPECT_FALSE(fn_xlt_CSTAtoMorva_C3(1, &reject_));
  // The events add up over the case, so the 2015 of the first refusal is still at the front.
  ASSERT_EQ(EventIds(), (std::vector<std::uint32_t>{2015, 1012}));
  EXPECT_EQ(events_.Records()[1].category, 1);
  EXPECT_EQ(events_.Records()[1].strings.at(0),
            "CSTA3V6::CSTAMsg from Kavex?.DLL not sent due to CSTA Link not established");
  EXPECT_EQ(events_.Records()[1].data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  EXPECT_TRUE(object_.SentUnits().empty());

  // Other establish modes leave the link state to the link.
  Core().XeltCfg.dwEstablishCSTAMode = 1;
  // LinkEstablished[1] is still 0 here, and the unit counted next is the first one sent in this
  // case.
  EXPECT_TRUE(fn_xlt_CSTAtoMorva_C3(1, &reject_));
  EXPECT_EQ(object_.SentUnits().size(), 1u);
}

// Unlike a full queue or a down link, these refusals write no event.
TEST_F(SendTest, NothingLeavesForABadSwitchOrAnIncompleteMessage) {
  // Default-constructed and never filled, so it holds no message that could be encoded.
  const codec::CSTAMsg incomplete;
  EXPECT_FALSE(fn_xlt_CSTAtoMorva_C3(64, &reject_));
  EXPECT_FALSE(fn_xlt_CSTAtoMorva_C3(1, nullptr));
  EXPECT_FALSE(fn_xlt_CSTAtoMorva_C3(1, &incomplete));
  EXPECT_TRUE(object_.SentUnits().empty());
  EXPECT_TRUE(events_.Records().empty());
}

TEST_F(ExtensionTest, TheDeviceLookupGivesTheSwitchOfAnExactStationNumber) {
  // The station numbers and StationSwitchID are parallel by index: "2000" stands at index 1, so
  // its switch is 7.
  Core().XeltCfg.dwNumStations = 3;
  std::strcpy(Core().XeltCfg.szStationID[0], "100");
  std::strcpy(Core().XeltCfg.szStationID[1], "2000");
  std::strcpy(Core().XeltCfg.szStationID[2], "123456789012");
  Core().StationSwitchID[0] = 4;
  Core().StationSwitchID[1] = 7;
  Core().StationSwitchID[2] = 9;
  EXPECT_EQ(fn_xlt_GetMorvaIDForDevice("2000"), 7u);
  EXPECT_EQ(fn_xlt_GetMorvaIDForDevice("123456789012"), 9u);
  // Near misses of the stored numbers: "200" is a prefix of "2000", "20000" extends it, and the
  // last one extends the twelve-digit number by a digit.
  for (const char* none : {"200", "20000", "", "1234567890123"}) {
    EXPECT_EQ(fn_xlt_GetMorvaIDForDevice(none), kNoSwitch) << none;
  }
  EXPECT_EQ(fn_xlt_GetMorvaIDForDevice(nullptr), kNoSwitch);
  // A text without its terminator is read no further than a station number's size.
  char unterminated[kStationIdSize];
  std::memset(unterminated, '1', sizeof unterminated);
  EXPECT_EQ(fn_xlt_GetMorvaIDForDevice(unterminated), kNoSwitch);
}

}  // namespace
}  // namespace korvane::provider
