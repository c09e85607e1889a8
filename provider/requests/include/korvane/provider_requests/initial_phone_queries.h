// The initial queries of an open phone, in the order they are sent and so answered: each
// with the phone states that want it (0: the phone's button modes decide), the operation it
// is recorded under and its request.
#pragma once

#include "korvane/provider_requests/device_requests.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

struct PhoneQuery {
  tapi::DWORD phoneStates;
  tapi::LONG operation;
  tapi::DWORD (*send)(const char* device, tapi::DWORD dwSwitchID);
};

inline constexpr PhoneQuery kInitialPhoneQueries[] = {
    {0xA00, 264, &C3_Send_CSTA_getHookswitchStatus},
    {0x9000, 271, &C3_Send_CSTA_getSpeakerMute},
    {0x2DA00, 269, &C3_Send_CSTA_getMicrophoneMute},
    {0x12400, 272, &C3_Send_CSTA_getSpeakerVolume},
    {0, 262, &C3_Send_CSTA_getButtonInformation_allButtons},
};

}  // namespace korvane::provider
