// The record of an open station line (LINE_STRUCTURE) with its 152 call slots, the saved
// connections it keeps (CONNECTION_CLIST_ENTRY), and the small record of an open
// extended-services line (EXT_LINE_STRUCTURE).
//
// A call slot is an index iCall 0 .. MAX_CALLS - 1 into the per-slot arrays; a free slot has
// dwCallState 0xFFFFFFFF. TAPI's hdLine of a station line is the address of its record, and
// the provider's hdCall of a call is the address of the slot's htCall element (HdCallOf,
// CallSlotOf). Records are read and written under the provider lock only; a record pointer
// taken from LineTable is valid only while the lock is held (lineClose frees the record).
//
// Other names: the initial line query completed (bInitialLineQueryCompleted) is
// bInitialQueryDone; the forwarding mode (dwForwardMode) is dwForwardState; the SFR DN format
// (bSFRFormatDN) is bSFRFormat.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>

#include "korvane/provider/fixed_text.h"
#include "korvane/provider/octet_field.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {

using tapi::DWORD;
using tapi::LONG;

inline constexpr DWORD MAX_CALLS = 152;
inline constexpr DWORD kFreeCallSlot = 0xFFFFFFFF;  // dwCallState of a free slot
inline constexpr LONG kNoCall = -1;             // ActiveCall, ConsultCall, ConfCall, ConfMembers
inline constexpr std::size_t kNumberSize = 80;  // party numbers and trunk texts
inline constexpr std::size_t kChargeInfoSize = 16;
inline constexpr std::size_t kMulapEntries = 20;
inline constexpr std::size_t kMulapEntrySize = 13;

using PartyText = FixedText<kNumberSize>;
using MulapList = std::array<FixedText<kMulapEntrySize>, kMulapEntries>;
template <typename T>
using PerSlot = std::array<T, MAX_CALLS>;

// The MonitorFilter record is 13 words; word n (counted from 1) is MonitorFilter[n - 1]. The
// request builders read words 1 to 8, one per member of the CSTA MonitorFilter in its order,
// each holding the first octets of that member's bit string (first octet in the low byte).
inline constexpr std::size_t kMonitorFilterWords = 13;
// The initial queries whose repeat the consistency check asks for, in RepeatQuery's order.
enum RepeatQueryIndex : std::size_t {
  kRepeatGetPhysicalDeviceInformation = 0,  // operation 202
  kRepeatSnapshotDevice = 1,                // operation 74, RequestedFeature 256
  kRepeatChangeMonitorFilter = 2,           // operation 72
  kRepeatGetDoNotDisturb = 3,               // operation 308
  kRepeatGetForwarding = 4,                 // operation 309
  kRepeatGetMessageWaitingIndicator = 5,    // operation 267
  kRepeatQueryCount = 6,
};

// A saved copy of one connection of a line.
struct CONNECTION_CLIST_ENTRY {
  tapi::HTAPICALL htCall = nullptr;
  DWORD dwCallState = 0;
  DWORD dwCallStateMode = 0;
  DWORD dwOrigin = 0;
  DWORD dwReason = 0;
  DWORD dwAppSpecific = 0;
  DWORD dwCallTreatment = 0;
  DWORD dwNewCallTickCount = 0;
  tapi::SYSTEMTIME tStateEntryTime;
  PartyText CDPN, CGPN, ConnPN, RDPN, RGPN, szTrunk, szTQXTrunk;
  OctetField<8> CallID;
  OctetField<16> CallLinkageID;
  OctetField<16> ThreadID;
  OctetField<8> PrivPartnerConnection_CallID;
  PartyText szPrivPartnerConnection_DeviceID;
  PartyText szPrivPartnerDevice_DeviceID;
  PartyText szFirstDestinationCallNumber;
  FixedText<kChargeInfoSize> szChargeInfo;
  PartyText szOneStepTransferDestAddress;
  DWORD dwOneStepTransferRequestID = 0;
  DWORD bAnswerNotPossible = 0;
  DWORD bEnteringDistributionOnUCD = 0;
};

struct LINE_STRUCTURE {
  tapi::HTAPILINE htLine = nullptr;
  tapi::LINEEVENT lpfnEventProc = nullptr;  // every line and call event of this line

  // Call slots.
  PerSlot<DWORD> dwCallState{};  // LINECALLSTATE_ value; kFreeCallSlot = free
  PerSlot<DWORD> dwOrigin{};     // LINECALLORIGIN_ value
  PerSlot<tapi::HTAPICALL> htCall{};
  PerSlot<DWORD> dwNewCallTickCount{};

  LONG ActiveCall = 0;
  LONG ConsultCall = kNoCall;  // the consultation call of a transfer or conference
  LONG ConfCall = kNoCall;
  std::array<LONG, 4> ConfMembers{};

