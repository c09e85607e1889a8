// TSPI_lineGetCallInfo: the parties, origin, reason, trunk, charge and call data of one call
// slot. The caller and connected numbers are hidden (calling-number suppression) when they
// are a trunk's number: for the multi-node types any configured trunk, else the call's own
// trunk text.
#include <optional>
#include <string>

#include "korvane/provider/call_id.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/switch_lookups.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_tsp/call_data_lookup.h"
#include "korvane/provider_tsp/call_lookup.h"
#include "korvane/provider_tsp/handle_lookup.h"
#include "korvane/provider_tsp/trunk_number.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/provider_tsp/var_struct_writer.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kFunction = "TSPI_lineGetCallInfo";
// IDLE, BLOCKID, ORIGOFFHOOK, ONESTEPTRANSFER.
constexpr DWORD kCallParamFlags = 0x8E;
// The low sixteen bits with only 0x4 left clear; the same mask is reported for every call,
// whatever its present state.
constexpr DWORD kCallStates = 0xFFFB;

// Owned copies of the two numbers that may have to be hidden. Clearing a copy hides the number in
// this answer only, while the slot keeps the real one for later requests.
struct PartyCopies {
  std::string calling;
  std::string connected;
};

// An empty number is never a trunk number and skips the lookup. On the multi-node types a result
// of -1 means that no trunk matches; otherwise the text must equal the trunk text of this very
// slot, so another slot's trunk number is not recognised.
bool IsTrunkNumber(const std::string& number, const LINE_STRUCTURE& line, DWORD iCall) {
  if (number.empty()) return false;
  if (IsMultiNodeSystem()) return fn_xlt_GetMorvaIDForTrunk(number, false, 0) != -1;
  return number == line.szTrunk[iCall].View();
}

// Each number is tested on its own, so a call can lose its calling number and still show the
// connected one.
PartyCopies SuppressedParties(const LINE_STRUCTURE& line, DWORD iCall) {
  PartyCopies copies{std::string(line.CGPN[iCall].View()), std::string(line.ConnPN[iCall].View())};
  if (IsTrunkNumber(copies.calling, line, iCall)) copies.calling.clear();
  if (IsTrunkNumber(copies.connected, line, iCall)) copies.connected.clear();
  return copies;
}

// The result is a view into one of the candidates, so the text behind them must outlive it; when
// all are empty the result is empty too.
std::string_view FirstNonEmpty(std::initializer_list<std::string_view> candidates) {
  for (std::string_view text : candidates) {
    if (!text.empty()) return text;
  }
  return {};
}

// A connected number wins. Without one, an internal, external or inbound call shows its calling
// number first, and any other origin shows it last. For example, with calling 200 and RDPN 300 an
// inbound call shows 200 and an outbound one 300. The view may point into copies.
std::string_view DisplayableAddress(const LINE_STRUCTURE& line, DWORD iCall,
                                    const PartyCopies& copies) {
  const DWORD origin = line.dwOrigin[iCall];
  const std::string_view rdpn = line.RDPN[iCall].View();
  const std::string_view cdpn = line.CDPN[iCall].View();
  const std::string_view rgpn = line.RGPN[iCall].View();
  if (!copies.connected.empty()) return copies.connected;
  if (origin == tapi::LINECALLORIGIN_INTERNAL || origin == tapi::LINECALLORIGIN_EXTERNAL ||
      origin == tapi::LINECALLORIGIN_INBOUND) {
    return FirstNonEmpty({copies.calling, rdpn, cdpn, rgpn});
  }
  return FirstNonEmpty({rdpn, cdpn, rgpn, copies.calling});
}

// Has to run before the party ids are appended, because it sets all their flags to UNAVAIL and
// would wipe out what AppendPartyId reports.
void FillFixedFields(const CallSlotRef& call, tapi::LINECALLINFO* info) {
  const LINE_STRUCTURE& line = *call.line;
  const DWORD k = call.iCall;
  info->dwLineDeviceID = Core().LineDeviceID[call.iLine];
  info->dwAddressID = 0;
  info->dwBearerMode = tapi::LINEBEARERMODE_VOICE;
  info->dwRate = 0;
  info->dwMediaMode = tapi::LINEMEDIAMODE_INTERACTIVEVOICE;
  info->dwAppSpecific = line.dwAppSpecific[k];
  info->dwCallTreatment = line.dwCallTreatment[k];
  info->dwCallID = callID2dw(line.CallID[k]);
  // The linkage id is used only on the multi-node types and only when the slot has one; in every
  // other case the call is reported as related to itself.
  info->dwRelatedCallID = IsMultiNodeSystem() && !line.CallLinkageID[k].empty()
                              ? callID2dw(line.CallLinkageID[k])
                              : info->dwCallID;
  info->dwCallParamFlags = kCallParamFlags;
  info->dwCallStates = kCallStates;
  // ConfCall holds a slot index: when it is 2, slot 2 is reported with conference origin whatever
  // origin was recorded for it.
  info->dwOrigin =
      line.ConfCall == static_cast<LONG>(k) ? tapi::LINECALLORIGIN_CONFERENCE : line.dwOrigin[k];
  // Zero means that no reason was recorded, and it is reported as a direct call.
  info->dwReason = line.dwReason[k] != 0 ? line.dwReason[k] : tapi::LINECALLREASON_DIRECT;
  info->dwTrunk = TrunkNumberOf(line.szTrunk[k].View());
  info->dwCallerIDFlags = info->dwCalledIDFlags = info->dwConnectedIDFlags =
      tapi::LINECALLPARTYID_UNAVAIL;
  info->dwRedirectionIDFlags = info->dwRedirectingIDFlags = tapi::LINECALLPARTYID_UNAVAIL;
  info->dwCallerIDNameSize = info->dwCalledIDNameSize = info->dwConnectedIDNameSize = 0;
  info->dwRedirectionIDNameSize = info->dwRedirectingIDNameSize = 0;
  info->dwDisplaySize = info->dwDevSpecificSize = 0;
}

