/*
 * Turns a call slot of an open line, or a connection list entry, into labelled text lines for the
 * debug output. A slot dump first passes CheckDumpedSlot, then DumpSlot reads the parallel
 * per-call arrays of the line at index iCall. FieldText appends each line to a string owned by the
 * caller. Dump_call_slot_entry hands the text back, while the other two entry points write it out
 * themselves.
 */
#include "korvane/provider/call_slot_dump.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "korvane/provider/call_id.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"

namespace korvane::provider {
namespace {

// Lines of "  label = 0000000AH (10)" and "  label = "text"". Written digit by digit: the
// trace dumps slots on every call event, and snprintf took most of the time of a dump.
class FieldText {
 public:
  // Keeps a reference, so the string must outlive this object; text added to the string directly
  // and through the object stays in order.
  explicit FieldText(std::string& text) : text_(text) {}

  void Number(const char* label, DWORD value) { Field(label, value, 8, value); }
  // The hexadecimal part shows the two's complement and the decimal part the sign: -1 gives
  // "FFFFFFFFH (-1)".
  void Signed(const char* label, LONG value) { Field(label, static_cast<DWORD>(value), 8, value); }
  void Address(const char* label, const void* value) {
    const auto number = reinterpret_cast<std::uintptr_t>(value);
    // Two digits per byte of the pointer, so 16 digits where pointers have 64 bits.
    Field(label, number, 2 * sizeof number, number);
  }
  void Text(const char* label, std::string_view value) {
    text_ += "  ";
    text_ += label;
    text_ += " = \"";
    text_ += value;
    text_ += "\"\n";
  }

 private:
  // "  label = " `hex` in `digits` hexadecimal digits "H (" `decimal` ")".
  template <class Decimal>
  void Field(const char* label, std::uint64_t hex, std::size_t digits, Decimal decimal) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    text_ += "  ";
    text_ += label;
    text_ += " = ";
    // Takes the highest digit first: with 8 digits the first pass shifts by 28 and the last by 0,
    // so leading zeros are kept.
    for (std::size_t shift = 4 * digits; shift != 0; shift -= 4)
      text_ += kHex[(hex >> (shift - 4)) & 0xF];
    text_ += "H (";
    // A 64-bit number needs at most 20 characters, sign included. std::to_chars writes no
    // terminating null, so the end pointer it returns limits the append.
    char number[24];
    text_.append(number, std::to_chars(number, number + sizeof number, decimal).ptr);
    text_ += ")\n";
  }

  std::string& text_;
};

// The length is bounded because a number may fill its array without a terminating null. The view
// points into the configuration and is good only while that stays in place.
std::string_view StationNumber(DWORD iLine) {
  return {Core().XeltCfg.szStationID[iLine],
          ::strnlen(Core().XeltCfg.szStationID[iLine], kStationIdSize)};
}

// Expects indexes that CheckDumpedSlot has accepted: the line is dereferenced and the arrays are
// indexed without another test.
void DumpSlot(std::string& text, DWORD iLine, DWORD iCall, DWORD dwSwitchID) {
  const LINE_STRUCTURE& line = *Core().LineTable[iLine];
  FieldText field(text);
  text += "Xelt_3rd: Dump_call_slot_entry\n";
  field.Number("iLine", iLine);
  field.Number("iCall", iCall);
  // An unknown switch names no node record.
  field.Signed("nVNodeID",
               dwSwitchID < kMaxNodes ? Core().XeltCfg.node_id[dwSwitchID].nVNodeID : -1);
  field.Number("dwSwitchID", dwSwitchID);
  field.Number("CrossRefID", callID2dw(line.CrossRefID));
  field.Text("DeviceID", StationNumber(iLine));
  field.Number("dwDeviceID", Core().LineDeviceID[iLine]);
  field.Number("localCallID", callID2dw(line.CallID[iCall]));
  field.Number("globalCallLinkageID", callID2dw(line.CallLinkageID[iCall]));
  field.Signed("ActiveCall", line.ActiveCall);
  field.Signed("ConsultCall", line.ConsultCall);
  field.Signed("ConfCall", line.ConfCall);
  field.Number("dwCallState", line.dwCallState[iCall]);
  field.Number("dwCallStateMode", line.dwCallStateMode[iCall]);
  field.Text("CDPN", line.CDPN[iCall].View());
  field.Text("CGPN", line.CGPN[iCall].View());
  field.Text("ConnPN", line.ConnPN[iCall].View());
  field.Text("RDPN", line.RDPN[iCall].View());
  field.Text("RGPN", line.RGPN[iCall].View());
  field.Text("szTrunk", line.szTrunk[iCall].View());
  field.Text("szTQXTrunk", line.szTQXTrunk[iCall].View());
  field.Address("htCall", line.htCall[iCall]);
}

// The checks of a dump: false, after an error trace, for a slot there is nothing to dump of.
bool CheckDumpedSlot(DWORD iLine, DWORD iCall) {
  // The configured count is tested as well as the table size, since a configuration could name
  // more stations than the tables hold.
  if (iLine >= Core().XeltCfg.dwNumStations || iLine >= kMaxStations) {
    TspOutputDebugString("Xelt_3rd: ERROR, Dump_call_slot_entry, iLine >= dwNumStations,0\n");
    return false;
  }
  if (iCall >= MAX_CALLS) {
    TspOutputDebugString("Xelt_3rd: ERROR, Dump_call_slot_entry, iCall >= MAX_CALLS,1\n");
    return false;
  }
  if (!Core().LineTable[iLine]) {
    TspOutputDebugString("Xelt_3rd: ERROR, Dump_call_slot_entry, line not open,2\n");
    return false;
  }
  // The result is not used on purpose of the dump: an unknown switch is reported, yet the slot is
  // still dumped, with nVNodeID -1 if the switch index is beyond the node table.
  CheckStationSwitch("Dump_call_slot_entry", iLine);
  return true;
}

}  // namespace

