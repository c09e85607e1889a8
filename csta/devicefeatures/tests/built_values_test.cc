// Values built member by member, as the service provider builds its requests, and the
// results it reads: their exact octets, list access by position, deep copies and encoding
// into a block that is too small.
#include <gtest/gtest.h>

#include <string>

#include "korvane/codec_testing/decode.h"
#include "korvane/gen/csta_agent_state_query.h"
#include "korvane/gen/csta_auditory_apparatus_button_press.h"
#include "korvane/gen/csta_auditory_settings.h"
#include "korvane/gen/csta_auditory_status_queries.h"
#include "korvane/gen/csta_display_button_queries.h"
#include "korvane/gen/csta_indicator_display_button_settings.h"
#include "korvane/gen/csta_lamp_hookswitch_queries.h"
#include "korvane/gen/csta_logical_feature_queries.h"
#include "korvane/gen/csta_logical_feature_settings.h"

namespace korvane::csta::test {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
namespace {

using namespace CSTA3V6;  // NOLINT: the generated names are the vocabulary here

// A device identifier in the dialling-number form the provider uses.
DeviceID* Dialling(const char* digits) {
  // Returns a heap object through a raw pointer that this function never frees; the tests store it
  // straight in a device or forwardDN member. The digits "1" encode as 30 03 80 01 31: the
  // DeviceID SEQUENCE around its one chosen alternative, tagged 80.
  auto* device = new DeviceID;
  auto& choice = Make(device->deviceIdentifier);
  choice.choiceId = DeviceIDChoice::dialingNumberCid;
  choice.dialingNumber = new AsnOcts(digits);
  return device;
}

// A failed decode is reported with EXPECT, since the fatal ASSERT macros cannot be used in a
// function that returns a value. The test carries on with whatever was decoded, so a caller needs
// its own check of a count or pointer before it follows one.
template <typename T>
T Decoded(const char* hex) {
  T value;
  DecodeResult outcome = DecodeForTest(value, Hex(hex));
  EXPECT_EQ(outcome.code, 0) << outcome.errorText;
  return value;
}

TEST(DeviceFeatureBuilt, LogicalFeatureRequestsOfTheProvider) {
  SetDoNotDisturbArgument dnd;
  dnd.device = Dialling("1");
  dnd.doNotDisturbOn = true;
  EXPECT_EQ(ToHex(Encode(dnd)), "30 08 30 03 80 01 31 01 01 FF");

  SetForwardingArgument forward;
  forward.device = Dialling("1");
  forward.activateForward = true;
  // An optional member is a pointer that is null while absent; Make creates the object and returns
  // a reference to it. The order of these assignments does not matter: the encoding puts
  // forwardingType (0A 01 01) before activateForward (01 01 FF), and 5 + 3 + 3 + 5 octets give the
  // length 10 hex.
  Make(forward.forwardingType) = ForwardingType::forwardBusy;
  forward.forwardDN = Dialling("2");
  EXPECT_EQ(ToHex(Encode(forward)), "30 10 30 03 80 01 31 0A 01 01 01 01 FF 30 03 80 01 32");

  SetForwardingArgument cancel;  // no destination: no forwardDN
  cancel.device = Dialling("1");
  cancel.activateForward = false;
  Make(cancel.forwardingType) = ForwardingType::forwardImmediate;
  EXPECT_EQ(ToHex(Encode(cancel)), "30 0B 30 03 80 01 31 0A 01 00 01 01 00");

  GetForwardingArgument getForward;
  getForward.device = Dialling("1");
  EXPECT_EQ(ToHex(Encode(getForward)), "30 05 30 03 80 01 31");
  GetDoNotDisturbArgument getDnd;
  getDnd.device = Dialling("1");
  EXPECT_EQ(ToHex(Encode(getDnd)), "30 05 30 03 80 01 31");
}

// An absent optional member leaves no trace in any of the three forms: no octets after the
// BOOLEAN, no line in the text and a null pointer after decoding.
TEST(DeviceFeatureBuilt, RouteingModeArgumentWithoutExtensions) {
  SetRouteingModeArgument arg;
  arg.device = Dialling("1");
  arg.routeingMode = true;
  Octets octets = Encode(arg);
  EXPECT_EQ(ToHex(octets), "30 08 30 03 80 01 31 01 01 FF");
  EXPECT_EQ(PrintText(arg).find("extensions"), std::string::npos);
  SetRouteingModeArgument back;
  ASSERT_EQ(DecodeForTest(back, octets).code, 0);
  EXPECT_EQ(back.extensions, nullptr);
}

TEST(DeviceFeatureBuilt, PhysicalFeatureRequestsOfTheProvider) {
  SetSpeakerVolumeArgument volume;
  volume.device = Dialling("1");
  volume.auditoryApparatus.Assign("\x01");
  auto& level = Make(volume.speakerVolume);
  level.choiceId = Volume::volAbsCid;
  level.volAbs = new AsnInt(5);
  EXPECT_EQ(ToHex(Encode(volume)), "30 0B 30 03 80 01 31 04 01 01 02 01 05");
  // Switching the alternative by hand means freeing the old value as well, or the first AsnInt
  // would leak. Only the last three octets change: INTEGER 02 01 05 becomes ENUMERATED 0A 01 01
  // for decrement, and the CHOICE adds no tag of its own.
  level.choiceId = Volume::volIncCid;
  delete level.volAbs;
  level.volInc = new VolInc(VolInc::decrement);
  EXPECT_EQ(ToHex(Encode(volume)), "30 0B 30 03 80 01 31 04 01 01 0A 01 01");

  SetSpeakerMuteArgument mute;
  mute.device = Dialling("1");
  mute.auditoryApparatus.Assign("\x01");
  mute.speakerMuteOn = true;
  EXPECT_EQ(ToHex(Encode(mute)), "30 0B 30 03 80 01 31 04 01 01 01 01 FF");

  SetMessageWaitingIndicatorArgument mwi;
  mwi.device = Dialling("1");
  mwi.messageWaitingOn = true;
  EXPECT_EQ(ToHex(Encode(mwi)), "30 08 30 03 80 01 31 01 01 FF");

  SetLampModeArgument lamp;
  lamp.device = Dialling("1");
  lamp.lamp.Assign("\x07");
  // Despite its named values this mode is an INTEGER on the wire: steady gives 02 01 03, with tag
  // 02 and not the 0A of an ENUMERATED.
  lamp.lampMode = LampMode1::steady;
  EXPECT_EQ(ToHex(Encode(lamp)), "30 0B 30 03 80 01 31 04 01 07 02 01 03");

  SetDisplayArgument display;
  display.device = Dialling("1");
  Make(display.physicalBaseColumnNumber) = 2;
  display.contentsOfDisplay.Assign("AB", 2);
  EXPECT_EQ(ToHex(Encode(display)), "30 0C 30 03 80 01 31 81 01 02 16 02 41 42");

  ButtonPressArgument press;
  press.device = Dialling("1");
  press.button.Assign("\x05");
  EXPECT_EQ(ToHex(Encode(press)), "30 08 30 03 80 01 31 04 01 05");
}

// A CHOICE has no tag of its own that an implicit tag could replace, so ringVolume is wrapped: A2
// 03 holds the complete INTEGER 02 01 05. In SetSpeakerVolumeArgument the same Volume stands bare.
// The wrapper adds 2 octets, so the contents are 5 + 3 + 5 = 13, or 0D.
TEST(DeviceFeatureBuilt, RingVolumeWrapsItsVolumeInTheExplicitTag) {
  SetRingerStatusArgument ringer;
  ringer.device = Dialling("1");
  ringer.ringer.Assign("\x01");
  auto& level = Make(ringer.ringVolume);
  level.choiceId = Volume::volAbsCid;
  level.volAbs = new AsnInt(5);
  EXPECT_EQ(ToHex(Encode(ringer)), "30 0D 30 03 80 01 31 04 01 01 A2 03 02 01 05");
}

TEST(DeviceFeatureBuilt, ButtonQueryForOneButtonCarriesItsPrivateData) {
  GetButtonInformationArgument arg;
  arg.device = Dialling("1");
  Make(arg.button).Assign("\x05");
  // The nested Make calls create extensions and then its privateData list, so both exist when
  // Append adds the element to fill in. Each level shows in the octets: 7E 05 for the extensions,
  // A1 03 for the list and 04 01 41 for the string "A".
  auto& privateData = Make(Make(arg.extensions).privateData);
  CSTAPrivateData* element = privateData.Append();
  element->choiceId = CSTAPrivateData::stringCid;
  element->string = new AsnOcts("A");
  EXPECT_EQ(ToHex(Encode(arg)), "30 0F 30 03 80 01 31 04 01 05 7E 05 A1 03 04 01 41");
}

// The second volume needs two content octets: 200 is C8, which alone would read as a negative
// INTEGER, so a leading 00 keeps it positive. The first, 32 hex, is 50 and fits in one.
TEST(DeviceFeatureBuilt, SpeakerVolumeEntriesByPosition) {
  auto result = Decoded<GetSpeakerVolumeResult>(
      "30 13 30 11 30 06 04 01 01 02 01 32 30 07 04 01 02 02 02 00 C8");
  const auto& list = result.speakerVolumeList;
  ASSERT_EQ(list.Count(), 2);
  ASSERT_NE(list[0], nullptr);
  ASSERT_NE(list[0]->speakerVolAbs, nullptr);
  EXPECT_EQ(list[0]->speakerVolAbs->Value(), 50);
  ASSERT_NE(list[1], nullptr);
  ASSERT_NE(list[1]->speakerVolAbs, nullptr);
  EXPECT_EQ(list[1]->speakerVolAbs->Value(), 200);
  // An index outside the list yields null on either side of the range, as does index 0 of an empty
  // list, so a reader can probe a position without comparing it with Count() first.
  EXPECT_EQ(list[2], nullptr);
  EXPECT_EQ(list[-1], nullptr);

  auto empty = Decoded<GetSpeakerVolumeResult>("30 02 30 00");
  EXPECT_EQ(empty.speakerVolumeList.Count(), 0);
  EXPECT_EQ(empty.speakerVolumeList[0], nullptr);
  EXPECT_EQ(empty.extensions, nullptr);
}

// The first entry fills 14 octets with an agentID, the BOOLEAN and a nested info list; the second
// has just the BOOLEAN. An absent member is recognised by the tag that comes instead: 01 in place
// of 04 means no agentID.
TEST(DeviceFeatureBuilt, AgentStateListOfTwoEntries) {
  auto result = Decoded<GetAgentStateResult>(
      "30 17 30 15 30 0E 04 02 31 32 01 01 FF 30 05 30 03 0A 01 02 30 03 01 01 00");
  ASSERT_EQ(result.agentStateList.Count(), 2);
  const AgentStateEntry* first = result.agentStateList[0];
  ASSERT_NE(first->agentID, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->agentID->Octets()),
                        first->agentID->Length()),
            "12");
  EXPECT_TRUE(first->loggedOnState);
  ASSERT_NE(first->agentInfo, nullptr);
  ASSERT_EQ(first->agentInfo->Count(), 1);
  EXPECT_EQ((*first->agentInfo)[0]->agentState.Value(), AgentState::agentReady);
  const AgentStateEntry* second = result.agentStateList[1];
  EXPECT_FALSE(second->loggedOnState);
  EXPECT_EQ(second->agentID, nullptr);
  EXPECT_EQ(second->agentInfo, nullptr);
}

