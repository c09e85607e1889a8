// The results of the phone: the initial phone queries (hookswitch, speaker and microphone
// mute, volume, buttons), answered in the order sent, the last of them resuming the phone;
// and the phone settings.
#include <charconv>
#include <mutex>

#include "korvane/gen/operations.h"
#include "korvane/platform/clock.h"
#include "korvane/privdata_items/vendor_private_data.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_requests/device_requests.h"
#include "korvane/provider_results/result_handlers.h"
#include "phone_query_sequence.h"
#include "result_frame.h"

namespace korvane::provider {

using namespace CSTA3V6;
using privdata::OfficePrivateDataElement;

namespace {

// Any of these bits in dwPhoneStates is taken as proof that a later query was sent. The mask has
// to agree with kInitialPhoneQueries: a bit without a later query would leave the phone suspended.
constexpr DWORD kHookswitchAndLaterStates = 0x3FE00;
constexpr DWORD kVolumeAndLaterStates = 0x12400;
constexpr DWORD kFullGain = 0x7FFF;
constexpr DWORD kVolumeStep = 656;  // the PBX's volume steps in TAPI's range
// Kept in RequestedFeature to tell the answer about one button from the answer to the initial
// button query, which is recorded with 0.
constexpr DWORD kOneButton = 0x80000;
// One module covers buttons 62 to 151, which is 90 buttons; two cover 62 to 241, which is 180.
constexpr DWORD kFirstBlfButton = 62;
constexpr DWORD kLastBlfButtonOfOne = 151;
constexpr DWORD kLastBlfButtonOfTwo = 241;

// The same test by which SendInitialPhoneQueries picks a query with phoneStates 0.
bool ButtonMessagesOn(const PHONE_STRUCTURE& phone) { return phone.dwButtonModes != 0; }

// Resumes the phone unless a later query of the sequence was sent.
void EndOfQueryUnless(PHONE_STRUCTURE& phone, bool laterQuerySent) {
  if (!laterQuerySent) ResumePhone(phone);
}

// The common frame of the query answers: lock, check, apply, release. The lambda runs only with an
// open phone and may read the entry, which is released after it. The lock stays held while the
// lambda raises its events.
template <typename Apply>
void PhoneQueryResult(const codec::CSTAMsg& message, const char* handler, const Apply& apply) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked = CheckResultEntry(message, handler, ResultObject::kPhone);
  if (!checked) return;
  apply(*Core().PhoneTable[checked->station], *checked);
  reset_invokeIDtable(checked->invokeId);
}

// Finishes a request of the application: first the asynchronous completion with 0, then one
// PHONE_STATE event for each state listed. With anyFeature left true, requiredFeature is ignored.
void CompletePhoneRequest(const codec::CSTAMsg& message, const char* handler,
                          std::initializer_list<DWORD> states, DWORD requiredFeature = 0,
                          bool anyFeature = true) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked = CheckResultEntry(message, handler, ResultObject::kPhone);
  if (!checked) return;
  // For setDisplay the required feature is 8: an entry recorded with another value is released
  // without completion or event.
  if (!anyFeature && checked->entry.RequestedFeature != requiredFeature) {
    reset_invokeIDtable(checked->invokeId);
    return;
  }
  asyncCompletion(checked->invokeId, 0);
  PHONE_STRUCTURE& phone = *Core().PhoneTable[checked->station];
  for (const DWORD state : states) PhoneEvent(phone, tapi::PHONE_STATE, state);
}

// Only a device with microphone and speaker both on changes. One that is on hook stays so, and one
// already at SPEAKER raises no second event. The member pointer lets one function serve handset,
// speaker and headset.
void MuteMicrophone(PHONE_STRUCTURE& phone, DWORD PHONE_STRUCTURE::*mode, DWORD state) {
  if (phone.*mode != tapi::PHONEHOOKSWITCHMODE_MICSPEAKER) return;
  phone.*mode = tapi::PHONEHOOKSWITCHMODE_SPEAKER;
  PhoneEvent(phone, tapi::PHONE_STATE, state, phone.*mode);
}

