/*
 * Tells TAPI, through the event callbacks of lines and phones, that the devices of one switch are
 * connected again. Fire_STATE_CONNECTED covers the switch's extended line and phone first, if
 * extended services are on, and then walks the station tables. It takes the provider lock itself
 * although its callers hold it already, so the lock must allow nested locking by one thread.
 */
#include <mutex>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link_setup/link_establishment.h"

namespace korvane::provider {
namespace {

template <typename Line>
void LineEvent(Line& line, DWORD message, DWORD param1, DWORD param2 = 0) {
  if (line.lpfnEventProc != nullptr) {
    line.lpfnEventProc(line.htLine, nullptr, message, param1, param2, 0);
  }
}

template <typename Phone>
void PhoneConnected(Phone& phone) {
  if (phone.lpfnEventProc != nullptr) {
    phone.lpfnEventProc(phone.htPhone, tapi::PHONE_STATE, tapi::PHONESTATE_CONNECTED, 0, 0);
  }
}

void ExtendedDevicesConnected(DWORD s) {
  if (EXT_LINE_STRUCTURE* line = Core().ExtLineTable[s].get()) {
    LineEvent(*line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_CONNECTED);
    LineEvent(*line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_INSERVICE);
    LineEvent(*line, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_INUSEZERO);
  }
  if (EXT_PHONE_STRUCTURE* phone = Core().ExtPhoneTable[s].get()) PhoneConnected(*phone);
}

}  // namespace

void Fire_STATE_CONNECTED(DWORD dwSwitchID) {
  if (dwSwitchID >= kMaxNodes) return;
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  if (Core().bExtendedServices) ExtendedDevicesConnected(dwSwitchID);
  for (DWORD i = 0; i < kMaxStations; ++i) {
    LINE_STRUCTURE* line = Core().LineTable[i].get();
    if (line == nullptr) continue;
    const DWORD stationSwitch = SwitchOfStation(i);
    // A station that belongs to no switch is told whichever switch comes up; a station of another
    // switch is skipped.
    if (stationSwitch != dwSwitchID && stationSwitch != kNoSwitch) continue;
    LineEvent(*line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_CONNECTED);
    // TAPI may close devices in its answers: the tables are read again after each event.
    if (PHONE_STRUCTURE* phone = Core().PhoneTable[i].get()) {
      // Set before the event, so that a status query made from within the callback already finds
      // the phone connected. The assignment replaces all earlier flags.
      phone->dwStatusFlags = tapi::PHONESTATUSFLAGS_CONNECTED;
      PhoneConnected(*phone);
    }
  }
}

}  // namespace korvane::provider
