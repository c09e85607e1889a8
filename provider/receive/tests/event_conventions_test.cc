// The conventions of the event handlers: party numbers, SFR shortening, the call linkage.
#include "korvane/provider_receive/event_conventions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "korvane/codec.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_requests/csta_ids.h"
#include "receive_fixture.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;

// Builds a calling device in one of two forms: a null number gives the "not known" choice, a text
// the device identifier. The choice id and the matching pointer are set together, since the reader
// goes by the id.
std::unique_ptr<CallingDeviceID> Calling(const char* number) {
  auto device = std::make_unique<CallingDeviceID>();
  if (number == nullptr) {
    device->choiceId = CallingDeviceID::notKnownCid;
    device->notKnown = new asn1::AsnNull;
  } else {
    device->choiceId = CallingDeviceID::deviceIdentifierCid;
    device->deviceIdentifier = C3_NewDeviceID(number);
  }
  return device;
}

using ConventionsTest = ReceiveTest;

TEST_F(ConventionsTest, APartyNumberIsTakenOnlyFromAKnownDeviceAndShortenedWhenInSfrFormat) {
  LINE_STRUCTURE line;
  PartyText field;
  field.Assign("kept");
  EXPECT_FALSE(TakePartyNumber(line, field, Calling(nullptr).get()));
  // A bare nullptr has no device type, so the cast names the type TakePartyNumber is to work with.
  EXPECT_FALSE(TakePartyNumber(line, field, static_cast<const CallingDeviceID*>(nullptr)));
  EXPECT_STREQ(field.c_str(), "kept");
  EXPECT_TRUE(TakePartyNumber(line, field, Calling("N<4711>12/305").get()));
  EXPECT_STREQ(field.c_str(), "305");  // the EXT part
  // The same text now yields the part between the angle brackets: "N<4711>12/305" gave 305 before
  // and gives 4711 with the flag. A plain "0815" has neither part and is taken whole.
  line.bSFRFormat = 1;
  EXPECT_TRUE(TakePartyNumber(line, field, Calling("N<4711>12/305").get()));
  EXPECT_STREQ(field.c_str(), "4711");  // the DN part
  EXPECT_TRUE(TakePartyNumber(line, field, Calling("0815").get()));
  EXPECT_STREQ(field.c_str(), "0815");
}

TEST_F(ConventionsTest, ALinkageOfTheSlotWithoutOneInTheEventIsReportedOnMultiNodeSystems) {
  OpenLine(0);
  LINE_STRUCTURE& line = *Core().LineTable[0];
  Core().XeltCfg.dwSystem = 3;
  EXPECT_EQ(UpdateCallLinkage(line, 2, nullptr), 0u);  // nothing to report
  // The slot now has a linkage while the event has none, and that difference is what gets
  // reported. The same call under system type 2 further down returns 0.
  line.CallLinkageID[2].Assign("\x01\x02", 2);
  EXPECT_EQ(UpdateCallLinkage(line, 2, nullptr), tapi::LINECALLINFOSTATE_RELATEDCALLID);
  Core().XeltCfg.dwSystem = 2;
  EXPECT_EQ(UpdateCallLinkage(line, 2, nullptr), 0u);
  RaiseCallInfo(line, 2, 0);  // no bits, no event
  // 80 in the recorded event is the RELATEDCALLID bit, so the bits UpdateCallLinkage returns can
  // be handed on as they are.
  RaiseCallInfo(line, 2, tapi::LINECALLINFOSTATE_RELATEDCALLID);
  EXPECT_EQ(DeviceEvents(), std::vector<std::string>{"LINE_CALLINFO(line 0,80)"});
}

}  // namespace
}  // namespace korvane::provider
