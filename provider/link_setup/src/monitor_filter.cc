/*
 * Works out which events a line's monitor filter must let through, from the states enabled on the
 * line and its phone. AdjustMonitorFilterToStatusMessages gathers the wishes first and, if there
 * is at least one, has Report open or close the bits of each kind.
 */
#include "korvane/provider_link_setup/monitor_filter.h"

namespace korvane::provider {
namespace {

constexpr DWORD kMessageWaitingStates =
    tapi::LINEDEVSTATE_MSGWAITON | tapi::LINEDEVSTATE_MSGWAITOFF;
constexpr DWORD kHookswitchStates =
    tapi::PHONESTATE_HANDSETHOOKSWITCH | tapi::PHONESTATE_HANDSETGAIN;
// Words (counted from 0) and bits of the record.
constexpr std::size_t kPhysicalFeatures = 3;
constexpr std::size_t kLogicalFeatures = 4;
constexpr DWORD kMessageWaitingBit = 0x4;
constexpr DWORD kHookswitchBit = 0x10;
constexpr DWORD kButtonBits = 0xC0;
constexpr DWORD kDoNotDisturbAndForwardingBits = 0x1800;

void Report(DWORD& word, DWORD bits, bool wanted) {
  if (wanted) {
    word &= ~bits;
  } else {
    word |= bits;
  }
}

}  // namespace

bool AdjustMonitorFilterToStatusMessages(LINE_STRUCTURE& line, const PHONE_STRUCTURE* phone) {
  const bool messageWaiting = (line.dwLineStates & kMessageWaitingStates) != 0;
  const bool forwarding = (line.dwAddressStates & tapi::LINEADDRESSSTATE_FORWARD) != 0;
  const bool hookswitch = phone != nullptr && (phone->dwPhoneStates & kHookswitchStates) != 0;
  const bool buttons = phone != nullptr && phone->dwButtonModes != 0;
  if (!messageWaiting && !forwarding && !hookswitch && !buttons) return false;
  Report(line.MonitorFilter[kPhysicalFeatures], kMessageWaitingBit, messageWaiting);
  Report(line.MonitorFilter[kLogicalFeatures], kDoNotDisturbAndForwardingBits, forwarding);
  // Without an open phone the hookswitch and button bits keep their values. If only buttons are
  // wanted, a word of 0xD4 becomes 0x14: 0xC0 is cleared, while 0x10 and 0x4 stay set.
  if (phone != nullptr) {
    Report(line.MonitorFilter[kPhysicalFeatures], kHookswitchBit, hookswitch);
    Report(line.MonitorFilter[kPhysicalFeatures], kButtonBits, buttons);
  }
  return true;
}

}  // namespace korvane::provider
