// The phone requests: volume, gain, hookswitch, lamp, display and data. Each but the data
// becomes one or two physical-device-feature requests for the station's device; only the
// last invoke of a request carries TAPI's request id, so the request completes once.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "korvane/gen/operations.h"
#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/switch_lookups.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_requests/device_requests.h"
#include "korvane/provider_tsp/phone_devices.h"
#include "korvane/provider_tsp/request_frame.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/tapi/tspi.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;
namespace platform = korvane::platform;

namespace korvane::provider {
namespace {
// The feature values go into the RequestedFeature of a request's record and so into the invoke
// table. The two volume invokes share one operation there, so the feature is what tells them
// apart.
constexpr DWORD kFirstApparatusFeature = 0x1000;
constexpr DWORD kSecondApparatusFeature = 0x800;
constexpr DWORD kDisplayFeature = 8;
// Dividing by 656 and adding 1 keeps the result inside the PBX's range: 0 gives 1, and 0xFFFF
// (65535) gives 99 + 1 = 100.
constexpr DWORD kVolumeStep = 656;  // TAPI's 0 .. 0xFFFF onto the PBX's 1 .. 100
constexpr DWORD kFullGain = 0x7FFF;
// Limits both the column TAPI may name and the octets kept in szDisplay.
constexpr DWORD kDisplayColumns = 24;
constexpr std::uint8_t kClearDisplay = 0x7F;
constexpr DWORD kTcpIpPort = 9;
constexpr DWORD kDisplayLimitTcpIp = 50;
constexpr DWORD kDisplayLimitOther = 25;

// The station phone a request is for, past the common checks.
struct RequestPhone {
  DWORD i = 0;
  // Points into Core().PhoneTable and is not owned. It is set only when FindRequestPhone returns
  // 0.
  PHONE_STRUCTURE* phone = nullptr;
  DWORD dwSwitchID = 0;
  // The station's number. The send lambdas hand out its c_str(), so the target must outlive them.
  std::string device;
};

// Steps 1 to 3 of every request but the data: a connected station phone whose line is in
// service; volume, gain and hookswitch also refuse a suspended phone.
LONG FindRequestPhone(std::string_view function, tapi::HDRVPHONE hdPhone, bool refuseSuspended,
                      RequestPhone* target) {
  // The step number passed to TspiError tells refusals with the same TAPI code apart, so keep it
  // in line with the order of the checks.
  if (hdPhone == nullptr) return TspiError(function, 1, tapi::PHONEERR_OPERATIONFAILED);
  const std::optional<PhoneDevice> device = OpenPhoneOf(hdPhone);
  if (!device) return TspiError(function, 1, tapi::PHONEERR_OPERATIONFAILED);
  // Index i below is used for the station tables, so an extended phone has to be turned away
  // before it is taken as one.
  if (device->extended) return TspiError(function, 1, tapi::PHONEERR_OPERATIONUNAVAIL);
  const DWORD i = device->index;
  if (!LineInService(i)) return TspiError(function, 2, tapi::PHONEERR_RESOURCEUNAVAIL);
  PHONE_STRUCTURE& phone = *Core().PhoneTable[i];
  // Lamp and display pass refuseSuspended as false, so they still work while a phone waits for its
  // initial queries; volume, gain and hookswitch do not.
  if ((phone.dwStatusFlags & tapi::PHONESTATUSFLAGS_CONNECTED) == 0 ||
      (refuseSuspended && (phone.dwStatusFlags & tapi::PHONESTATUSFLAGS_SUSPENDED) != 0)) {
    return TspiError(function, 3, tapi::PHONEERR_INVALPHONESTATE);
  }
  // The target is filled only after the last check, so a refused request leaves it at its
  // defaults.
  target->i = i;
  target->phone = &phone;
  target->dwSwitchID = SwitchOfStation(i);
  target->device = StationNumberOf(i);
  return 0;
}

// Step 5: the switch and the queue.
LONG PassPhoneGate(std::string_view function, const RequestPhone& target) {
  // The switch is checked before the queue, and its failure becomes a phone error here. The queue
  // check's own code is passed on unchanged, with 0 meaning go on.
  if (!CheckPhoneSwitch(function, target.i))
    return TspiError(function, 5, tapi::PHONEERR_OPERATIONFAILED);
  return CheckPhoneQueue(function, target.i);
}

// Steps 1 to 6 of volume, gain and hookswitch.
LONG PassPrologue(std::string_view function, tapi::HDRVPHONE hdPhone, RequestPhone* target) {
  if (LONG refused = FindRequestPhone(function, hdPhone, true, target); refused != 0)
    return refused;
  if (LONG refused = PassPhoneGate(function, *target); refused != 0) return refused;
  // Tested last, so a bad handle or state is reported as such even on a phase 2 link. Display does
  // not use this prologue, because it can complete without phase 3.
  if (!Core().bPhase3Csta) return TspiError(function, 6, tapi::PHONEERR_OPERATIONUNAVAIL);
  return 0;
}

// A request id of 0 marks an invoke that another one follows. RecordSentRequest then returns 0
// once it is sent, so a caller reads any other value as a refusal; for the last invoke the TAPI id
// itself is returned. kPhoneRequest makes a failed send come back as a PHONEERR code.
RequestRecord PhoneRecord(LONG operation, DWORD dwRequestID, DWORD i, DWORD feature = 0) {
  return {operation, dwRequestID, i, feature, kPhoneRequest};
}

// Sends one invoke of a request and records it; the request's refusal when it was not sent.
template <typename Build>
LONG SendPhoneInvoke(std::string_view function, const RequestRecord& record, Build&& build) {
  // The lock covers both the send and the entry in the invoke table, so no thread that takes the
  // same lock can find the invoke sent but not yet recorded.
  std::lock_guard nested(Core().CRITICALSECTIONFORALLTSPIAPI);
  // build() sends the request and yields its invoke id, where 0 means that nothing was sent.
  return RecordSentRequest(function, record, build());
}

// The apparatus is a by-value parameter so that id has an octet to point at. SendPhoneInvoke runs
// the lambda before it returns, so that octet and the captured references are still alive when
// used.
LONG SetSpeakerVolume(std::string_view function, const RequestPhone& target, std::uint8_t apparatus,
                      std::int32_t volume, const RequestRecord& record) {
  const CstaIdentifier id(&apparatus, 1);
  return SendPhoneInvoke(function, record, [&] {
    return C3_Send_CSTA_setSpeakerVolume(target.device.c_str(), &id, volume, target.dwSwitchID);
  });
}

// The hookswitch devices and modes TAPI may set, and the mutes they take, in order.
struct HookswitchSetting {
  bool speakerDevice;  // SPEAKER alone; else HANDSET, alone or with others
  DWORD mode;
  // Empty means that the speaker is left as it is and only the microphone invoke goes out.
  std::optional<bool> speakerMute;
  bool microphoneMute;
};
// A pair without a row is refused as an invalid mode. HANDSET with ONHOOK has none, for instance,
// while SPEAKER with ONHOOK mutes both the speaker and the microphone.
constexpr HookswitchSetting kHookswitchSettings[] = {
    {false, tapi::PHONEHOOKSWITCHMODE_SPEAKER, std::nullopt, true},
    {false, tapi::PHONEHOOKSWITCHMODE_MICSPEAKER, std::nullopt, false},
    {true, tapi::PHONEHOOKSWITCHMODE_ONHOOK, true, true},
    {true, tapi::PHONEHOOKSWITCHMODE_MIC, true, false},
    {true, tapi::PHONEHOOKSWITCHMODE_SPEAKER, false, true},
    {true, tapi::PHONEHOOKSWITCHMODE_MICSPEAKER, false, false},
};

// TAPI's lamp modes the PBX knows, with its own values.
struct LampMode {
  DWORD tapiMode;
  std::int32_t cstaMode;
};
// Looked up by the TAPI mode, so the order of the rows does not matter, but a mode missing here is
// refused.
constexpr LampMode kLampModes[] = {
    {tapi::PHONELAMPMODE_OFF, 2},           {tapi::PHONELAMPMODE_STEADY, 3},
    {tapi::PHONELAMPMODE_WINK, 4},          {tapi::PHONELAMPMODE_FLUTTER, 1},
    {tapi::PHONELAMPMODE_BROKENFLUTTER, 0},
};

// The display limit is a warning only: the request goes on.
void CheckDisplayLimit(DWORD i, const std::uint8_t* text, DWORD size) {
  // The caller sets bDisplayInUse before this call, so the count includes the phone being served.
  // With port value 9 the 50th phone passes quietly and the 51st causes the warning.
  DWORD count = 0;
  for (const auto& phone : Core().PhoneTable) {
    // Table entries can be null, so each is tested before its flag is read.
    if (phone && phone->bDisplayInUse != 0) ++count;
  }
  const DWORD limit = Core().XeltCfg.dwPort == kTcpIpPort ? kDisplayLimitTcpIp : kDisplayLimitOther;
  if (count <= limit) return;
  const std::string words =
      FormatText("%ld devices allowed, %ld devices currently used, iPhone = %ld",
                 static_cast<int>(limit), static_cast<int>(count), static_cast<int>(i));
  DebugText("\n\nXelt_3rd.TSP: WARNING, TSPI_phoneSetDisplay, %s\n\n", words.c_str());
  // The display text itself goes along as the event's raw data, size octets of it.
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_WARNING_TYPE, 15, 2005, words.c_str(),
                size, text);
}

// The members of the station's group, with the group's switch; none when the station is
// no configured group.
struct GroupMembers {
  // The group's own switch, which may differ from the station's. The display requests for the
  // members go to this one.
  DWORD dwSwitchID = 0;
  std::vector<std::string> numbers;
};
// An empty optional and an empty member list have the same effect in SendDisplay: only the station
// itself gets the text.
std::optional<GroupMembers> GroupMembersOf(DWORD i) {
  const std::string_view group = Core().StationGroupNumber[i].View();
  if (group.empty()) return std::nullopt;
  // Switch 0 is a valid answer, so only a negative value means that the group is unknown.
  const int groupSwitch = fn_xlt_GetMorvaIDForGroup(group);
  if (groupSwitch < 0) return std::nullopt;
  GroupMembers members;
  members.dwSwitchID = static_cast<DWORD>(groupSwitch);
  ConfigClient().ConfigNotificationClient.FindAllGroupMembers(group, &members.numbers);
  return members;
}

// Sends the text to each member of the station's group first and to the station last. The
// station's invoke alone carries the request id, so TAPI's request stays open until the PBX has
// answered that one.
LONG SendDisplay(std::string_view function, const RequestPhone& target, DWORD dwRequestID,
                 const std::uint8_t* text, DWORD size) {
  if (std::optional<GroupMembers> members = GroupMembersOf(target.i)) {
    for (const std::string& member : members->numbers) {
      const LONG sent = SendPhoneInvoke(
          function, PhoneRecord(CSTA3V6::kSetDisplay, 0, target.i, kDisplayFeature),
          [&] { return C3_Send_CSTA_setDisplay(member.c_str(), text, size, members->dwSwitchID); });
      // A member's record has request id 0, so a sent invoke gives 0 here. The first refusal ends
      // the request: later members and the station itself are then not sent the text.
      if (sent != 0) return sent;
    }
  }
  return SendPhoneInvoke(
      function, PhoneRecord(CSTA3V6::kSetDisplay, dwRequestID, target.i, kDisplayFeature), [&] {
        return C3_Send_CSTA_setDisplay(target.device.c_str(), text, size, target.dwSwitchID);
      });
}

}  // namespace
}  // namespace korvane::provider