// A party id part; its flags change from UNAVAIL only when it was written.
void AppendPartyId(VarStructWriter& writer, std::string_view number, DWORD* flags, DWORD* size,
                   DWORD* offset) {
  // A number that is empty, perhaps because it was suppressed, gives UNKNOWN once written; a part
  // the writer did not place keeps UNAVAIL.
  if (writer.AppendWide(WideOf(number), size, offset)) {
    *flags = number.empty() ? tapi::LINECALLPARTYID_UNKNOWN : tapi::LINECALLPARTYID_ADDRESS;
  }
}

}  // namespace
}  // namespace korvane::provider

// The handle and the station's switch are checked before the pointer, so a null pointer is
// reported only for a known call whose switch check passes. A part that could not be written does
// not fail the call: the result is still 0.
extern "C" LONG TSPI_lineGetCallInfo(tapi::HDRVCALL hdCall, tapi::LPLINECALLINFO lpCallInfo) {
  TspiEntry entry(kFunction);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError(kFunction, 1, tapi::LINEERR_INVALCALLHANDLE);
  if (!CheckStationSwitch(kFunction, call->iLine)) {
    return TspiError(kFunction, 2, tapi::LINEERR_OPERATIONFAILED);
  }
  if (lpCallInfo == nullptr) return TspiError(kFunction, 3, tapi::LINEERR_INVALPOINTER);
  const LINE_STRUCTURE& line = *call->line;
  const DWORD k = call->iCall;
  const PartyCopies copies = SuppressedParties(line, k);
  tapi::LINECALLINFO* info = lpCallInfo;
  VarStructWriter writer(info, sizeof(tapi::LINECALLINFO));
  FillFixedFields(*call, info);
  writer.AppendWide(WideOf(DisplayableAddress(line, k, copies)), &info->dwDisplayableAddressSize,
                    &info->dwDisplayableAddressOffset);
  // The called number and the two redirection numbers come straight from the slot; suppression
  // covers only the calling and connected numbers.
  AppendPartyId(writer, line.CDPN[k].View(), &info->dwCalledIDFlags, &info->dwCalledIDSize,
                &info->dwCalledIDOffset);
  AppendPartyId(writer, copies.calling, &info->dwCallerIDFlags, &info->dwCallerIDSize,
                &info->dwCallerIDOffset);
  AppendPartyId(writer, copies.connected, &info->dwConnectedIDFlags, &info->dwConnectedIDSize,
                &info->dwConnectedIDOffset);
  AppendPartyId(writer, line.RDPN[k].View(), &info->dwRedirectionIDFlags,
                &info->dwRedirectionIDSize, &info->dwRedirectionIDOffset);
  AppendPartyId(writer, line.RGPN[k].View(), &info->dwRedirectingIDFlags,
                &info->dwRedirectingIDSize, &info->dwRedirectingIDOffset);
  const std::string_view charge = line.szChargeInfo[k].View();
  // Charge data is stored as narrow text, and the added one counts its terminating null: "12.50"
  // takes 6 bytes.
  writer.Append(std::string(charge).c_str(), charge.size() + 1, &info->dwChargingInfoSize,
                &info->dwChargingInfoOffset);
  // Call data is optional: no record, a zero size or a null buffer leaves this part out and the
  // request still succeeds.
  const auto record = FindCallData(CallDataKeyOf(line, k));
  if (record != Core().globalcall_clist_all_nodes.end() && record->dwCallDataSize != 0 &&
      record->lpCallData) {
    writer.Append(record->lpCallData.get(), record->dwCallDataSize, &info->dwCallDataSize,
                  &info->dwCallDataOffset);
  }
  return 0;
}
