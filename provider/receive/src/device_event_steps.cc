/*
 * Passes line and phone events to the callback stored in each structure, dropping them where none
 * is set, sends status queries through a function given by the caller, and suspends a phone while
 * its queries are outstanding.
 */
#include "device_event_steps.h"

#include <string>

#include "call_event_steps.h"
#include "korvane/provider/invoke_table.h"

namespace korvane::provider {

void RaiseLineEvent(LINE_STRUCTURE& line, DWORD message, DWORD param1, DWORD param2) {
  if (line.lpfnEventProc != nullptr)
    line.lpfnEventProc(line.htLine, nullptr, message, param1, param2, 0);
}

void RaisePhoneEvent(PHONE_STRUCTURE& phone, DWORD message, DWORD param1, DWORD param2,
                     DWORD param3) {
  if (phone.lpfnEventProc != nullptr)
    phone.lpfnEventProc(phone.htPhone, message, param1, param2, param3);
}

void SendStatusQuery(DWORD (*send)(const char* device, DWORD dwSwitchID), LONG operation,
                     DWORD iLine, DWORD dwSwitchID, DWORD requestedFeature, DWORD dwFlag) {
  const std::string device(LineDevice(iLine));
  const DWORD invokeId = send(device.c_str(), dwSwitchID);
  // An invoke ID of 0 means nothing was sent, so no entry is made that would later time out.
  if (invokeId != 0) fill_invokeIDtable(invokeId, operation, 0, iLine, requestedFeature, dwFlag);
}

}  // namespace korvane::provider

namespace korvane::provider {

void SuspendPhoneForQueries(PHONE_STRUCTURE& phone) {
  // A phone already suspended is left alone, so repeated calls raise one suspend event.
  if ((phone.dwStatusFlags & tapi::PHONESTATUSFLAGS_SUSPENDED) != 0) return;
  phone.bInitialQueryDone = 0;
  phone.dwStatusFlags |= tapi::PHONESTATUSFLAGS_SUSPENDED;
  RaisePhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_SUSPEND);
}

}  // namespace korvane::provider