// Sets one volume on two apparatus of the device with two invokes. The first carries request id 0,
// and the second carries TAPI's id and completes the request.
extern "C" LONG TSPI_phoneSetVolume(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVPHONE hdPhone,
                                    DWORD dwHookSwitchDev, DWORD dwVolume) {
  constexpr std::string_view kFunction = "TSPI_phoneSetVolume";
  TspiEntry entry(kFunction);
  RequestPhone target;
  if (LONG refused = PassPrologue(kFunction, hdPhone, &target); refused != 0) return refused;
  PHONE_STRUCTURE& phone = *target.phone;
  std::uint8_t first = 0;
  switch (dwHookSwitchDev) {
    case tapi::PHONEHOOKSWITCHDEV_HANDSET:
    case tapi::PHONEHOOKSWITCHDEV_HEADSET:
      // Handset and headset share one volume: setting either stores it for both and addresses
      // apparatus 0 and 1. The speaker uses 2 and 3.
      phone.dwHandsetVolume = phone.dwHeadsetVolume = dwVolume;
      first = 0;
      break;
    case tapi::PHONEHOOKSWITCHDEV_SPEAKER:
      phone.dwSpeakerVolume = dwVolume;
      first = 2;
      break;
    default:
      // A combination of device bits also ends here, since the cases match single devices only.
      // Nothing has been stored or sent at this point.
      return TspiError(kFunction, 7, tapi::PHONEERR_INVALHOOKSWITCHDEV);
  }
  // For example, 0x8000 (32768) / 656 is 49, so the PBX is sent volume 50.
  const auto volume = static_cast<std::int32_t>(dwVolume / kVolumeStep + 1);
  if (LONG refused = SetSpeakerVolume(
          kFunction, target, first, volume,
          PhoneRecord(CSTA3V6::kSetSpeakerVolume, 0, target.i, kFirstApparatusFeature));
      refused != 0) {
    return refused;
  }
  // Reached only when the first invoke was sent, so the request id is never bound to a request
  // that is already refused.
  return SetSpeakerVolume(
      kFunction, target, static_cast<std::uint8_t>(first + 1), volume,
      PhoneRecord(CSTA3V6::kSetSpeakerVolume, dwRequestID, target.i, kSecondApparatusFeature));
}