void Dump_call_slot_entry(std::string& text, DWORD iLine, DWORD iCall) {
  // Cleared before the checks, so a rejected slot leaves an empty string and not the text of an
  // earlier dump.
  text.clear();
  if (CheckDumpedSlot(iLine, iCall)) DumpSlot(text, iLine, iCall, SwitchOfStation(iLine));
}

void TraceCallSlot(DWORD iLine, DWORD iCall) {
  // The checks come first, so an unknown switch still reaches the event log while debug output is
  // off; only the building of the text is saved.
  if (!CheckDumpedSlot(iLine, iCall) || !DebugOutputOn()) return;
  std::string text;
  DumpSlot(text, iLine, iCall, SwitchOfStation(iLine));
  TspOutputDebugString(text);
}

void Dump_connection_clist_entry(const CONNECTION_CLIST_ENTRY& entry, std::string_view context,
                                 std::string_view remark) {
  // Nothing is checked or logged here, so the whole function can be skipped when debug output is
  // off.
  if (!DebugOutputOn()) return;
  std::string text = "\nXelt_3rd.TSP: ";
  text += context;
  text += ", ";
  text += remark;
  text += "\n";
  FieldText field(text);
  field.Address("htCall", entry.htCall);
  field.Number("dwCallState", entry.dwCallState);
  field.Number("dwCallStateMode", entry.dwCallStateMode);
  field.Number("dwOrigin", entry.dwOrigin);
  field.Number("dwReason", entry.dwReason);
  field.Number("dwAppSpecific", entry.dwAppSpecific);
  field.Number("dwCallTreatment", entry.dwCallTreatment);
  field.Number("dwNewCallTickCount", entry.dwNewCallTickCount);
  char time[64];
  const tapi::SYSTEMTIME& t = entry.tStateEntryTime;
  std::snprintf(time, sizeof time, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  field.Text("tStateEntryTime", time);
  field.Text("CDPN", entry.CDPN.View());
  field.Text("CGPN", entry.CGPN.View());
  field.Text("ConnPN", entry.ConnPN.View());
  field.Text("RDPN", entry.RDPN.View());
  field.Text("RGPN", entry.RGPN.View());
  field.Text("szTrunk", entry.szTrunk.View());
  field.Text("szTQXTrunk", entry.szTQXTrunk.View());
  field.Number("CallID", callID2dw(entry.CallID));
  field.Number("CallLinkageID", callID2dw(entry.CallLinkageID));
  field.Number("ThreadID", callID2dw(entry.ThreadID));
  field.Number("PrivPartnerConnection_CallID", callID2dw(entry.PrivPartnerConnection_CallID));
  field.Text("szPrivPartnerConnection_DeviceID", entry.szPrivPartnerConnection_DeviceID.View());
  field.Text("szPrivPartnerDevice_DeviceID", entry.szPrivPartnerDevice_DeviceID.View());
  field.Text("szFirstDestinationCallNumber", entry.szFirstDestinationCallNumber.View());
  field.Text("szChargeInfo", entry.szChargeInfo.View());
  field.Text("szOneStepTransferDestAddress", entry.szOneStepTransferDestAddress.View());
  field.Number("dwOneStepTransferRequestID", entry.dwOneStepTransferRequestID);
  field.Number("bAnswerNotPossible", entry.bAnswerNotPossible);
  field.Number("bEnteringDistributionOnUCD", entry.bEnteringDistributionOnUCD);
  TspOutputDebugString(text);
}

}  // namespace korvane::provider
