/*
 * Builds the table that pairs each request builder with the operation value and the argument class
 * its request must carry. A row's send lambda calls the builder with fixed sample arguments and
 * takes just the switch ID from the caller; its isArgument predicate later judges the decoded
 * argument. AllBuilders makes the table on its first call and hands out the same vector from then
 * on. The sample values live at namespace scope, so the lambdas reach them without capturing
 * anything.
 */
#include "all_builders.h"

#include "korvane/provider/line_structure.h"
#include "korvane/provider_requests/call_control_requests.h"
#include "korvane/provider_requests/device_requests.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;

// The length is passed explicitly for these octet strings, since their octets are binary and not
// text.
const asn1::AsnOcts kCall("\x01\x02\x03\x04", 4);
const asn1::AsnOcts kOther("\x05\x06", 2);
const asn1::AsnOcts kOneOctet("\x01", 1);
// Three of the four octets are zero, so a reading up to a terminator would find an empty string;
// the explicit 4 keeps them all.
const asn1::AsnOcts kLamp("\x00\x00\x00\x03", 4);
const char kDevice[] = "4711";
// An array of single characters has no terminator, so sizeof kDisplay is 5, exactly the number of
// characters to show. A string literal here would send a sixth octet.
const std::uint8_t kDisplay[] = {'H', 'e', 'l', 'l', 'o'};

// Gives the monitor builders a record with bits in two of its members; the braces set the others
// to zero. The device request tests use the same two values and check how they are encoded.
MonitorFilterRecord Filter() {
  MonitorFilterRecord record{};
  record[3] = 0xD4;
  record[4] = 0x1800;
  return record;
}

// Makes a predicate that tests the argument's class at run time. dynamic_cast on a pointer gives
// null for another class and also for a null argument, so both count as a mismatch instead of
// raising an error. The caller names the class as template argument, as in Is<HoldCallArgument>().
template <typename Argument>
std::function<bool(const asn1::AsnType*)> Is() {
  return [](const asn1::AsnType* argument) {
    return dynamic_cast<const Argument*>(argument) != nullptr;
  };
}