// The hookswitch device is left unnamed because it has no effect here.
extern "C" LONG TSPI_phoneSetGain(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVPHONE hdPhone, DWORD,
                                  DWORD dwGain) {
  constexpr std::string_view kFunction = "TSPI_phoneSetGain";
  TspiEntry entry(kFunction);
  RequestPhone target;
  if (LONG refused = PassPrologue(kFunction, hdPhone, &target); refused != 0) return refused;
  PHONE_STRUCTURE& phone = *target.phone;
  // The PBX knows a muted or an open microphone only: every device gets the one gain.
  const DWORD gain = dwGain != 0 ? kFullGain : 0;
  // The stored value is what the PBX can express, not what was asked for: a gain of 0x1234 is kept
  // as 0x7FFF and sent as an open microphone, and 0 is kept as 0 and sent as muted.
  phone.dwHandsetGain = phone.dwSpeakerGain = phone.dwHeadsetGain = gain;
  return SendPhoneInvoke(kFunction, PhoneRecord(CSTA3V6::kSetMicrophoneMute, dwRequestID, target.i),
                         [&] {
                           return C3_Send_CSTA_setMicrophoneMute(target.device.c_str(), dwGain == 0,
                                                                 target.dwSwitchID);
                         });
}

// Turns a hookswitch mode into mutes: the table gives a speaker mute, if any, and a microphone
// mute. SPEAKER with MIC, for example, sends speaker muted and then microphone open.
extern "C" LONG TSPI_phoneSetHookSwitch(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVPHONE hdPhone,
                                        DWORD dwHookSwitchDevs, DWORD dwHookSwitchMode) {
  constexpr std::string_view kFunction = "TSPI_phoneSetHookSwitch";
  TspiEntry entry(kFunction);
  RequestPhone target;
  if (LONG refused = PassPrologue(kFunction, hdPhone, &target); refused != 0) return refused;
  // 1 to 7 covers every combination of TAPI's three device bits.
  if (dwHookSwitchDevs == 0 || dwHookSwitchDevs > 7)
    return TspiError(kFunction, 7, tapi::PHONEERR_INVALHOOKSWITCHDEV);
  // HANDSET together with SPEAKER is not the speaker alone, so it takes the handset rows and
  // leaves the speaker's mute untouched.
  const bool speakerDevice = dwHookSwitchDevs == tapi::PHONEHOOKSWITCHDEV_SPEAKER;
  const auto* setting =
      std::find_if(std::begin(kHookswitchSettings), std::end(kHookswitchSettings),
                   [&](const HookswitchSetting& s) {
                     return s.speakerDevice == speakerDevice && s.mode == dwHookSwitchMode;
                   });
  if (setting == std::end(kHookswitchSettings))
    return TspiError(kFunction, 8, tapi::PHONEERR_INVALHOOKSWITCHMODE);
  // The speaker goes first with request id 0, since the microphone invoke is sent in every case
  // and can always be the one that completes the request. If the speaker invoke fails, the
  // microphone is not touched.
  if (setting->speakerMute) {
    if (LONG refused =
            SendPhoneInvoke(kFunction, PhoneRecord(CSTA3V6::kSetSpeakerMute, 0, target.i),
                            [&] {
                              return C3_Send_CSTA_setSpeakerMute(
                                  target.device.c_str(), *setting->speakerMute, target.dwSwitchID);
                            });
        refused != 0) {
      return refused;
    }
  }
  return SendPhoneInvoke(kFunction, PhoneRecord(CSTA3V6::kSetMicrophoneMute, dwRequestID, target.i),
                         [&] {
                           return C3_Send_CSTA_setMicrophoneMute(
                               target.device.c_str(), setting->microphoneMute, target.dwSwitchID);
                         });
}