// Sets the gain only where the mode includes the microphone. In any other mode the gain keeps the
// 0 that the caller stored before, and the mode itself is not changed.
void OpenMicrophone(PHONE_STRUCTURE& phone, DWORD PHONE_STRUCTURE::*mode,
                    DWORD PHONE_STRUCTURE::*gain) {
  if (phone.*mode == tapi::PHONEHOOKSWITCHMODE_MICSPEAKER) phone.*gain = kFullGain;
}

// ---- buttons

DWORD FunctionCode(const asn1::AsnOcts& text) {
  // The octets are parsed within their length, as they need not end in a zero. "12" gives
  // kButtonFunctionBase + 12. Text that does not start with a digit, is empty or exceeds a DWORD
  // leaves value at 0, so the base itself is returned.
  DWORD value = 0;
  const auto* first = reinterpret_cast<const char*>(text.Octets());
  std::from_chars(first, first + text.Length(), value);
  return value + kButtonFunctionBase;
}

// Returns false and leaves the button untouched when the item names no function.
bool TakeButton(PHONE_BUTTON_ENTRY& button, const ButtonListSeq& item) {
  if (item.buttonFunction == nullptr) return false;
  button.dwFunction = FunctionCode(*item.buttonFunction);
  const asn1::AsnOcts* digits = DeviceDigits(item.buttonAssociatedNumber);
  if (digits == nullptr) {
    button.szText.Clear();
  } else if (digits->Length() < kNumberSize) {
    button.szText.Assign(
        std::string_view(reinterpret_cast<const char*>(digits->Octets()), digits->Length()));
  } else {
    DebugText(
        "\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_result_getButtonInformation, number of %lu "
        "characters not stored\n\n",
        static_cast<DWORD>(digits->Length()));
  }
  // Follows the text, so it has to come after the number was taken: a button with a number places
  // a call, one without is a feature button.
  button.dwMode =
      button.szText.empty() ? tapi::PHONEBUTTONMODE_FEATURE : tapi::PHONEBUTTONMODE_CALL;
  return true;
}

// Step 1 of the button walk; true when a button took its information.
bool TakeButtonList(PHONE_STRUCTURE& phone, const GetButtonInformationResult& result,
                    bool oneButton) {
  bool taken = false;
  for (std::int32_t n = 0; n < result.buttonList.Count(); ++n) {
    const ButtonListSeq& item = *result.buttonList[n];
    if (item.button.Length() == 0) continue;
    // The first octet of the identifier is the button's index; QueryNextButton builds its request
    // the same way.
    const DWORD index = item.button.Octets()[0];
    // An index outside the table ends the whole list; the buttons before it keep what they took.
    if (index >= kPhoneButtons) break;
    PHONE_BUTTON_ENTRY& button = phone.Buttons[index];
    // The answer to the initial query only marks which buttons exist. Their function and number
    // are then asked for one button at a time.
    if (!oneButton) {
      button.bButtonInfoValid = 1;
      continue;
    }
    // TakeButton stands on the left of the || so that it still runs for later items once taken is
    // true.
    taken = TakeButton(button, item) || taken;
    button.bButtonInfoValid = 1;
    // Set even when TakeButton found no function; otherwise the walk would ask for this button
    // again.
    button.bButtonInfoReceived = 1;
  }
  return taken;
}

// Uses the first vendor element that carries button information. The buttons are marked valid but
// not received, which puts them into the walk; those already received are not asked for again.
void MarkBlfButtons(PHONE_STRUCTURE& phone, const CSTACommonArguments* extensions) {
  std::uint32_t modules = 0;
  if (const auto* elements = privdata::FirstVendorElements(extensions)) {
    for (const OfficePrivateDataElement& element : *elements) {
      if (const auto* info =
              element.Get<OfficePrivateDataElement::PrivButtonInformationResultCid>()) {
        modules = info->numberOfBLFs;
        break;
      }
    }
  }
  // Any module count other than 1 or 2 gives 0, and the loop then marks nothing.
  const DWORD last = modules == 1 ? kLastBlfButtonOfOne : modules == 2 ? kLastBlfButtonOfTwo : 0;
  for (DWORD i = kFirstBlfButton; last != 0 && i <= last; ++i)
    phone.Buttons[i].bButtonInfoValid = 1;
}

