/*
 * Puts a phone's initial queries between a suspend and a resume event, with
 * PHONESTATUSFLAGS_SUSPENDED as the shared state that turns a repeated SuspendPhone or ResumePhone
 * into a no-op.
 */
#include "phone_query_sequence.h"

#include "korvane/provider_requests/initial_phone_queries.h"
#include "result_frame.h"

namespace korvane::provider {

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
  for (const PhoneQuery& query : kInitialPhoneQueries) {
    // A table entry with phoneStates 0 is chosen by the phone's button modes instead of its state
    // bits.
    const bool wanted = query.phoneStates != 0 ? (phone.dwPhoneStates & query.phoneStates) != 0
                                               : phone.dwButtonModes != 0;
    if (!wanted) continue;
    // Inside the loop, so a phone that wants no query is not suspended.
    SuspendPhone(phone);
    RecordRequest(query.send(device.c_str(), dwSwitchID), query.operation, 0, station, 0,
                  kPhoneRequest);
  }
}

}  // namespace korvane::provider