extern "C" LONG TSPI_phoneSetLamp(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVPHONE hdPhone,
                                  DWORD dwButtonLampID, DWORD dwLampMode) {
  constexpr std::string_view kFunction = "TSPI_phoneSetLamp";
  TspiEntry entry(kFunction);
  RequestPhone target;
  if (LONG refused = FindRequestPhone(kFunction, hdPhone, false, &target); refused != 0)
    return refused;
  // The button id is checked before the switch and the queue, so a bad id is reported even when
  // the link could not take the request.
  if (dwButtonLampID >= kPhoneButtons)
    return TspiError(kFunction, 4, tapi::PHONEERR_INVALBUTTONLAMPID);
  if (LONG refused = PassPhoneGate(kFunction, target); refused != 0) return refused;
  if (!Core().bPhase3Csta) {
    TspOutputDebugString("Xelt_3rd: TSPI_phoneSetLamp, unavailable for CSTA Phase 2\n");
    return tapi::PHONEERR_OPERATIONUNAVAIL;
  }
  const auto* mode = std::find_if(std::begin(kLampModes), std::end(kLampModes),
                                  [&](const LampMode& m) { return m.tapiMode == dwLampMode; });
  if (mode == std::end(kLampModes)) return TspiError(kFunction, 7, tapi::PHONEERR_INVALLAMPMODE);
  // The lamp identifier is the button id as four octets, lowest first, whatever the byte order of
  // the machine: id 5 gives 5, 0, 0, 0.
  const std::array<std::uint8_t, 4> lampOctets = {static_cast<std::uint8_t>(dwButtonLampID),
                                                  static_cast<std::uint8_t>(dwButtonLampID >> 8),
                                                  static_cast<std::uint8_t>(dwButtonLampID >> 16),
                                                  static_cast<std::uint8_t>(dwButtonLampID >> 24)};
  const CstaIdentifier lamp(lampOctets.data(), lampOctets.size());
  return SendPhoneInvoke(kFunction, PhoneRecord(CSTA3V6::kSetLampMode, dwRequestID, target.i), [&] {
    return C3_Send_CSTA_setLampMode(target.device.c_str(), &lamp, mode->cstaMode,
                                    target.dwSwitchID);
  });
}