// The lowest button known to exist whose details are still missing. kPhoneButtons, one past the
// last index, stands for none left.
DWORD NextButtonToQuery(const PHONE_STRUCTURE& phone) {
  for (DWORD i = 0; i < kPhoneButtons; ++i) {
    if (phone.Buttons[i].bButtonInfoValid && !phone.Buttons[i].bButtonInfoReceived) return i;
  }
  return kPhoneButtons;
}

// Sends one request per answer, so the walk is driven by C3_OnROSE_result_getButtonInformation.
// After the initial list, previous is kPhoneButtons and matches no button. If 5 was asked for and
// the answer named 7, button 5 is still the next one: it is marked received and the search
// repeated.
void QueryNextButton(PHONE_STRUCTURE& phone, DWORD station, DWORD previous) {
  DWORD next = NextButtonToQuery(phone);
  // An answer that did not name the button asked for gives that button up, so the walk
  // always moves on.
  if (next != kPhoneButtons && next == previous) {
    phone.Buttons[next].bButtonInfoReceived = 1;
    next = NextButtonToQuery(phone);
  }
  if (next == kPhoneButtons || next == 0) return ResumePhone(phone);
  CheckSwitchOfStation(station, "C3_OnROSE_result_getButtonInformation");
  // Does nothing while the initial sequence still has the phone suspended.
  SuspendPhone(phone);
  const std::uint8_t index = static_cast<std::uint8_t>(next);
  const CstaIdentifier button(&index, 1);
  const std::string device = StationNumber(station);
  // kOneButton makes the handler read the answer as the details of a single button.
  RecordRequest(C3_Send_CSTA_getButtonInformation_singleButton(device.c_str(), &button,
                                                               SwitchOfStation(station)),
                CSTA3V6::kGetButtonInformation, 0, station, kOneButton, kPhoneRequest);
}

}  // namespace

// Each list item overwrites the handset's state, so the last one remains. On hook gives gain 0,
// off hook gives full gain.
void C3_OnROSE_result_getHookswitchStatus(const codec::CSTAMsg& message, DWORD) {
  PhoneQueryResult(
      message, "C3_OnROSE_result_getHookswitchStatus",
      [&](PHONE_STRUCTURE& phone, const ResultEntry&) {
        if (const auto* result = ResultOf<GetHookswitchStatusResult>(message)) {
          for (std::int32_t n = 0; n < result->hookswitchStatusList.Count(); ++n) {
            const bool onHook =
                static_cast<bool>(result->hookswitchStatusList[n]->hookswitchOnHook);
            phone.dwHandsetHookSwitchMode =
                onHook ? tapi::PHONEHOOKSWITCHMODE_ONHOOK : tapi::PHONEHOOKSWITCHMODE_MICSPEAKER;
            phone.dwHandsetGain = onHook ? 0 : kFullGain;
            PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_HANDSETHOOKSWITCH,
                       phone.dwHandsetHookSwitchMode);
            PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_HANDSETGAIN);
          }
        }
        // Reached even when the result is missing, so that an empty answer to the last query does
        // not leave the phone suspended.
        EndOfQueryUnless(phone, (phone.dwPhoneStates & kHookswitchAndLaterStates) != 0 ||
                                    ButtonMessagesOn(phone));
      });
}