TEST(DeviceFeatureBuilt, ForwardingAndDoNotDisturbResultsAsTheProviderReadsThem) {
  auto forwarding =
      Decoded<GetForwardingResult>("30 0F 30 0D 30 0B 0A 01 00 01 01 FF 30 03 80 01 32");
  ASSERT_EQ(forwarding.forwardingList.Count(), 1);
  const ForwardListSeq* entry = forwarding.forwardingList[0];
  ASSERT_NE(entry->forwardingType, nullptr);
  EXPECT_EQ(entry->forwardingType->Value(), ForwardingType::forwardImmediate);
  EXPECT_TRUE(entry->forwardStatus);
  EXPECT_NE(entry->forwardDN, nullptr);

  auto empty = Decoded<GetForwardingResult>("30 02 30 00");
  EXPECT_EQ(empty.forwardingList.Count(), 0);
  EXPECT_EQ(empty.forwardingList[0], nullptr);

  // a calling device list that is present stays present when it is empty
  auto dnd = Decoded<GetDoNotDisturbResult>("30 05 01 01 00 30 00");
  EXPECT_FALSE(dnd.doNotDisturbOn);
  EXPECT_EQ(dnd.callOrigination, nullptr);
  ASSERT_NE(dnd.callingDeviceList, nullptr);
  EXPECT_EQ(dnd.callingDeviceList->Count(), 0);
}

