/*
 * Ties each answer to the request it belongs to and passes the outcome on as TAPI and service
 * events. RecordRequest files a sent request in Core().InvokeIDtable; when its answer comes,
 * CheckResultEntry finds that entry through InvokeIdOf and tests station and device before the
 * handler uses them. An entry that fails is traced and released by GiveUp. Nothing here takes the
 * provider lock, so callers must already hold it when they touch these shared tables.
 */
#include "result_frame.h"

#include <string.h>

#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link_setup/link_establishment.h"

namespace korvane::provider {
namespace {

constexpr std::uint16_t kServiceCategory = 5;
constexpr std::uint16_t kLinkCategory = 6;

// Indexes the tables directly, so the station must have been range-checked. kLineIndex asks for no
// open line, which suits answers that may come after the line has closed.
bool DeviceOpen(ResultObject object, DWORD station) {
  switch (object) {
    case ResultObject::kLine:
      return Core().LineTable[station] != nullptr;
    case ResultObject::kPhone:
      return Core().PhoneTable[station] != nullptr;
    case ResultObject::kLineIndex:
    case ResultObject::kEntryOnly:
      return true;
  }
  return true;
}

// The step tells which test failed: 0 entry not in use, 1 station out of range, 2 device not open.
// The handler name becomes part of the format string and must not contain a percent sign.
void GiveUp(DWORD invokeId, const char* handler, int step) {
  DebugText(
      (std::string("\n\nXelt_3rd.TSP: ERROR, ") + handler + ", invokeID = %lu,%d\n\n").c_str(),
      invokeId, step);
  reset_invokeIDtable(invokeId);
}

}  // namespace

DWORD InvokeIdOf(const codec::CSTAMsg& message) {
  // Compared in 64 bits before narrowing, so that a negative or oversized ID cannot fold onto a
  // valid one: -1 becomes kMaxInvokeId + 1. The message must carry a rors_apdu.
  const auto id = static_cast<std::int64_t>(message.rOSE->rors_apdu->invokeID);
  return id < 0 || id > kMaxInvokeId ? kMaxInvokeId + 1 : static_cast<DWORD>(id);
}

std::optional<ResultEntry> CheckResultEntry(const codec::CSTAMsg& message, const char* handler,
                                            ResultObject object) {
  const DWORD invokeId = InvokeIdOf(message);
  // There is no entry to release for such an ID, so it is dropped without a trace.
  if (!InvokeIdTable::IsValidId(invokeId)) return std::nullopt;
  const INVOKEID_ENTRY& entry = Core().InvokeIDtable[invokeId];
  if (!entry.bInUse) {
    GiveUp(invokeId, handler, 0);
    return std::nullopt;
  }
  // Returned before the station tests, since dwLinePhone need not be a station here.
  if (object == ResultObject::kEntryOnly) return ResultEntry{invokeId, entry, entry.dwLinePhone};
  // The smaller of both limits, so a configured count above kMaxStations cannot lead past the
  // tables.
  const DWORD stations = std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  if (entry.dwLinePhone >= stations) {
    GiveUp(invokeId, handler, 1);
    return std::nullopt;
  }
  if (!DeviceOpen(object, entry.dwLinePhone)) {
    GiveUp(invokeId, handler, 2);
    return std::nullopt;
  }
  return ResultEntry{invokeId, entry, entry.dwLinePhone};
}

std::string StationNumber(DWORD station) {
  const char* number = Core().XeltCfg.szStationID[station];
  // The length is bounded by the field size, so a number that fills the field without a
  // terminating zero is still read correctly.
  return {number, ::strnlen(number, kStationIdSize)};
}

bool LinesStayOpen() {
  return Core().XeltCfg.dwEstablishCSTAMode == ESTABLISHCSTAMODE_LINE_LINEDEVSTATE;
}

void LineEvent(LINE_STRUCTURE& line, DWORD message, DWORD param1, DWORD param2) {
  if (line.lpfnEventProc != nullptr)
    line.lpfnEventProc(line.htLine, nullptr, message, param1, param2, 0);
}

void CallEvent(LINE_STRUCTURE& line, DWORD iCall, DWORD message, DWORD param1, DWORD param2,
               DWORD param3) {
  // The index test stands before the read of htCall; a call outside the table raises no event.
  if (line.lpfnEventProc != nullptr && iCall < MAX_CALLS)
    line.lpfnEventProc(line.htLine, line.htCall[iCall], message, param1, param2, param3);
}

void PhoneEvent(PHONE_STRUCTURE& phone, DWORD message, DWORD param1, DWORD param2) {
  if (phone.lpfnEventProc != nullptr)
    phone.lpfnEventProc(phone.htPhone, message, param1, param2, 0);
}

void ReportInService(LINE_STRUCTURE& line, DWORD station, const char* handler, DWORD rawData) {
  line.bInService = 1;
  LineEvent(line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_INSERVICE);
  const std::string number = StationNumber(station);
  SwitchEvent(kInformationEvent, kServiceCategory, 4049,
              FormatText((std::string("\"%s\" in ") + handler).c_str(), number.c_str()), rawData);
  LineEvent(line, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_INUSEONE);
}

void ReportOutOfService(LINE_STRUCTURE& line, const std::string& insertion, DWORD rawData) {
  line.bInService = 0;
  LineEvent(line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_OUTOFSERVICE);
  SwitchEvent(kWarningEvent, kServiceCategory, 2019, insertion, rawData);
}

// Only reports, and the caller carries on. With two nodes configured, switch 2 is already
// reported, as the numbers start at 0.
void CheckSwitchOfStation(DWORD station, const char* handler) {
  if (!IsMultiNodeSystem()) return;
  const DWORD s = SwitchOfStation(station);
  if (s < Core().XeltCfg.dwNumNodes && s < kMaxNodes) return;
  const std::string number = StationNumber(station);
  DebugText((std::string("\n\nXelt_3rd.TSP: ERROR, ") + handler +
             ", dwSwitchID not found for DeviceID = \"%s\", dwSwitchID = %08lxH (%ld) \n\n")
                .c_str(),
            number.c_str(), s, s);
  SwitchEvent(
      kErrorEvent, kLinkCategory, 1006,
      FormatText((std::string("in ") + handler + " for DeviceID = \"%s\"").c_str(), number.c_str()),
      s);
}

// True tells the caller that the answer belonged to a stop from StopUnheldMonitor and is fully
// dealt with.
bool EndCleanupStop(DWORD invokeId, DWORD dwSwitchID) {
  if (dwSwitchID >= kMaxNodes || !InvokeIdTable::IsValidId(invokeId)) return false;
  if (!LinkLayer().ASN1Connector[dwSwitchID].Unsolicited().StopAnswered(invokeId)) return false;
  reset_invokeIDtable(invokeId);
  return true;
}

std::string HexText(std::string_view octets) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(octets.size() * 2);
  for (const char octet : octets) {
    // Made unsigned first, since a negative char would give a negative index. 0xA7 becomes "a7".
    const auto value = static_cast<unsigned char>(octet);
    text += kDigits[value >> 4];
    text += kDigits[value & 0x0F];
  }
  return text;
}

void RecordRequest(DWORD invokeId, LONG operation, DWORD dwRequestID, DWORD station,
                   DWORD RequestedFeature, DWORD dwFlag) {
  // An ID of 0 means nothing was sent, so no answer will come to release an entry.
  if (invokeId != 0)
    fill_invokeIDtable(invokeId, operation, dwRequestID, station, RequestedFeature, dwFlag);
}

}  // namespace korvane::provider