// Muted is shown as on hook, not muted as microphone and speaker on. The one state applies to both
// speaker and headset, and the last list item remains.
void C3_OnROSE_result_getSpeakerMute(const codec::CSTAMsg& message, DWORD) {
  PhoneQueryResult(
      message, "C3_OnROSE_result_getSpeakerMute", [&](PHONE_STRUCTURE& phone, const ResultEntry&) {
        if (const auto* result = ResultOf<GetSpeakerMuteResult>(message)) {
          for (std::int32_t n = 0; n < result->speakerMuteList.Count(); ++n) {
            const DWORD mode = static_cast<bool>(result->speakerMuteList[n]->speakerMuteOn)
                                   ? tapi::PHONEHOOKSWITCHMODE_ONHOOK
                                   : tapi::PHONEHOOKSWITCHMODE_MICSPEAKER;
            phone.dwSpeakerHookSwitchMode = mode;
            phone.dwHeadsetHookSwitchMode = mode;
            PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_SPEAKERHOOKSWITCH, mode);
            PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_HEADSETHOOKSWITCH, mode);
          }
        }
        EndOfQueryUnless(phone, (phone.dwPhoneStates & kHookswitchAndLaterStates) != 0 ||
                                    ButtonMessagesOn(phone));
      });
}

void C3_OnROSE_result_getMicrophoneMute(const codec::CSTAMsg& message, DWORD) {
  PhoneQueryResult(message, "C3_OnROSE_result_getMicrophoneMute",
                   [&](PHONE_STRUCTURE& phone, const ResultEntry&) {
                     if (const auto* result = ResultOf<GetMicrophoneMuteResult>(message)) {
                       for (std::int32_t n = 0; n < result->microphoneMuteList.Count(); ++n) {
                         // All gains start at 0, and OpenMicrophone raises only those of devices
                         // in MICSPEAKER mode. The modes come from the hookswitch and speaker mute
                         // answers, so those have to be taken before this one.
                         phone.dwHandsetGain = phone.dwSpeakerGain = phone.dwHeadsetGain = 0;
                         if (static_cast<bool>(result->microphoneMuteList[n]->microphoneMuteOn)) {
                           MuteMicrophone(phone, &PHONE_STRUCTURE::dwHandsetHookSwitchMode,
                                          tapi::PHONESTATE_HANDSETHOOKSWITCH);
                           MuteMicrophone(phone, &PHONE_STRUCTURE::dwSpeakerHookSwitchMode,
                                          tapi::PHONESTATE_SPEAKERHOOKSWITCH);
                           MuteMicrophone(phone, &PHONE_STRUCTURE::dwHeadsetHookSwitchMode,
                                          tapi::PHONESTATE_HEADSETHOOKSWITCH);
                         } else {
                           OpenMicrophone(phone, &PHONE_STRUCTURE::dwHandsetHookSwitchMode,
                                          &PHONE_STRUCTURE::dwHandsetGain);
                           OpenMicrophone(phone, &PHONE_STRUCTURE::dwSpeakerHookSwitchMode,
                                          &PHONE_STRUCTURE::dwSpeakerGain);
                           OpenMicrophone(phone, &PHONE_STRUCTURE::dwHeadsetHookSwitchMode,
                                          &PHONE_STRUCTURE::dwHeadsetGain);
                         }
                         // Raised after all three gains are final, so a callback that reads the
                         // phone sees a consistent state. They are raised whether or not a gain
                         // changed.
                         PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_HANDSETGAIN);
                         PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_SPEAKERGAIN);
                         PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_HEADSETGAIN);
                       }
                     }
                     // A narrower mask than in the two handlers before, since fewer queries can
                     // still follow.
                     EndOfQueryUnless(phone, (phone.dwPhoneStates & kVolumeAndLaterStates) != 0 ||
                                                 ButtonMessagesOn(phone));
                   });
}

