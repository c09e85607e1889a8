// Table-driven wire cases of the device feature types: each row decodes octets as one type
// and expects either a failure code (with its error text, where the failing decoder is one
// of these modules'), or a value that encodes back to the input (or to the given shortest,
// primitive re-encoding), copies deeply and prints.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvane/asn1/warnings.h"
#include "korvane/codec_testing/wire_case.h"
#include "korvane/gen/csta_agent_state_query.h"
#include "korvane/gen/csta_auditory_apparatus_button_press.h"
#include "korvane/gen/csta_auditory_settings.h"
#include "korvane/gen/csta_auditory_status_queries.h"
#include "korvane/gen/csta_call_back_services.h"
#include "korvane/gen/csta_display_button_queries.h"
#include "korvane/gen/csta_indicator_display_button_settings.h"
#include "korvane/gen/csta_lamp_hookswitch_queries.h"
#include "korvane/gen/csta_logical_feature_queries.h"
#include "korvane/gen/csta_logical_feature_settings.h"

namespace korvane::csta::test {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
namespace {

// The macro parameter supplies both the type and its bare name as a string, so a row cannot pair a
// type with another type's name. Inside the macro, T is this parameter and not the helper function
// T below.
#define TYPE(T) Of<CSTA3V6::T>(#T)

// One element: identifier, the content's length in short form, the content.
std::string T(const char* tag, std::initializer_list<std::string> parts) {
  // Parts are joined by single spaces, and the first part gets none in front of it.
  std::string content;
  for (const std::string& p : parts) content += (content.empty() ? "" : " ") + p;
  // The length is counted in octets after the hex text is parsed, not in characters. For T("30",
  // {D1, "01 01 FF"}) the content is 5 + 3 = 8 octets, so the result starts with 30 08. A nested
  // element counts with its own identifier and length.
  std::size_t n = Hex(content).size();
  // 127 (7F) is the largest length one short-form octet can carry, since 80 already marks the
  // indefinite form. Throwing stops a row from being built with a header that means something
  // else.
  if (n > 127) throw std::invalid_argument("element too long for the short form");
  // Two hex digits and the terminator need three characters, which holds because n is at most 127
  // here.
  char length[4];
  std::snprintf(length, sizeof length, "%02zX", n);
  // Empty content leaves out the trailing space, so an element without parts becomes "30 00".
  return std::string(tag) + " " + length + (content.empty() ? "" : " " + content);
}

// The whole device takes five octets: a SEQUENCE header, then the context identifier 80 with the
// single character 31. The lengths worked out for the tables below count it as 5.
const std::string D1 = "30 03 80 01 31";  // a device in the dialling-number form: "1"
// It differs from D1 in its last octet, so a re-encoding that swapped or repeated the two devices
// would not match the input.
const std::string D2 = "30 03 80 01 32";  // "2"

// The member name must be spelled as the decoder reports it. The text ends with a full stop and a
// newline, whereas the wrong-tag text ends with a newline and no full stop.
std::string Missing(const char* member) {
  return std::string("ERROR - SEQUENCE is missing non-optional elmt '") + member + "'.\n";
}
// The text opens with the name of the type whose decoder refused the identifier, so it also tells
// which level of a nested value failed.
std::string WrongTag(const char* type) { return std::string(type) + "::BDec: ERROR - wrong tag\n"; }
// Expected when octets remain in the content after the last member that could be matched. That
// covers surplus elements as well as optional members that arrive out of order.
const std::string kLength = "ERROR - Length discrepancy on sequence.\n";
// Expected when the identifier selects none of the alternatives, as with 30 00 given to a result
// that takes 05 or 7E.
const std::string kChoice = "ERROR - unexpected tag in CHOICE\n";

// Short names for the texts of the rows.
std::string M(const char* member) { return Missing(member); }
// W takes a type name while M takes a member name. Swapping them still compiles, but the expected
// text is then wrong.
std::string W(const char* type) { return WrongTag(type); }
std::string L() { return kLength; }
std::string C() { return kChoice; }
// It returns its argument unchanged. Its use in a row marks that the value is expected to encode
// to other octets than the input, in contrast to kSame.
std::string R(const std::string& reencoding) { return reencoding; }

// A row gives the type, the input octets, the expected code and the expected text or encoding. The
// codes run on through the types of a table: SetAgentStateResult uses -100 and -101, and
// SetAgentStateArgument goes on with -102 to -105. Codes such as -12 and -13 are paired with
// kNoText because they do not come from the decoders of these modules.
std::vector<WireCase> LogicalSettingCases() {
  // Members are matched in a fixed order, so a BOOLEAN ahead of the device reports device as
  // missing. In SetForwardingArgument the optional 0A 01 02 is accepted before the BOOLEAN, but
  // after it the same octets are left over and give the length discrepancy. A constructed string
  // is folded on encoding: A2 04 04 02 31 32 becomes 82 02 31 32, losing the two header octets of
  // its segment.
  return {
      {TYPE(SetRouteingModeArgument), T("30", {D1, "01 01 FF"}), 0, kSame},
      {TYPE(SetRouteingModeArgument), T("30", {D1, "01 01 FF", "7E 00"}), 0, kSame},
      {TYPE(SetRouteingModeArgument), T("30", {"01 01 FF", D1}), -100, M("device")},
      {TYPE(SetRouteingModeArgument), T("30", {D1, "02 01 01"}), -101, M("routeingMode")},
      {TYPE(SetRouteingModeArgument), T("30", {D1, "01 01 FF", "04 00"}), -102, L()},
      {TYPE(SetRouteingModeArgument), T("31", {D1, "01 01 FF"}), -103,
       W("SetRouteingModeArgument")},
      {TYPE(SetRouteingModeArgument), "30 80 " + D1 + " 01 01 FF 00 00", 0,
       R(T("30", {D1, "01 01 FF"}))},
      // an end-of-contents whose second octet is not zero fails after the last member
      {TYPE(SetRouteingModeArgument), "30 80 " + D1 + " 01 01 FF 7E 00 00 01", -12, kNoText},
      {TYPE(SetRouteingModeResult), "05 00", 0, kSame},
      {TYPE(SetRouteingModeResult), "7E 00", 0, kSame},
      {TYPE(SetRouteingModeResult), "30 00", -104, C()},
      {TYPE(SetRouteingModeResult), "05 01", -13, kNoText},
      {TYPE(SetAgentStateResult), "30 00", 0, kSame},
      {TYPE(SetAgentStateResult), "30 03 0A 01 02", 0, kSame},
      {TYPE(SetAgentStateResult), "30 05 0A 01 02 04 00", -100, L()},
      {TYPE(SetAgentStateResult), "31 00", -101, W("SetAgentStateResult")},
      {TYPE(SetAgentStateArgument), T("30", {D1, "0A 01 03"}), 0, kSame},
      {TYPE(SetAgentStateArgument), T("30", {D1, "0A 01 05"}), 0, kSame},
      {TYPE(SetAgentStateArgument), T("30", {D1, "0A 01 00", "A2 04 04 02 31 32"}), 0,
       R(T("30", {D1, "0A 01 00", "82 02 31 32"}))},
      {TYPE(SetAgentStateArgument), T("30", {D1, "0A 01 00", "82 02 31 32", "83 02 61 62", D2}), 0,
       kSame},
      {TYPE(SetAgentStateArgument), T("30", {"0A 01 03"}), -102, M("device")},
      {TYPE(SetAgentStateArgument), T("30", {D1, "01 01 FF"}), -103, M("requestedAgentState")},
      {TYPE(SetAgentStateArgument), T("30", {D1, "0A 01 03", "04 00"}), -104, L()},
      {TYPE(SetAgentStateArgument), T("31", {D1, "0A 01 03"}), -105, W("SetAgentStateArgument")},
      {TYPE(SetAutoAnswerArgument), T("30", {D1, "01 01 FF", "02 01 04"}), 0, kSame},
      {TYPE(SetAutoAnswerArgument), T("30", {D1, "02 01 04"}), -101, M("autoAnswerOn")},
      {TYPE(SetAutoAnswerResult), "04 00", -104, C()},
      {TYPE(SetAutoWorkModeArgument), T("30", {D1, "01 01 00", "02 02 01 2C"}), 0, kSame},
      {TYPE(SetAutoWorkModeArgument), T("31", {D1, "01 01 00"}), -103,
       W("SetAutoWorkModeArgument")},
      {TYPE(SetCallerIDStatusArgument), T("30", {D1, "01 01 FF"}), 0, kSame},
      {TYPE(SetCallerIDStatusResult), "30 00", -104, C()},
      {TYPE(SetDoNotDisturbResult), "30 00", -100, C()},
      {TYPE(SetDoNotDisturbResult), "05 01", -13, kNoText},
      {TYPE(SetDoNotDisturbResult), "05 00", 0, kSame},
      {TYPE(SetDoNotDisturbArgument), T("30", {D1, "01 01 FF", "23 04 03 02 06 80"}), 0,
       R(T("30", {D1, "01 01 FF", "03 02 06 80"}))},
      {TYPE(SetDoNotDisturbArgument), T("30", {D1, "01 01 00", "03 02 06 C0", T("30", {D1, D2})}),
       0, kSame},
      {TYPE(SetDoNotDisturbArgument), T("30", {D1, T("30", {D2})}), -102, M("doNotDisturbOn")},
      {TYPE(SetDoNotDisturbArgument), T("30", {D1, "01 01 FF", T("30", {D2}), "03 02 06 80"}), -103,
       L()},
      {TYPE(SetDoNotDisturbArgument), T("31", {D1, "01 01 FF"}), -104,
       W("SetDoNotDisturbArgument")},
      {TYPE(SetForwardingResult), "30 00", -104, C()},
      {TYPE(SetForwardingResult), "05 01", -13, kNoText},
      {TYPE(SetForwardingResult), "05 00", 0, kSame},
      {TYPE(SetForwardingArgument), T("30", {D1, "01 01 FF", "02 01 03"}), 0, kSame},
      {TYPE(SetForwardingArgument), T("30", {D1, "0A 01 02", "01 01 FF", D2, "02 01 03"}), 0,
       kSame},
      {TYPE(SetForwardingArgument), T("30", {D1, "01 01 FF", "0A 01 02"}), -102, L()},
      {TYPE(SetForwardingArgument), T("30", {D1, "0A 01 02", "02 01 03"}), -101,
       M("activateForward")},
  };
}

// The four argument types take the same two devices, so the failure rows are spelled out for
// CancelCallBackArgument and the other three are checked with a good value. A mistake confined to
// the failure path of one of those three would not show here.
std::vector<WireCase> CallBackCases() {
  // In the row that appends 04 00, those octets lie outside the element, whose length stays 05.
  // The decoder still looks at them for the second device and finds 04, which gives -101. Without
  // them the input ends at that point and the lower-level code -22 results. A third device matches
  // no member and is left over, hence -102.
  return {
      {TYPE(CancelCallBackArgument), T("30", {D1, D2, "7E 00"}), 0, kSame},
      {TYPE(CallBackNonCallRelatedArgument), T("30", {D1, D2}), 0, kSame},
      {TYPE(CallBackMessageNonCallRelatedArgument), T("30", {D1, D2}), 0, kSame},
      {TYPE(CancelCallBackMessageArgument), T("30", {D1, D2}), 0, kSame},
      // one device only: the identifier for targetDevice is read past the content
      {TYPE(CancelCallBackArgument), T("30", {D1}), -22, kNoText},
      {TYPE(CancelCallBackArgument), T("30", {D1}) + " 04 00", -101, M("targetDevice")},
      {TYPE(CancelCallBackArgument), T("30", {"7E 00", D1}), -100, M("originatingDevice")},
      {TYPE(CancelCallBackArgument), T("30", {D1, D2, D1}), -102, L()},
      {TYPE(CancelCallBackArgument), T("31", {D1, D2}), -103, W("CancelCallBackArgument")},
      {TYPE(CallBackNonCallRelatedResult), "05 00", 0, kSame},
      {TYPE(CallBackMessageNonCallRelatedResult), "7E 00", 0, kSame},
      {TYPE(CancelCallBackMessageResult), "30 00", -104, C()},
  };
}

// The INTEGER rows pin the shortest two's complement form. 02 02 00 80 is 128 and needs its
// leading zero octet, because 80 alone would be -128, while 02 01 FF is -1 and must stay one octet
// long.
std::vector<WireCase> LogicalQueryCases() {
  // A list may be empty but not absent: 30 02 30 00 decodes, while 31 in place of the list's 30
  // reports forwardingList as missing. With one entry the lengths add up from the inside: 3 octets
  // of BOOLEAN, 5 with the entry's header, 7 with the list's header. In GetDoNotDisturbResult the
  // BIT STRING has to come before the list, otherwise it is left over and gives -104.
  return {
      {TYPE(GetRouteingModeResult), "30 03 01 01 FF", 0, kSame},
      {TYPE(GetRouteingModeArgument), T("30", {D1}), 0, kSame},
      {TYPE(GetCallerIDStatusResult), "30 03 01 01 00", 0, kSame},
      {TYPE(GetAutoAnswerResult), "30 06 01 01 FF 02 01 04", 0, kSame},
      {TYPE(GetAutoAnswerResult), "30 07 01 01 FF 02 02 00 80", 0, kSame},
      {TYPE(GetAutoAnswerResult), "30 06 01 01 FF 02 01 FF", 0, kSame},
      {TYPE(GetAutoAnswerResult), "30 03 02 01 04", -103, M("autoAnswerOn")},
      {TYPE(GetAutoWorkModeResult), "30 07 01 01 FF 02 02 01 2C", 0, kSame},
      {TYPE(GetAutoWorkModeResult), "30 03 01 01 00", 0, kSame},
      {TYPE(GetDoNotDisturbResult), "30 07 01 01 FF 03 02 06 80", 0, kSame},
      {TYPE(GetDoNotDisturbResult), "30 09 01 01 FF 23 04 03 02 06 80", 0,
       "30 07 01 01 FF 03 02 06 80"},
      {TYPE(GetDoNotDisturbResult), "30 05 01 01 00 30 00", 0, kSame},
      {TYPE(GetDoNotDisturbResult), "30 09 01 01 00 30 00 03 02 06 80", -104, L()},
      {TYPE(GetDoNotDisturbResult), "31 03 01 01 00", -105, W("GetDoNotDisturbResult")},
      {TYPE(GetForwardingResult), "30 02 30 00", 0, kSame},
      {TYPE(GetForwardingResult), "30 07 30 05 30 03 01 01 FF", 0, kSame},
      {TYPE(GetForwardingResult), "30 02 31 00", -103, M("forwardingList")},
      {TYPE(GetForwardingResult), "31 02 30 00", -105, W("GetForwardingResult")},
      {TYPE(GetForwardingArgument), T("30", {"7E 00"}), -100, M("device")},
      {TYPE(GetForwardingArgument), T("30", {D1, D2}), -101, L()},
      {TYPE(GetForwardingArgument), T("31", {D1}), -102, W("GetForwardingArgument")},
      {TYPE(GetLastNumberDialedResult), T("30", {D1, "7E 00"}), 0, kSame},
      {TYPE(GetLastNumberDialedResult), T("30", {"7E 00"}), -103, M("numberDialed")},
  };
}

// The codes show which decoder failed. GetAgentStateArgument uses -100 to -102, AgentInfo -103 to
// -105, AgentStateEntry -106 to -108, and a missing agentStateList gives -109. A check added to
// one of these decoders must keep the codes of the others as the rows expect them.
std::vector<WireCase> AgentStateCases() {
  // The first entry holds a string, the BOOLEAN and a list with one agent info: 4 + 3 + 7 = 14
  // octets, hence 30 0E. The second holds just the BOOLEAN, 30 03. With their headers they take 16
  // + 5 = 21 octets, the list's length 15 in hex, and the list's own header makes the outer length
  // 23, or 17 in hex.
  const char* twoEntries =
      "30 17 30 15 30 0E 04 02 31 32 01 01 FF 30 05 30 03 0A 01 02 30 03 01 01 00";
  // AgentStateEntry refuses 31 with -108 when decoded on its own, yet the same identifier passes
  // inside the list and is written back as 30. The two optional members of AgentInfo must come as
  // 80 then 81 and in primitive form: reversed, or with A0 for 80, they are left over and give
  // -104.
  return {
      {TYPE(GetAgentStateResult), twoEntries, 0, kSame},
      {TYPE(GetAgentStateResult), "30 02 30 00", 0, kSame},
      {TYPE(GetAgentStateResult), "31 02 30 00", -111, W("GetAgentStateResult")},
      {TYPE(GetAgentStateResult), "30 02 31 00", -109, M("agentStateList")},
      // an entry under 0x31 is still read as an entry
      {TYPE(GetAgentStateResult), "30 07 30 05 31 03 01 01 00", 0, "30 07 30 05 30 03 01 01 00"},
      {TYPE(AgentInfo), "30 03 0A 01 02", 0, kSame},
      {TYPE(AgentInfo), "30 09 0A 01 03 80 01 00 81 01 00", 0, kSame},
      {TYPE(AgentInfo), "30 09 0A 01 03 80 01 04 81 01 05", 0, kSame},
      {TYPE(AgentInfo), T("30", {D1, "0A 01 01"}), 0, kSame},
      {TYPE(AgentInfo), "30 09 0A 01 03 81 01 01 80 01 00", -104, L()},
      {TYPE(AgentInfo), "30 03 80 01 00", -103, M("agentState")},
      {TYPE(AgentInfo), "30 06 0A 01 03 A0 01 00", -104, L()},
      {TYPE(AgentInfo), "31 03 0A 01 02", -105, W("AgentInfo")},
      {TYPE(AgentStateEntry), "30 0E 04 02 31 32 01 01 FF 30 05 30 03 0A 01 02", 0, kSame},
      {TYPE(AgentStateEntry), "30 0A 24 05 04 03 31 32 33 01 01 FF", 0,
       "30 08 04 03 31 32 33 01 01 FF"},
      {TYPE(AgentStateEntry), "30 06 04 01 31 0A 01 02", -106, M("loggedOnState")},
      {TYPE(AgentStateEntry), "30 05 01 01 FF 04 00", -107, L()},
      {TYPE(AgentStateEntry), "31 03 01 01 FF", -108, W("AgentStateEntry")},
      {TYPE(GetAgentStateArgument), T("30", {"7E 00"}), -100, M("device")},
      {TYPE(GetAgentStateArgument), T("30", {D1, D2, "7E 00"}), 0, kSame},
      {TYPE(GetAgentStateArgument), T("30", {D1, D2, D1}), -101, L()},
      {TYPE(GetAgentStateArgument), T("31", {D1}), -102, W("GetAgentStateArgument")},
  };
}

// The speaker volume and the microphone gain are choices without a wrapper of their own, and the
// speaker volume is accepted as either 02 or 0A. An identifier that fits no alternative therefore
// reports the member as missing rather than an unexpected choice tag.
std::vector<WireCase> AuditorySettingCases() {
  // The ringer's choice sits inside the wrapper A2. Once A2 is seen the member counts as present,
  // so a wrong identifier inside it fails in the choice, with -109. In the nested indefinite row
  // the first 00 00 closes A2 and the second closes the outer element, and both come back with
  // definite lengths. Putting 81 before 0A leaves the 0A over, which gives -102.
  return {
      {TYPE(SetSpeakerVolumeArgument), T("30", {D1, "04 01 01", "02 01 05"}), 0, kSame},
      {TYPE(SetSpeakerVolumeArgument), T("30", {D1, "04 01 01", "0A 01 01"}), 0, kSame},
      {TYPE(SetSpeakerVolumeArgument), T("30", {D1, "04 01 01", "7E 00"}), -102,
       M("speakerVolume")},
      {TYPE(SetSpeakerVolumeArgument), T("30", {D1, "02 01 05"}), -101, M("auditoryApparatus")},
      {TYPE(SetSpeakerVolumeArgument), T("31", {D1, "04 01 01", "02 01 05"}), -104,
       W("SetSpeakerVolumeArgument")},
      {TYPE(SetSpeakerVolumeResult), "04 00", -105, C()},
      {TYPE(SetSpeakerMuteArgument), T("30", {D1, "04 01 01", "01 01 FF"}), 0, kSame},
      {TYPE(SetSpeakerMuteArgument), T("30", {D1, "04 01 01", "02 01 01"}), -102,
       M("speakerMuteOn")},
      {TYPE(SetMicrophoneMuteArgument), T("30", {D1, "04 01 01", "01 01 00"}), 0, kSame},
      {TYPE(SetMicrophoneMuteResult), "04 00", -105, C()},
      {TYPE(SetMicrophoneGainArgument), T("30", {D1, "04 01 01", "0A 01 00"}), 0, kSame},
      {TYPE(SetMicrophoneGainArgument), T("30", {D1, "04 01 01", "01 01 00"}), -102,
       M("microphoneGain")},
      {TYPE(SetRingerStatusArgument), T("30", {D1, "04 01 01", "A2 03 02 01 05"}), 0, kSame},
      {TYPE(SetRingerStatusArgument), T("30", {D1, "04 01 01", "A2 03 05 01 05"}), -109,
       kChoice.c_str()},
      {TYPE(SetRingerStatusArgument),
       T("30", {D1, "04 01 01", "0A 01 00", "81 01 02", "A2 03 0A 01 00", "7E 00"}), 0, kSame},
      {TYPE(SetRingerStatusArgument), T("30", {D1, "04 01 01"}), 0, kSame},
      {TYPE(SetRingerStatusArgument), "30 80 " + D1 + " 04 01 01 00 00", 0,
       R(T("30", {D1, "04 01 01"}))},
      {TYPE(SetRingerStatusArgument), "30 80 " + D1 + " 04 01 01 A2 80 02 01 05 00 00 00 00", 0,
       R(T("30", {D1, "04 01 01", "A2 03 02 01 05"}))},
      {TYPE(SetRingerStatusArgument), T("30", {D1, "04 01 01", "81 01 02", "0A 01 00"}), -102, L()},
      {TYPE(SetRingerStatusArgument), T("30", {D1, "01 01 00"}), -101, M("ringer")},
      {TYPE(SetRingerStatusArgument), T("31", {D1, "04 01 01"}), -103,
       W("SetRingerStatusArgument")},
      {TYPE(SetRingerStatusResult), "04 00", -104, C()},
      {TYPE(SetRingerStatusResult), "05 00", 0, kSame},
  };
}

// SetLampModeArgument may hold two INTEGERs with the same identifier 02, which position alone
// tells apart: the first is the required lampMode, the second a later optional member. An
// ENUMERATED may stand between them, but in place of lampMode it gives -102.
std::vector<WireCase> IndicatorDisplayButtonSettingCases() {
  // In the constructed display text 36, the segments must be octet strings with identifier 04: two
  // segments of two octets, eight octets in all, come back as 16 04 41 42 43 44. A segment that
  // carries 16 itself fails with -16. In SetDisplayArgument 82 belongs after the text, so when it
  // comes first contentsOfDisplay is reported missing. In SetButtonInformationArgument the text 16
  // must precede the second device.
  return {
      {TYPE(SetMessageWaitingIndicatorArgument), T("30", {D1, "01 01 FF"}), 0, kSame},
      {TYPE(SetMessageWaitingIndicatorArgument), T("30", {D1, "01 01 FF", D2}), 0, kSame},
      {TYPE(SetMessageWaitingIndicatorArgument), T("30", {D1, D2}), -101, M("messageWaitingOn")},
      {TYPE(SetMessageWaitingIndicatorResult), "04 00", -104, C()},
      {TYPE(SetLampModeArgument), T("30", {D1, "04 01 01", "02 01 03"}), 0, kSame},
      {TYPE(SetLampModeArgument), T("30", {D1, "04 01 01", "02 01 03", "02 01 01"}), 0, kSame},
      {TYPE(SetLampModeArgument), T("30", {D1, "04 01 01", "02 01 03", "0A 01 02", "02 01 01"}), 0,
       kSame},
      {TYPE(SetLampModeArgument), T("30", {D1, "04 01 01", "0A 01 01"}), -102, M("lampMode")},
      {TYPE(SetLampModeArgument), T("30", {D1, "02 01 03"}), -101, M("lamp")},
      {TYPE(SetLampModeResult), "04 00", -105, C()},
      {TYPE(SetHookswitchStatusArgument), T("30", {D1, "04 01 01", "01 01 FF"}), 0, kSame},
      {TYPE(SetHookswitchStatusArgument), T("30", {D1, "04 01 01", "04 01 02"}), -102,
       M("hookswitchOnHook")},
      {TYPE(SetHookswitchStatusResult), "04 00", -105, C()},
      {TYPE(SetDisplayArgument), T("30", {D1, "81 01 02", "16 02 41 42"}), 0, kSame},
      {TYPE(SetDisplayArgument),
       T("30", {D1, "04 01 01", "80 01 00", "81 01 02", "16 02 41 42", "82 01 01", "7E 00"}), 0,
       kSame},
      {TYPE(SetDisplayArgument), T("30", {D1, "82 01 01", "16 02 41 42"}), -101,
       M("contentsOfDisplay")},
      {TYPE(SetDisplayArgument), T("30", {D1, "36 08 04 02 41 42 04 02 43 44"}), 0,
       R(T("30", {D1, "16 04 41 42 43 44"}))},
      {TYPE(SetDisplayArgument), T("30", {D1, "36 04 16 02 41 42"}), -16, kNoText},
      {TYPE(SetDisplayArgument), T("31", {D1, "16 02 41 42"}), -103, W("SetDisplayArgument")},
      {TYPE(SetDisplayResult), "04 00", -104, C()},
      {TYPE(SetButtonInformationArgument), T("30", {D1, "04 01 05", D2}), 0, kSame},
      {TYPE(SetButtonInformationArgument), T("30", {D1, "04 01 05", "36 03 04 01 41", D2}), 0,
       R(T("30", {D1, "04 01 05", "16 01 41", D2}))},
      {TYPE(SetButtonInformationArgument), T("30", {D1, "04 01 05", D2, "16 01 41"}), -102, L()},
      {TYPE(SetButtonInformationResult), "04 00", -104, C()},
  };
}

// The second volume is 200, written 02 02 00 C8, because C8 alone would read as -56. That makes
// the second entry one octet longer than the first: 8 + 9 = 17 octets give the list's length 11 in
// hex, and 19 gives the outer 13.
std::vector<WireCase> AuditoryStatusQueryCases() {
  // GetMessageWaitingIndicatorResult also has two BOOLEANs separated by position. The first is
  // required and is enough by itself, and a device may stand between the two. A result that begins
  // with the device fails with -103 because the required BOOLEAN has to come first.
  return {
      {TYPE(SpeakerVolumeListSeq), "30 06 04 01 01 02 01 32", 0, kSame},
      {TYPE(SpeakerVolumeListSeq), "30 07 04 01 02 02 02 00 C8", 0, kSame},
      {TYPE(SpeakerVolumeListSeq), "31 03 04 01 01", -102, W("SpeakerVolumeListSeq")},
      {TYPE(GetSpeakerVolumeResult),
       "30 13 30 11 30 06 04 01 01 02 01 32 30 07 04 01 02 02 02 00 C8", 0, kSame},
      {TYPE(GetSpeakerVolumeResult), "30 02 30 00", 0, kSame},
      {TYPE(GetSpeakerVolumeResult), "30 02 31 00", -106, M("speakerVolumeList")},
      {TYPE(GetSpeakerVolumeArgument), T("30", {D1}), 0, kSame},
      {TYPE(GetSpeakerVolumeArgument), T("30", {D1, "04 01 01", "7E 00"}), 0, kSame},
      {TYPE(GetSpeakerVolumeArgument), T("30", {"04 01 01"}), -103, M("device")},
      {TYPE(MicrophoneGainListSeq), "30 03 04 01 01", 0, kSame},
      {TYPE(GetMicrophoneGainResult), "30 07 30 05 30 03 04 01 01", 0, kSame},
      {TYPE(SpeakerMuteListSeq), "30 06 04 01 01 01 01 FF", 0, kSame},
      // the first entry lacks its BOOLEAN: the second entry's 0x30 is met in its place
      {TYPE(GetSpeakerMuteResult), "30 0C 30 0A 30 03 04 01 01 30 03 04 01 02", -101,
       M("speakerMuteOn")},
      {TYPE(MicrophoneMuteListSeq), "30 06 04 01 01 01 01 00", 0, kSame},
      {TYPE(GetMicrophoneMuteResult), "30 0A 30 08 30 06 04 01 01 01 01 00", 0, kSame},
      {TYPE(GetMicrophoneMuteResult), "31 02 30 00", -109, W("GetMicrophoneMuteResult")},
      {TYPE(RingerStatusListSeq), "30 09 04 01 01 0A 01 00 80 01 03", 0, kSame},
      {TYPE(RingerStatusListSeq), "30 0C 04 01 01 0A 01 01 82 01 05 80 01 03", -102, L()},
      {TYPE(RingerStatusListSeq), "30 06 04 01 01 80 01 03", -101, M("ringMode")},
      {TYPE(GetRingerStatusResult), "31 02 30 00", -109, W("GetRingerStatusResult")},
      {TYPE(GetMessageWaitingIndicatorResult), "30 06 01 01 FF 01 01 00", 0, kSame},
      {TYPE(GetMessageWaitingIndicatorResult), "30 03 01 01 00", 0, kSame},
      {TYPE(GetMessageWaitingIndicatorResult), T("30", {"01 01 FF", D1, "01 01 FF", "7E 00"}), 0,
       kSame},
      {TYPE(GetMessageWaitingIndicatorResult), T("30", {D1}), -103, M("messageWaitingOn")},
      {TYPE(GetMessageWaitingIndicatorArgument), T("31", {D1}), -102,
       W("GetMessageWaitingIndicatorArgument")},
  };
}

// The same octets 30 05 30 00 04 01 02 are valid for GetLampModeResult and a length discrepancy
// for GetLampInformationResult: the first type takes an octet string after its list and the second
// does not. The pair guards against giving both results the same layout.
std::vector<WireCase> LampHookswitchQueryCases() {
  // Folding a constructed member also shortens the enclosing lengths. In LampModeListSeq, A2 03 04
  // 01 05 becomes 82 01 05, two octets fewer, so the outer length drops from 11 to 0F in hex. In
  // the LampModeListSeq row 30 03 04 01 01 04 00 the last two octets lie beyond the stated length,
  // but are still read as the identifier for lampMode and refused with -101.
  return {
      {TYPE(HookswitchStatusListSeq), "30 06 04 01 01 01 01 FF", 0, kSame},
      {TYPE(HookswitchStatusListSeq), "30 06 04 01 01 02 01 00", -101, M("hookswitchOnHook")},
      {TYPE(HookswitchStatusListSeq), "30 80 04 01 01 01 01 FF 00 01", -12, kNoText},
      {TYPE(HookswitchStatusListSeq), "30 80 04 01 01 01 01 FF 00 00", 0,
       "30 06 04 01 01 01 01 FF"},
      {TYPE(GetHookswitchStatusResult), "30 0A 30 08 30 06 04 01 01 01 01 FF", 0, kSame},
      {TYPE(GetHookswitchStatusArgument), T("30", {D1}), 0, kSame},
      {TYPE(GetLampInformationResult), "30 02 30 00", 0, kSame},
      {TYPE(GetLampInformationResult), "30 05 30 00 04 01 02", -107, L()},
      {TYPE(GetLampModeResult), "30 05 30 00 04 01 02", 0, kSame},
      {TYPE(GetLampModeResult), "31 02 30 00", -109, W("GetLampModeResult")},
      {TYPE(LampModeListSeq), "30 09 04 01 01 02 01 03 81 01 01", 0, kSame},
      {TYPE(LampModeListSeq), "30 11 04 01 01 02 01 03 80 01 02 81 01 01 A2 03 04 01 05", 0,
       "30 0F 04 01 01 02 01 03 80 01 02 81 01 01 82 01 05"},
      {TYPE(LampModeListSeq), "30 0C 04 01 01 02 01 03 81 01 01 80 01 01", -102, L()},
      {TYPE(LampModeListSeq), "30 03 04 01 01 04 00", -101, M("lampMode")},
      {TYPE(LampListSeq), "30 06 04 01 01 02 01 01", 0, kSame},
      {TYPE(LampListSeq), "30 0C 04 01 01 A0 04 04 02 41 42 81 01 07", 0,
       "30 0A 04 01 01 80 02 41 42 81 01 07"},
      {TYPE(LampListSeq), "31 03 04 01 01", -102, W("LampListSeq")},
      {TYPE(GetLampModeArgument), "30 03 04 01 01", -104, M("device")},
  };
}

// DisplayListSeq has two required INTEGERs in a row after the octet string, again known by
// position, so a single one reports logicalColumns as missing. Then come the optional 80 to 83,
// the optional 0A and the required text 16. The longest row fills these places: eight elements of
// 3 octets and one of 4 make 28, or 1C in hex.
std::vector<WireCase> DisplayButtonQueryCases() {
  // An 80 that follows 0A comes too late and stands where the text is expected, which gives -103.
  // Placed after the text it is left over instead, which gives -104. In ButtonListSeq, A3 05 80 03
  // 31 32 33 comes back unchanged: A3 wraps a complete tagged element, not string segments, so
  // there is nothing to fold.
  return {
      {TYPE(DisplayListSeq), "30 10 04 01 01 02 01 02 02 01 18 0A 01 00 16 02 41 42", 0, kSame},
      {TYPE(DisplayListSeq),
       "30 1C 04 01 01 02 01 02 02 01 18 80 01 04 81 01 28 82 01 00 83 01 00 0A 01 00 16 02 41 "
       "42",
       0, kSame},
      {TYPE(DisplayListSeq), "30 13 04 01 01 02 01 02 02 01 18 02 01 05 16 02 41 42", -103,
       M("contentsOfDisplay")},
      {TYPE(DisplayListSeq), "30 13 04 01 01 02 01 02 02 01 18 0A 01 00 80 01 01 16 02 41 42", -103,
       M("contentsOfDisplay")},
      {TYPE(DisplayListSeq), "30 13 04 01 01 02 01 02 02 01 18 0A 01 00 16 02 41 42 80 01 01", -104,
       L()},
      {TYPE(DisplayListSeq), "30 06 04 01 01 02 01 02 16 00", -102, M("logicalColumns")},
      {TYPE(DisplayListSeq), "30 80 04 01 01 02 01 02 02 01 18 16 02 41 42 00 01", -12, kNoText},
      {TYPE(DisplayListSeq), "31 03 04 01 01", -105, W("DisplayListSeq")},
      {TYPE(GetDisplayResult), "30 02 30 00", 0, kSame},
      {TYPE(GetDisplayResult), "31 02 30 00", -111, W("GetDisplayResult")},
      {TYPE(GetDisplayArgument), T("30", {"04 01 01"}), -106, M("device")},
      {TYPE(ButtonListSeq), "30 0A 04 01 05 82 02 31 32 85 01 FF", 0, kSame},
      {TYPE(ButtonListSeq), "30 12 04 01 05 82 02 31 32 85 01 FF 30 06 04 01 01 04 01 02", 0,
       kSame},
      {TYPE(ButtonListSeq), "30 0A 04 01 05 A3 05 80 03 31 32 33", 0, kSame},
      {TYPE(ButtonListSeq), "30 0A 04 01 05 85 01 FF 82 02 31 32", -104, L()},
      {TYPE(ButtonListSeq), "30 03 82 01 31", -103, M("button")},
      {TYPE(ButtonListSeq), "31 03 04 01 05", -105, W("ButtonListSeq")},
      {TYPE(GetButtonInformationResult), "30 0E 30 0C 30 0A 04 01 05 82 02 31 32 85 01 FF", 0,
       kSame},
      {TYPE(GetButtonInformationResult), "30 02 31 00", -106, M("buttonList")},
      {TYPE(GetButtonInformationArgument), T("30", {D1, "04 01 05", "7E 00"}), 0, kSame},
      {TYPE(GetButtonInformationArgument), T("31", {D1}), -102, W("GetButtonInformationArgument")},
  };
}

// Here T nests three deep. Each apparatus has 21 octets of content and 23 with its header, so the
// list holds 46 (2E) and the result 48 (30), well inside the short form that T can write.
std::vector<WireCase> ApparatusAndButtonPressCases() {
  // The first content octet of a BIT STRING counts the unused bits. 03 F8 is the five bits 11111,
  // 03 00 is five zero bits and 06 00 is two zero bits. The zero cases show that trailing zero
  // bits are kept and the bit count survives encoding.
  std::string speaker =
      T("30", {"04 01 01", "0A 01 00", "03 02 03 F8", "03 02 03 00", "03 02 06 00", "04 01 01"});
  // These patterns are mixed, 10100, 10001 and 01, so that reversed bit order or a mix-up between
  // the three BIT STRING members would change the octets.
  std::string handset =
      T("30", {"04 01 02", "0A 01 01", "03 02 03 A0", "03 02 03 88", "03 02 06 40", "04 01 02"});
  // Folding 24 03 04 01 05 inside the argument must not disturb the element after it: 7E 00 is
  // still found and written. A second octet string after the button matches no member and is left
  // over, giving -102.
  return {
      {TYPE(ButtonPressArgument), T("30", {D1, "04 01 05"}), 0, kSame},
      {TYPE(ButtonPressArgument), T("30", {D1, "24 03 04 01 05", "7E 00"}), 0,
       R(T("30", {D1, "04 01 05", "7E 00"}))},
      {TYPE(ButtonPressArgument), T("30", {D1, "7E 00"}), -101, M("button")},
      {TYPE(ButtonPressArgument), T("30", {D1, "04 01 05", "04 01 06"}), -102, L()},
      {TYPE(ButtonPressArgument), T("31", {D1, "04 01 05"}), -103, W("ButtonPressArgument")},
      {TYPE(ButtonPressResult), "05 00", 0, kSame},
      {TYPE(ButtonPressResult), "30 00", -104, C()},
      {TYPE(GetAuditoryApparatusInformationResult), "30 02 30 00", 0, kSame},
      {TYPE(GetAuditoryApparatusInformationResult), T("30", {T("30", {speaker, handset})}), 0,
       kSame},
      {TYPE(GetAuditoryApparatusInformationResult), "31 02 30 00", -105,
       W("GetAuditoryApparatusInformationResult")},
      {TYPE(GetAuditoryApparatusInformationResult), "30 02 04 00", -103,
       M("auditoryApparatusList")},
      {TYPE(GetAuditoryApparatusInformationArgument), T("30", {"04 01 01"}), -100, M("device")},
      {TYPE(GetAuditoryApparatusInformationArgument), T("30", {D1, "04 01 01"}), 0, kSame},
  };
}

// The table is built inside the running test, so an exception from T while a row is assembled
// fails that test and not the start of the program.
void RunRows(const std::vector<WireCase>& cases) { ExpectWireCases(cases); }

// A table runs only if a test here passes it to RunRows, so a new table function needs a test of
// its own.
TEST(DeviceFeatureWire, LogicalFeatureSettings) { RunRows(LogicalSettingCases()); }
TEST(DeviceFeatureWire, CallBackServices) { RunRows(CallBackCases()); }
TEST(DeviceFeatureWire, LogicalFeatureQueries) { RunRows(LogicalQueryCases()); }
TEST(DeviceFeatureWire, AgentStateQuery) { RunRows(AgentStateCases()); }
TEST(DeviceFeatureWire, AuditorySettings) { RunRows(AuditorySettingCases()); }
TEST(DeviceFeatureWire, IndicatorDisplayAndButtonSettings) {
  RunRows(IndicatorDisplayButtonSettingCases());
}
TEST(DeviceFeatureWire, AuditoryStatusQueries) { RunRows(AuditoryStatusQueryCases()); }
TEST(DeviceFeatureWire, LampAndHookswitchQueries) { RunRows(LampHookswitchQueryCases()); }
TEST(DeviceFeatureWire, DisplayAndButtonQueries) { RunRows(DisplayButtonQueryCases()); }
TEST(DeviceFeatureWire, AuditoryApparatusAndButtonPress) {
  RunRows(ApparatusAndButtonPressCases());
}

// An end-of-contents with a non-zero second octet that ends the content early only warns.
TEST(DeviceFeatureWire, EarlyEndOfContentsWithNonZeroOctetWarns) {
  // The capture has to exist before the decode, since the warning is raised during it.
  korvane::asn1::AsnWarningCapture warnings;
  CSTA3V6::SetRouteingModeArgument value;
  // After the BOOLEAN the decoder looks for the optional last member and meets 00, which it takes
  // as the end of the content. The following 01 then just warns. When the last member has been
  // read, as in the table row with 7E 00 before 00 01, the end is checked strictly and the decode
  // fails with -12.
  DecodeResult outcome = DecodeForTest(value, Hex("30 80 " + D1 + " 01 01 FF 00 01"));
  EXPECT_EQ(outcome.code, 0) << outcome.errorText;
  // The end-of-contents octets must not be mistaken for the optional member.
  EXPECT_EQ(value.extensions, nullptr);
  // This must stop the test on failure, because the next line indexes the first captured line.
  ASSERT_EQ(warnings.Lines().size(), 1u);
  EXPECT_EQ(warnings.Lines()[0], "Warning - second octet of EOC not zero");
}

}  // namespace
}  // namespace korvane::csta::test
