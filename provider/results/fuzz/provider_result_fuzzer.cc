// Arbitrary bytes decoded as a unit and handed to the receive path, on a provider whose invoke
// table holds an in-use entry of every answered operation (invoke ids 1 onwards, in the
// order of the result rows) for a station with open line and phone. The first octet picks
// the entries' RequestedFeature and establish mode; the rest is the unit. Results, errors and
// rejects end in the handlers; after each unit the line's slot indices and texts must hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "korvane/platform/clock.h"
#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_receive/get_csta3_data.h"
#include "korvane/provider_receive/provider_interfaces.h"
#include "korvane/provider_receive/receive_tables.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {
namespace {

// A trap ends the process at once, so the fuzzer keeps the input, and it works in builds without
// asserts too.
void Require(bool holds) {
  if (!holds) __builtin_trap();
}

constexpr DWORD kFeatures[] = {0,      2,      4,       6,       8,      0x20,
                               0x40,   0x80,   0x100,   0x200,   0x800,  0x2000,
                               0x4000, 0x8000, 0x20000, 0x40000, 0x80000};

// Starts at 1 so that no handle is null, and is not reset between units, so handles stay distinct
// over the whole run.
std::uintptr_t nextHandle = 1;

// TAPI's LINE_NEWCALL expects the callee to store a call handle through param2. Without it a newly
// reported call would be left with no handle from here; the other messages need no answer.
void LineProc(tapi::HTAPILINE, tapi::HTAPICALL, tapi::DWORD message, tapi::DWORD_PTR,
              tapi::DWORD_PTR param2, tapi::DWORD_PTR) {
  if (message == tapi::LINE_NEWCALL)
    *reinterpret_cast<tapi::HTAPICALL*>(param2) = reinterpret_cast<tapi::HTAPICALL>(nextHandle++);
}

void PhoneProc(tapi::HTAPIPHONE, tapi::DWORD, tapi::DWORD_PTR, tapi::DWORD_PTR, tapi::DWORD_PTR) {}

void Complete(tapi::DWORD, tapi::LONG) {}

void SetUpProvider(std::uint8_t selector) {
  // Cleared as a whole first, so nothing a former input's settings held remains. The state below
  // is rebuilt per unit for the same reason: a finding should depend on its own input.
  std::memset(&Core().XeltCfg, 0, sizeof Core().XeltCfg);
  Core().XeltCfg.dwSystem = (selector & 0x80) != 0 ? 3 : 2;
  Core().XeltCfg.dwNumNodes = 1;
  Core().XeltCfg.dwNumStations = 1;
  Core().XeltCfg.dwEstablishCSTAMode = (selector & 0x40) != 0 ? 2 : 1;
  Core().XeltCfg.dwCheckInterval = 10;
  std::strcpy(Core().XeltCfg.szStationID[0], "4711");
  Core().StationSwitchID[0] = 0;
  ResetLinkState();
  InstallProviderInterfaces();
  testing::ResetStoreSeams();  // the store's recorder in place of its database
  Core().InvokeIDtable.Clear();
  LinkLayer().ThreadTimerTable.fill({});
  Core().lpfnCompletionProc = &Complete;
  auto line = std::make_unique<LINE_STRUCTURE>();
  // The fields below are set after the initialisation, so that their values are the ones that
  // stay.
  InitLineStructure(*line, 0);
  line->lpfnEventProc = &LineProc;
  // The length is given because these ids are octets, not text.
  line->CrossRefID.Assign("\x0A\x0B", 2);
  line->CallID[0].Assign("\x77\x01", 2);
  line->dwCallState[0] = tapi::LINECALLSTATE_CONNECTED;
  line->htCall[0] = reinterpret_cast<tapi::HTAPICALL>(nextHandle++);
  // Slot 1 gets a handle but no call id or state here, so a unit can also meet a slot that waits
  // for its call.
  line->htCall[1] = reinterpret_cast<tapi::HTAPICALL>(nextHandle++);  // reserved
  // Slot 2 is the conference call and slot 0 its first member, which gives the conference paths
  // something to work on.
  line->ConfCall = 2;
  line->ConfMembers[0] = 0;
  // The same 7 is passed for the invoke entries after the first, so a request can be matched to
  // slot 3 and its destination.
  line->dwOneStepTransferRequestID[3] = 7;
  line->szOneStepTransferDestAddress[3].Assign("0815");
  line->dwAddressStates = 0x40;
  line->dwLineStates = 0x30;
  Core().LineTable[0] = std::move(line);
  auto phone = std::make_unique<PHONE_STRUCTURE>();
  InitPhoneStructure(*phone);
  phone->lpfnEventProc = &PhoneProc;
  phone->dwPhoneStates = 0x3FE00;
  phone->dwButtonModes = tapi::PHONEBUTTONMODE_FEATURE;
  Core().PhoneTable[0] = std::move(phone);
  // One octet makes three choices. With 0xC5, or 197, both high bits are set, giving dwSystem 3
  // and establish mode 2, and 197 % 17 = 10 picks feature 0x800.
  const DWORD feature = kFeatures[selector % std::size(kFeatures)];
  DWORD id = 1;
  for (const OperationRow& row : ResultRows()) {
    // Operations 262 to 282 are filed as phone requests except 267 and 277: 266 goes to the phone,
    // 267 to the line.
    const bool phoneOperation = row.operation >= 262 && row.operation <= 282 &&
                                row.operation != 267 && row.operation != 277;
    fill_invokeIDtable(id, static_cast<LONG>(row.operation), id == 1 ? 0 : 7, 0, feature,
                       phoneOperation ? kPhoneRequest : kLineRequest);
    ++id;
  }
}

// kNoCall is allowed as the mark for no slot; otherwise the value must be usable as an index below
// MAX_CALLS.
bool SlotIndex(LONG slot) { return slot >= kNoCall && slot < static_cast<LONG>(MAX_CALLS); }

void CheckLine() {
  const LINE_STRUCTURE* line = Core().LineTable[0].get();
  if (line == nullptr) return;
  Require(SlotIndex(line->ActiveCall) && SlotIndex(line->ConsultCall) && SlotIndex(line->ConfCall));
  for (LONG member : line->ConfMembers) Require(SlotIndex(member));
  Require(line->CrossRefID.size() <= 8);
  // strnlen stops at the buffer's size, so a result equal to that size means the terminating NUL
  // is gone.
  Require(::strnlen(line->szForwardDestination.c_str(), kNumberSize) < kNumberSize);
  for (DWORD iCall = 0; iCall < MAX_CALLS; ++iCall) {
    Require(line->CallID[iCall].size() <= 8 && line->CallLinkageID[iCall].size() <= 16);
    for (const auto& entry : line->aszMULAPconnectionList[iCall])
      Require(::strnlen(entry.c_str(), kMulapEntrySize) < kMulapEntrySize);
  }
}

}  // namespace
}  // namespace korvane::provider

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  using namespace korvane::provider;
  // One octet for the selector and at least one for the unit are needed.
  if (size < 2 || size > 60000) return 0;
  // Both are static, so the fake clock is installed once and stays for all inputs; declared first,
  // it also outlives the object that refers to it.
  static platform::FakeClock clock;
  static platform::ScopedClockForTest useClock(clock);
  platform::EventLogCaptureForTest events;
  SetUpProvider(data[0]);
  // The selector is not part of the unit: an input of 5 octets gives a unit of 4, received on
  // switch 0.
  GetCsta3Data(static_cast<tapi::DWORD>(size - 1), data + 1, 0);
  CheckLine();
  // Freed only after the check, which reads the line.
  for (auto& line : Core().LineTable) line.reset();
  for (auto& phone : Core().PhoneTable) phone.reset();
  Core().InvokeIDtable.Clear();
  return 0;
}