void C3_OnROSE_result_getSpeakerVolume(const codec::CSTAMsg& message, DWORD) {
  PhoneQueryResult(
      message, "C3_OnROSE_result_getSpeakerVolume",
      [&](PHONE_STRUCTURE& phone, const ResultEntry&) {
        if (const auto* result = ResultOf<GetSpeakerVolumeResult>(message)) {
          const auto& items = result->speakerVolumeList;
          // Unsigned and not clamped: the PBX's own scale times its step.
          if (items.Count() > 1 && items[1]->speakerVolAbs != nullptr) {
            const DWORD volume =
                static_cast<DWORD>(static_cast<std::int64_t>(*items[1]->speakerVolAbs)) *
                kVolumeStep;
            phone.dwHandsetVolume = phone.dwHeadsetVolume = volume;
            PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_HANDSETVOLUME);
            PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_HEADSETVOLUME);
          }
          if (items.Count() > 3 && items[3]->speakerVolAbs != nullptr) {
            phone.dwSpeakerVolume =
                static_cast<DWORD>(static_cast<std::int64_t>(*items[3]->speakerVolAbs)) *
                kVolumeStep;
            PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_SPEAKERVOLUME);
          }
        }
        // Only the button query can follow the volume, so no state bits are tested.
        EndOfQueryUnless(phone, ButtonMessagesOn(phone));
      });
}

void C3_OnROSE_result_getButtonInformation(const codec::CSTAMsg& message, DWORD) {
  PhoneQueryResult(message, "C3_OnROSE_result_getButtonInformation",
                   [&](PHONE_STRUCTURE& phone, const ResultEntry& checked) {
                     const auto* result = ResultOf<GetButtonInformationResult>(message);
                     // With nothing to go on, the walk ends here and the phone must be resumed,
                     // since no further request will do it.
                     if (result == nullptr || result->buttonList.Count() == 0)
                       return ResumePhone(phone);
                     const bool oneButton = checked.entry.RequestedFeature == kOneButton;
                     // Has to be read before TakeButtonList marks the button received. Say 4 was
                     // asked for and answered: asked is 4, the next is 5, and 5 is queried. Read
                     // afterwards, asked would be 5 too, and QueryNextButton would give 5 up
                     // unasked.
                     const DWORD asked = oneButton ? NextButtonToQuery(phone) : kPhoneButtons;
                     if (TakeButtonList(phone, *result, oneButton))
                       PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_CAPSCHANGE);
                     // Comes before the search for the next button, so that the module's buttons
                     // are part of it.
                     MarkBlfButtons(phone, result->extensions);
                     QueryNextButton(phone, checked.station, asked);
                   });
}

void C3_OnROSE_result_setDisplay(const codec::CSTAMsg& message, DWORD) {
  CompletePhoneRequest(message, "C3_OnROSE_result_setDisplay", {tapi::PHONESTATE_DISPLAY}, 8,
                       false);
}

void C3_OnROSE_result_setLampMode(const codec::CSTAMsg& message, DWORD) {
  CompletePhoneRequest(message, "C3_OnROSE_result_setLampMode", {tapi::PHONESTATE_LAMP});
}

void C3_OnROSE_result_setMicrophoneMute(const codec::CSTAMsg& message, DWORD) {
  CompletePhoneRequest(
      message, "C3_OnROSE_result_setMicrophoneMute",
      {tapi::PHONESTATE_HANDSETGAIN, tapi::PHONESTATE_SPEAKERGAIN, tapi::PHONESTATE_HEADSETGAIN});
}

// The empty lambda leaves only the check and the release of the entry: no completion and no event.
void C3_OnROSE_result_setSpeakerMute(const codec::CSTAMsg& message, DWORD) {
  // The hookswitch request completes through its setMicrophoneMute.
  PhoneQueryResult(message, "C3_OnROSE_result_setSpeakerMute",
                   [](PHONE_STRUCTURE&, const ResultEntry&) {});
}

// Completes only an entry recorded with feature 0x800; any other is just released.
void C3_OnROSE_result_setSpeakerVolume(const codec::CSTAMsg& message, DWORD) {
  CompletePhoneRequest(message, "C3_OnROSE_result_setSpeakerVolume",
                       {tapi::PHONESTATE_HANDSETVOLUME, tapi::PHONESTATE_SPEAKERVOLUME,
                        tapi::PHONESTATE_HEADSETVOLUME},
                       0x800, false);
}

}  // namespace korvane::provider