  PerSlot<DWORD> dwReason{};  // LINECALLREASON_ value, 0 = not set

  PartyText szForwardDestination;  // as last reported by the switch
  DWORD dwForwardState = 0;
  DWORD bDoNotDisturb = 0;
  DWORD bMessageWaiting = 0;

  PerSlot<PartyText> CDPN, CGPN, ConnPN, RDPN, RGPN, szTrunk, szTQXTrunk;
  PerSlot<PartyText> szOneStepTransferDestAddress;
  PerSlot<DWORD> dwOneStepTransferRequestID{};
  PerSlot<DWORD> dwReservationRequestID{};  // TAPI's request that reserved the slot, 0 = none
  PerSlot<DWORD> dwCallStateMode{};
  PerSlot<tapi::SYSTEMTIME> tStateEntryTime{};  // UTC
  PerSlot<DWORD> dwAppSpecific{};
  PerSlot<DWORD> bAnswerNotPossible{};
  PerSlot<DWORD> bEnteringDistributionOnUCD{};

  DWORD dwMediaModes = 0;
  DWORD dwLineStates = 0;     // LINEDEVSTATE_ bits asked for by lineSetStatusMessages
  DWORD dwAddressStates = 0;  // LINEADDRESSSTATE_ bits
  tapi::LINEDIALPARAMS DialParams{};
  DWORD bPartialDial = 0;  // the last dialable string ended with ';'
  std::array<DWORD, kMonitorFilterWords> MonitorFilter{};

  OctetField<8> CrossRefID;  // empty = not monitored
  PerSlot<OctetField<8>> CallID;
  PerSlot<OctetField<16>> CallLinkageID;
  PerSlot<OctetField<16>> ThreadID;
  PerSlot<OctetField<8>> PrivPartnerConnection_CallID;
  PerSlot<PartyText> szPrivPartnerConnection_DeviceID;
  PerSlot<PartyText> szPrivPartnerDevice_DeviceID;
  PerSlot<PartyText> szFirstDestinationCallNumber;
  PerSlot<FixedText<kChargeInfoSize>> szChargeInfo;

  DWORD bInService = 0;
  PerSlot<DWORD> dwCallTreatment{};
  DWORD bIsTrunk = 0;
  DWORD bIsACDGroup = 0;
  DWORD bInitialQueryDone = 0;
  DWORD bForwardingQueryCompleted = 0;      // the forwarding state is known
  DWORD bMessageWaitingQueryCompleted = 0;  // the message-waiting state is known
  DWORD dwAddressDevSpecific = 0;
  DWORD dwLineDevSpecific = 0;
  std::array<DWORD, kRepeatQueryCount> RepeatQuery{};
  DWORD dwExtVersion = 0;
  DWORD bRemoved = 0;  // de-assigned neutral line: its slot is released at lineClose
  // Tells this open of the station from every other, also from a later one whose record
  // takes the same address: a request that waited with the lock released checks that its
  // line is still the one it started on.
  std::uint64_t openSerial = 0;

  std::list<CONNECTION_CLIST_ENTRY> CONNECTION_CLIST;

  DWORD bSFRFormat = 0;  // numbers in SFR format: the DN part (non-zero) or the EXT part
  MulapList aszLineMULAPconnectionList;
  PerSlot<MulapList> aszMULAPconnectionList;
};

// An open extended-services line.
struct EXT_LINE_STRUCTURE {
  tapi::HTAPILINE htLine = nullptr;
  tapi::LINEEVENT lpfnEventProc = nullptr;
  DWORD dwExtVersion = 0;  // the selected extension version, 0 until one is selected
  DWORD dwLineStates = 0;
  DWORD dwAddressStates = 0;
};

// Fills a freshly allocated record for station slot iLine (below kMaxStations) with the
// values of an opened line; for node types 3 and 5 bIsTrunk and bIsACDGroup come from the
// switch lookups of the station number.
void InitLineStructure(LINE_STRUCTURE& line, DWORD iLine);

// Traces and drops the saved connections (from the tail), then frees the record. Takes the
// provider lock.
void FreeLineStructure(std::unique_ptr<LINE_STRUCTURE> line);

inline tapi::HDRVLINE HdLineOf(LINE_STRUCTURE* line) {
  return reinterpret_cast<tapi::HDRVLINE>(line);
}
inline tapi::HDRVCALL HdCallOf(LINE_STRUCTURE& line, DWORD iCall) {
  return reinterpret_cast<tapi::HDRVCALL>(&line.htCall[iCall]);
}
// The slot whose htCall element hdCall addresses; MAX_CALLS when it is none of this line's.
DWORD CallSlotOf(const LINE_STRUCTURE& line, tapi::HDRVCALL hdCall);

}  // namespace korvane::provider
