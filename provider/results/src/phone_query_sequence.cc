#include "phone_query_sequence.h"

#include "korvane/provider_requests/device_requests.h"
#include "result_frame.h"

namespace korvane::provider {
namespace {

struct PhoneQuery {
  DWORD phoneStates;  // 0: the button modes decide
  LONG operation;
  DWORD (*send)(const char* device, DWORD dwSwitchID);
};

// In the order they are sent, and so answered.
constexpr PhoneQuery kPhoneQueries[] = {
    {0xA00, 264, &C3_Send_CSTA_getHookswitchStatus},
    {0x9000, 271, &C3_Send_CSTA_getSpeakerMute},
    {0x2DA00, 269, &C3_Send_CSTA_getMicrophoneMute},
    {0x12400, 272, &C3_Send_CSTA_getSpeakerVolume},
    {0, 262, &C3_Send_CSTA_getButtonInformation_allButtons},
};

}  // namespace

void SuspendPhone(PHONE_STRUCTURE& phone) {
  if ((phone.dwStatusFlags & tapi::PHONESTATUSFLAGS_SUSPENDED) != 0) return;
  phone.bInitialQueryDone = 0;
  phone.dwStatusFlags |= tapi::PHONESTATUSFLAGS_SUSPENDED;
  PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_SUSPEND);
}

void ResumePhone(PHONE_STRUCTURE& phone) {
  if ((phone.dwStatusFlags & tapi::PHONESTATUSFLAGS_SUSPENDED) == 0) return;
  phone.bInitialQueryDone = 1;
  phone.dwStatusFlags &= ~DWORD{tapi::PHONESTATUSFLAGS_SUSPENDED};
  PhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_RESUME);
}

void SendInitialPhoneQueries(PHONE_STRUCTURE& phone, DWORD station, DWORD dwSwitchID) {
  const std::string device = StationNumber(station);
  for (const PhoneQuery& query : kPhoneQueries) {
    const bool wanted = query.phoneStates != 0 ? (phone.dwPhoneStates & query.phoneStates) != 0
                                               : phone.dwButtonModes != 0;
    if (!wanted) continue;
    SuspendPhone(phone);
    RecordRequest(query.send(device.c_str(), dwSwitchID), query.operation, 0, station, 0,
                  kPhoneRequest);
  }
}

}  // namespace korvane::provider