extern "C" LONG TSPI_phoneSetDisplay(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVPHONE hdPhone,
                                     DWORD dwRow, DWORD dwColumn, tapi::LPCWSTR lpsDisplay,
                                     DWORD dwSize) {
  constexpr std::string_view kFunction = "TSPI_phoneSetDisplay";
  TspiEntry entry(kFunction);
  RequestPhone target;
  if (LONG refused = FindRequestPhone(kFunction, hdPhone, false, &target); refused != 0)
    return refused;
  // The column is only checked for range; a valid one does not move the text.
  if (dwRow != 0 || dwColumn >= kDisplayColumns)
    return TspiError(kFunction, 4, tapi::PHONEERR_INVALPARAM);
  // Pointer and size must agree: both set writes a text, both empty clears the display, and a mix
  // of the two is refused.
  if ((lpsDisplay == nullptr) != (dwSize == 0))
    return TspiError(kFunction, 4, tapi::PHONEERR_INVALPARAM);
  if (LONG refused = PassPhoneGate(kFunction, target); refused != 0) return refused;
  PHONE_STRUCTURE& phone = *target.phone;
  // The text is dwSize octets, read no further; it always starts at column 0.
  const auto* text = reinterpret_cast<const std::uint8_t*>(lpsDisplay);
  DWORD size = dwSize;
  if (text != nullptr) {
    phone.bDisplayInUse = 1;
    CheckDisplayLimit(target.i, text, dwSize);
    // Only the stored copy is cut to 24 octets. A text of 30 octets is still sent whole, because
    // size keeps dwSize.
    std::memcpy(phone.szDisplay.data(), text, std::min(dwSize, kDisplayColumns));
  } else {
    phone.bDisplayInUse = 0;
    std::memset(phone.szDisplay.data(), ' ', kDisplayColumns);
    // To clear, a single control octet is sent while the stored copy becomes blanks. The octet is
    // a namespace constant, so the pointer stays valid through every send.
    text = &kClearDisplay;
    size = 1;
  }
  if (!Core().bPhase3Csta) {
    // Nothing to send: the text is the provider's alone, and the request is done.
    if (Core().lpfnCompletionProc != nullptr) Core().lpfnCompletionProc(dwRequestID, 0);
    // Returning the request id tells TAPI that the request was accepted as asynchronous, which
    // fits the completion just reported.
    return static_cast<LONG>(dwRequestID);
  }
  return SendDisplay(kFunction, target, dwRequestID, text, size);
}