// Each row lists name, operation value, send and isArgument in the order of BuilderCall's members,
// since the braces assign by position. Names must differ, because they become test case names: the
// two getButtonInformation rows share operation 262 and the argument class, and the name alone
// tells them apart. The trailing false of Single_step_transfer and deflectCall clears
// reencodesAlike; both are called with a last argument of 1, which adds raw private octets. A new
// row also changes the total that the table test expects.
std::vector<BuilderCall> MakeBuilders() {
  using D = DWORD;
  // The rows are copied from the initializer list into the vector, and users of the table may copy
  // them again. That works because a lambda here holds no state of its own: it refers to constants
  // that last as long as the program. Null is passed on purpose in two rows, as the call of
  // directedPickupCall and the text of Play_message, and so covers their optional arguments.
  return {
      {"AlternateCall", 1,
       [](D s) { return C3_Send_CSTA_AlternateCall(kDevice, &kCall, "305", &kOther, s); },
       Is<AlternateCallArgument>()},
      {"Answer_call", 2, [](D s) { return C3_Send_CSTA_Answer_call(kDevice, &kCall, s); },
       Is<AnswerCallArgument>()},
      {"Clear_connection", 5, [](D s) { return C3_Send_CSTA_Clear_connection(kDevice, &kCall, s); },
       Is<ClearConnectionArgument>()},
      {"Conference_call", 6,
       [](D s) { return C3_Send_CSTA_Conference_call(kDevice, &kCall, "305", &kOther, s); },
       Is<ConferenceCallArgument>()},
      {"Consultation_call", 7,
       [](D s) { return C3_Send_CSTA_Consultation_call(kDevice, &kCall, s); },
       Is<ConsultationCallArgument>()},
      {"Hold_call", 9, [](D s) { return C3_Send_CSTA_Hold_call(kDevice, &kCall, s); },
       Is<HoldCallArgument>()},
      {"Make_call", 10, [](D s) { return C3_Send_CSTA_Make_call(kDevice, "0815", s); },
       Is<MakeCallArgument>()},
      {"Reconnect_call", 13, [](D s) { return C3_Send_CSTA_Reconnect_call(kDevice, &kCall, s); },
       Is<ReconnectCallArgument>()},
      {"Retrieve_call", 14, [](D s) { return C3_Send_CSTA_Retrieve_call(kDevice, &kCall, s); },
       Is<RetrieveCallArgument>()},
      {"Transfer_call", 16,
       [](D s) { return C3_Send_CSTA_Transfer_call(kDevice, &kCall, "305", &kOther, s); },
       Is<TransferCallArgument>()},
      {"Single_step_transfer", 50,
       [](D s) { return C3_Send_CSTA_Single_step_transfer(kDevice, &kCall, "305", s, 1); },
       Is<SingleStepTransArgument>(), false},
      {"deflectCall", 218,
       [](D s) { return C3_Send_CSTA_deflectCall(kDevice, &kCall, "305", s, "306", 1); },
       Is<DeflectCallArgument>(), false},
      {"directedPickupCall", 220,
       [](D s) { return C3_Send_CSTA_directedPickupCall(kDevice, nullptr, "305", s); },
       Is<DirectedPickupCallArgument>()},
      {"groupPickupCall", 221, [](D s) { return C3_Send_CSTA_groupPickupCall(kDevice, s); },
       Is<GroupPickupCallArgument>()},
      {"generateDigits", 232,
       [](D s) { return C3_Send_CSTA_generateDigits(kDevice, &kCall, "123#", s); },
       Is<GenerateDigitsArgument>()},
      {"Play_message", 502,
       [](D s) { return C3_Send_CSTA_Play_message(kDevice, &kCall, nullptr, s); },
       Is<PlayMessageArgument>()},

      {"Escape_MAINT", 51, [](D s) { return C3_Send_CSTA_Escape_MAINT(10, s); },
       Is<EscapeArgument>()},
      {"Monitor_start", 71, [](D s) { return C3_Send_CSTA_Monitor_start(kDevice, Filter(), s); },
       Is<MonitorStartArgument>()},
      {"change_MonitorFilter", 72,
       [](D s) { return C3_Send_CSTA_change_MonitorFilter(&kOther, Filter(), s); },
       Is<ChangeMonitorFilterArgument>()},
      {"Monitor_stop", 73, [](D s) { return C3_Send_CSTA_Monitor_stop(&kOther, s); },
       Is<MonitorStopArgument>()},
      {"Snapshot_device", 74, [](D s) { return C3_Send_CSTA_Snapshot_device(kDevice, s); },
       Is<SnapshotDeviceArgument>()},
      {"getLogicalDeviceInformation", 201,
       [](D s) { return C3_Send_CSTA_getLogicalDeviceInformation(kDevice, s); },
       Is<GetLogicalDeviceInformationArgument>()},
      {"getPhysicalDeviceInformation", 202,
       [](D s) { return C3_Send_CSTA_getPhysicalDeviceInformation(kDevice, s); },
       Is<GetPhysicalDeviceInformationArgument>()},
      {"getSwitchingFunctionCapabilities", 203,
       [](D s) { return C3_Send_CSTA_getSwitchingFunctionCapabilities(s); },
       Is<GetSwitchingFunctionCapsArgument>()},
      {"Button_press", 260, [](D s) { return C3_Send_CSTA_Button_press(kDevice, &kOneOctet, s); },
       Is<ButtonPressArgument>()},
      {"getButtonInformation_allButtons", 262,
       [](D s) { return C3_Send_CSTA_getButtonInformation_allButtons(kDevice, s); },
       Is<GetButtonInformationArgument>()},
      {"getButtonInformation_singleButton", 262,
       [](D s) { return C3_Send_CSTA_getButtonInformation_singleButton(kDevice, &kOneOctet, s); },
       Is<GetButtonInformationArgument>()},
      {"getHookswitchStatus", 264, [](D s) { return C3_Send_CSTA_getHookswitchStatus(kDevice, s); },
       Is<GetHookswitchStatusArgument>()},
      {"getMessageWaitingIndicator", 267,
       [](D s) { return C3_Send_CSTA_getMessageWaitingIndicator(kDevice, s); },
       Is<GetMessageWaitingIndicatorArgument>()},
      {"getMicrophoneMute", 269, [](D s) { return C3_Send_CSTA_getMicrophoneMute(kDevice, s); },
       Is<GetMicrophoneMuteArgument>()},
      {"getSpeakerMute", 271, [](D s) { return C3_Send_CSTA_getSpeakerMute(kDevice, s); },
       Is<GetSpeakerMuteArgument>()},
      {"getSpeakerVolume", 272, [](D s) { return C3_Send_CSTA_getSpeakerVolume(kDevice, s); },
       Is<GetSpeakerVolumeArgument>()},
      {"setDisplay", 274,
       [](D s) { return C3_Send_CSTA_setDisplay(kDevice, kDisplay, sizeof kDisplay, s); },
       Is<SetDisplayArgument>()},
      {"setLampMode", 276, [](D s) { return C3_Send_CSTA_setLampMode(kDevice, &kLamp, 3, s); },
       Is<SetLampModeArgument>()},
      {"setMessageWaitingIndicator", 277,
       [](D s) { return C3_Send_CSTA_setMessageWaitingIndicator(kDevice, 1, s); },
       Is<SetMessageWaitingIndicatorArgument>()},
      {"setMicrophoneMute", 279,
       [](D s) { return C3_Send_CSTA_setMicrophoneMute(kDevice, true, s); },
       Is<SetMicrophoneMuteArgument>()},
      {"setSpeakerMute", 281, [](D s) { return C3_Send_CSTA_setSpeakerMute(kDevice, false, s); },
       Is<SetSpeakerMuteArgument>()},
      {"setSpeakerVolume", 282,
       [](D s) { return C3_Send_CSTA_setSpeakerVolume(kDevice, &kOneOctet, 40, s); },
       Is<SetSpeakerVolumeArgument>()},
      {"getDoNotDisturb", 308, [](D s) { return C3_Send_CSTA_getDoNotDisturb(kDevice, s); },
       Is<GetDoNotDisturbArgument>()},
      {"getForwarding", 309, [](D s) { return C3_Send_CSTA_getForwarding(kDevice, s); },
       Is<GetForwardingArgument>()},
      {"setDoNotDisturb", 316, [](D s) { return C3_Send_CSTA_setDoNotDisturb(kDevice, 1, s); },
       Is<SetDoNotDisturbArgument>()},
      {"setForwarding", 317,
       [](D s) { return C3_Send_CSTA_setForwarding(kDevice, "305", 0, true, s); },
       Is<SetForwardingArgument>()},
  };
}

}  // namespace

// Returns a reference to one shared table, so callers must not keep changes in mind: it is const
// and lives until the program ends.
const std::vector<BuilderCall>& AllBuilders() {
  // A local static is built on the first call, whichever file that comes from, and so does not
  // depend on the order in which files initialise their globals.
  static const std::vector<BuilderCall> builders = MakeBuilders();
  return builders;
}

}  // namespace korvane::provider