TEST(DeviceFeatureBuilt, HookswitchAndMessageWaitingResults) {
  auto hook = Decoded<GetHookswitchStatusResult>("30 0A 30 08 30 06 04 01 01 01 01 FF");
  ASSERT_EQ(hook.hookswitchStatusList.Count(), 1);
  EXPECT_TRUE(hook.hookswitchStatusList[0]->hookswitchOnHook);
  EXPECT_EQ(hook.hookswitchStatusList[1], nullptr);
  EXPECT_EQ(hook.hookswitchStatusList[-1], nullptr);

  auto mwi = Decoded<GetMessageWaitingIndicatorResult>("30 06 01 01 FF 01 01 00");
  EXPECT_TRUE(mwi.messageWaitingOn);
  EXPECT_EQ(mwi.deviceForMessage, nullptr);
  // lampIsPresent points to a bool, so testing the pointer tells only whether the member came; the
  // value needs the dereference. Here the member is present and FALSE.
  ASSERT_NE(mwi.lampIsPresent, nullptr);
  EXPECT_FALSE(*mwi.lampIsPresent);
}

// The members after the button carry context tags. A3 takes the place of the device's usual 30, so
// its contents start directly with the 80 of the dialling number "345".
TEST(DeviceFeatureBuilt, ButtonEntriesAsTheProviderReadsThem) {
  auto result = Decoded<GetButtonInformationResult>(
      "30 15 30 13 30 11 04 01 05 82 02 31 32 A3 05 80 03 33 34 35 85 01 FF");
  ASSERT_EQ(result.buttonList.Count(), 1);
  const ButtonListSeq* button = result.buttonList[0];
  EXPECT_EQ(button->button.Octets()[0], 5);
  ASSERT_NE(button->buttonFunction, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(button->buttonFunction->Octets()),
                        button->buttonFunction->Length()),
            "12");
  ASSERT_NE(button->buttonAssociatedNumber, nullptr);
  ASSERT_NE(button->buttonAssociatedNumber->deviceIdentifier, nullptr);
  EXPECT_EQ(button->buttonAssociatedNumber->deviceIdentifier->choiceId,
            DeviceIDChoice::dialingNumberCid);
  EXPECT_EQ(button->buttonLabel, nullptr);
  EXPECT_EQ(button->lampList, nullptr);
  EXPECT_EQ(result.buttonList[1], nullptr);
  EXPECT_EQ(result.buttonList[-1], nullptr);
}