// Keeps the data in the provider's own memory and sends nothing. That is why it asks only for an
// open station phone, not for a connected one or a line in service.
extern "C" LONG TSPI_phoneSetData(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVPHONE hdPhone,
                                  DWORD dwDataID, tapi::LPVOID const lpData, DWORD dwSize) {
  constexpr std::string_view kFunction = "TSPI_phoneSetData";
  TspiEntry entry(kFunction);
  const std::optional<PhoneDevice> device = OpenPhoneOf(hdPhone);
  if (!device) return TspiError(kFunction, 1, tapi::PHONEERR_OPERATIONFAILED);
  if (device->extended) return TspiError(kFunction, 2, tapi::PHONEERR_OPERATIONUNAVAIL);
  if (dwDataID >= kPhoneDataAreas) return TspiError(kFunction, 3, tapi::PHONEERR_INVALDATAID);
  if (dwSize > kPhoneDataAreaSize) return TspiError(kFunction, 4, tapi::PHONEERR_NOMEM);
  if (dwSize != 0 && lpData == nullptr) return TspiError(kFunction, 5, tapi::PHONEERR_INVALPOINTER);
  // With size 0 lpData may be null, so the copy is skipped and the area keeps what it held.
  if (dwSize != 0)
    std::memcpy(Core().PhoneTable[device->index]->abyData[dwDataID].data(), lpData, dwSize);
  // The data is in place before the completion is reported, so an application that reads it on
  // completion finds the new content.
  if (Core().lpfnCompletionProc != nullptr) Core().lpfnCompletionProc(dwRequestID, 0);
  return static_cast<LONG>(dwRequestID);
}
