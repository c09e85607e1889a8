// The initial phone query: the phone is suspended while its queries run and resumed when
// the last one has answered.
//
// Thread rules: under the provider lock.
#pragma once

#include "korvane/provider/phone_structure.h"

namespace korvane::provider {

// PHONESTATE_SUSPEND once: bInitialQueryDone cleared, PHONESTATUSFLAGS_SUSPENDED set.
void SuspendPhone(PHONE_STRUCTURE& phone);
// The sequence is complete: while suspended, bInitialQueryDone set, the flag cleared and
// PHONESTATE_RESUME.
void ResumePhone(PHONE_STRUCTURE& phone);

// Sends the phone queries the phone's status messages ask for, each recorded as a phone
// request of the station, suspending the phone before the first.
void SendInitialPhoneQueries(PHONE_STRUCTURE& phone, DWORD station, DWORD dwSwitchID);

}  // namespace korvane::provider