TEST(DeviceFeatureBuilt, CopiesAreDeepAndLeaveTheSourceWhole) {
  auto button =
      Decoded<ButtonListSeq>("30 12 04 01 05 82 02 31 32 85 01 FF 30 06 04 01 01 04 01 02");
  ASSERT_NE(button.lampList, nullptr);
  ASSERT_EQ(button.lampList->Count(), 2);
  EXPECT_EQ((*button.lampList)[0]->Octets()[0], 1);
  EXPECT_EQ((*button.lampList)[1]->Octets()[0], 2);
  Octets before = Encode(button);
  {
    // The inner block destroys the copy before the source is encoded again. A lamp list shared
    // between the two would be freed with the copy, and the checks after the block would then read
    // freed memory.
    ButtonListSeq copy(button);
    ASSERT_NE(copy.lampList, button.lampList);
    EXPECT_EQ(copy.lampList->Count(), 2);
    EXPECT_NE(copy.lampList->operator[](0), button.lampList->operator[](0));
  }  // the copy is gone; the source keeps its own lamps
  EXPECT_EQ(button.lampList->Count(), 2);
  EXPECT_EQ(ToHex(Encode(button)), ToHex(before));

  auto lamps = Decoded<GetLampModeResult>(
      "30 14 30 12 30 06 04 01 01 02 01 03 30 08 04 01 02 02 01 02 82 00");
  GetLampModeResult assigned;
  assigned = lamps;
  // Self-assignment must keep both entries; an operator that cleared its target before reading the
  // source would end with an empty list. The cast makes no copy, so source and target are the same
  // object.
  assigned = static_cast<const GetLampModeResult&>(assigned);
  EXPECT_EQ(lamps.lampModeList.Count(), 2);
  EXPECT_EQ(assigned.lampModeList.Count(), 2);
  EXPECT_NE(assigned.lampModeList[0], lamps.lampModeList[0]);
  // Comparing octets also covers the 82 00 in the second entry, a member that is present with no
  // contents: a copy that dropped it would encode 2 octets shorter.
  EXPECT_EQ(ToHex(Encode(assigned)), ToHex(Encode(lamps)));
}

TEST(DeviceFeatureBuilt, ATooSmallBlockGivesTheFullCountAndTheWriteError) {
  auto result = Decoded<GetAgentStateResult>(
      "30 17 30 15 30 0E 04 02 31 32 01 01 FF 30 05 30 03 0A 01 02 30 03 01 01 00");
  unsigned char block[8];
  korvane::asn1::AsnBuf buf;
  buf.InitForEncode(block, sizeof block);
  // 25 is the complete encoding: 2 octets of outer tag and length plus 17 hex = 23 of contents.
  // BEnc returns this count although the block holds 8, so a caller learns of the overflow from
  // WriteError() and not from the return value.
  EXPECT_EQ(result.BEnc(buf), 25u);
  EXPECT_TRUE(buf.WriteError());
}

}  // namespace
}  // namespace korvane::csta::test
