// TSPI_lineForward: forwarding or do-not-disturb of a station switched on or off with the
// device-feature services. One list entry at most; a destination switches forwarding on,
// an entry without one do-not-disturb; no entry switches both off. The line learns the new
// state from the PBX's events, not here.
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "korvane/gen/operations.h"
#include "korvane/provider_requests/device_requests.h"
#include "korvane/provider_tsp/dial_string.h"
#include "korvane/provider_tsp/handle_lookup.h"
#include "korvane/provider_tsp/request_frame.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kFunction = "TSPI_lineForward";
// RequestedFeature of the invokes: which result completes the TAPI request.
constexpr DWORD kForwardingOn = 2;
constexpr DWORD kDoNotDisturbOn = 4;
constexpr DWORD kForwardingOff = 6;
constexpr DWORD kDoNotDisturbOff = 0;
// CSTA ForwardingType.
constexpr std::int32_t kForwardImmediate = 0;
constexpr std::int32_t kForwardImmInt = 7;
constexpr std::int32_t kForwardImmExt = 8;

constexpr std::size_t kEntriesEnd = offsetof(tapi::LINEFORWARDLIST, ForwardList);
constexpr std::size_t kFirstEntryEnd =
    offsetof(tapi::LINEFORWARDLIST, ForwardList) + sizeof(tapi::LINEFORWARD);

std::optional<std::int32_t> ForwardingTypeOf(DWORD dwForwardMode) {
  switch (dwForwardMode) {
    case tapi::LINEFORWARDMODE_UNCOND:
      return kForwardImmediate;
    case tapi::LINEFORWARDMODE_UNCONDINTERNAL:
      return kForwardImmInt;
    case tapi::LINEFORWARDMODE_UNCONDEXTERNAL:
      return kForwardImmExt;
    default:
      return std::nullopt;
  }
}

// The first entry's destination, read within the list's dwTotalSize and the destination's
// own size (it need not be terminated), as the digits the PBX dials; an empty text for none.
// The refusal, if any, in *refused.
std::string DestinationOf(const tapi::LINEFORWARDLIST& list, const tapi::LINEFORWARD& entry,
                          LONG* refused) {
  if (entry.dwDestAddressSize == 0) return {};
  const std::uint64_t end = std::uint64_t{entry.dwDestAddressOffset} + entry.dwDestAddressSize;
  if (end > list.dwTotalSize) {
    *refused = TspiError(kFunction, 7, tapi::LINEERR_INVALPARAM);
    return {};
  }
  const auto* base = reinterpret_cast<const std::uint8_t*>(&list) + entry.dwDestAddressOffset;
  std::vector<char16_t> wide(entry.dwDestAddressSize / 2 + 1, u'\0');
  std::memcpy(wide.data(), base, entry.dwDestAddressSize / 2 * 2);
  const DialString destination(wide.data());
  if (IsDialableAddress(destination) != 0) {
    *refused = TspiError(kFunction, 8, tapi::LINEERR_INVALADDRESS);
    return {};
  }
  return FilterDialDigits(destination.View());
}

LONG SwitchOff(DWORD dwRequestID, DWORD iLine, DWORD dwSwitchID, const std::string& device) {
  const RequestRecord dndOff{CSTA3V6::kSetDoNotDisturb, dwRequestID, iLine, kDoNotDisturbOff};
  if (!PhaseThreeCsta()) return CompletePhaseTwoRequest(dndOff);
  const LONG sent = SendRequest(kFunction, dndOff, [&] {
    return C3_Send_CSTA_setDoNotDisturb(device.c_str(), 0, dwSwitchID);
  });
  if (sent < 0) return sent;
  // The forwarding-off result completes the request.
  return SendRequest(kFunction, {CSTA3V6::kSetForwarding, dwRequestID, iLine, kForwardingOff}, [&] {
    return C3_Send_CSTA_setForwarding(device.c_str(), nullptr, kForwardImmediate, false,
                                      dwSwitchID);
  });
}

LONG SwitchOn(DWORD dwRequestID, DWORD iLine, DWORD dwSwitchID, const std::string& device,
              const tapi::LINEFORWARDLIST& list) {
  if (list.dwTotalSize < kFirstEntryEnd) return TspiError(kFunction, 6, tapi::LINEERR_INVALPARAM);
  if (list.dwNumEntries > 1) return TspiError(kFunction, 6, tapi::LINEERR_INVALPARAM);
  const tapi::LINEFORWARD& entry = list.ForwardList[0];
  LONG refused = 0;
  const std::string destination = DestinationOf(list, entry, &refused);
  if (refused != 0) return refused;
  const RequestRecord forwardingOn{CSTA3V6::kSetForwarding, dwRequestID, iLine, kForwardingOn};
  if (!destination.empty() && !PhaseThreeCsta()) return CompletePhaseTwoRequest(forwardingOn);
  if (destination.empty()) {
    return SendRequest(kFunction, {CSTA3V6::kSetDoNotDisturb, dwRequestID, iLine, kDoNotDisturbOn},
                       [&] { return C3_Send_CSTA_setDoNotDisturb(device.c_str(), 1, dwSwitchID); });
  }
  const std::optional<std::int32_t> type = ForwardingTypeOf(entry.dwForwardMode);
  if (!type) return TspiError(kFunction, 73, tapi::LINEERR_INVALPARAM);
  return SendRequest(kFunction, forwardingOn, [&] {
    return C3_Send_CSTA_setForwarding(device.c_str(), destination.c_str(), *type, true, dwSwitchID);
  });
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_lineForward(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVLINE hdLine,
                                 DWORD bAllAddresses, DWORD dwAddressID,
                                 tapi::LPLINEFORWARDLIST const lpForwardList, DWORD,
                                 tapi::HTAPICALL, tapi::LPHDRVCALL lphdConsultCall,
                                 tapi::LPLINECALLPARAMS const) {
  TspiEntry entry(kFunction);
  DWORD iLine = 0;
  if (LONG refused = FindStationLine(kFunction, hdLine, &iLine); refused != 0) return refused;
  if (bAllAddresses == 0 && dwAddressID != 0) {
    return TspiError(kFunction, 5, tapi::LINEERR_INVALADDRESSID);
  }
  // No consultation call is ever made.
  if (lphdConsultCall != nullptr) *lphdConsultCall = nullptr;
  DWORD dwSwitchID = 0;
  if (LONG refused = PassRequestGate(kFunction, iLine, &dwSwitchID); refused != 0) return refused;
  const std::string device = StationNumberOf(iLine);
  // A list too short to hold its own entry count is read no further.
  if (lpForwardList != nullptr && lpForwardList->dwTotalSize < kEntriesEnd) {
    return TspiError(kFunction, 6, tapi::LINEERR_INVALPARAM);
  }
  if (lpForwardList == nullptr || lpForwardList->dwNumEntries == 0) {
    return SwitchOff(dwRequestID, iLine, dwSwitchID, device);
  }
  return SwitchOn(dwRequestID, iLine, dwSwitchID, device, *lpForwardList);
}
