// Arbitrary input into the receive path, on a provider with two open lines of two switches
// and calls in their slots, the first line's phone open and asking for its status messages. The
// first octet picks the form: even, the rest is a whole unit; odd, the rest is the event content
// (EventSpecificInfo) of a well-formed event report for the first line's monitor. After each unit
// the lines' slot indices, the packing of ConfMembers and the terminators of the slot texts must
// hold.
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
#include "korvane/provider_receive/refusal_handlers.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {
namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

std::uintptr_t nextHandle = 1;

void LineProc(tapi::HTAPILINE, tapi::HTAPICALL, tapi::DWORD message, tapi::DWORD_PTR,
              tapi::DWORD_PTR param2, tapi::DWORD_PTR) {
  if (message == tapi::LINE_NEWCALL) {
    *reinterpret_cast<tapi::HTAPICALL*>(param2) = reinterpret_cast<tapi::HTAPICALL>(nextHandle++);
  }
}

void OpenLine(DWORD i, DWORD s, const char* crossRef) {
  auto line = std::make_unique<LINE_STRUCTURE>();
  line->lpfnEventProc = &LineProc;
  line->dwCallState.fill(kFreeCallSlot);
  line->ConfMembers.fill(kNoCall);
  line->CrossRefID.Assign(crossRef, 2);
  line->CallID[0].Assign("\x77\x01", 2);
  line->dwCallState[0] = tapi::LINECALLSTATE_CONNECTED;
  line->htCall[0] = reinterpret_cast<tapi::HTAPICALL>(nextHandle++);
  line->CallID[1].Assign("\x77\x02", 2);
  line->dwCallState[1] = tapi::LINECALLSTATE_ONHOLD;
  line->htCall[1] = reinterpret_cast<tapi::HTAPICALL>(nextHandle++);
  Core().LineTable[i] = std::move(line);
  Core().StationSwitchID[i] = s;
}

void PhoneProc(tapi::HTAPIPHONE, tapi::DWORD, tapi::DWORD_PTR, tapi::DWORD_PTR, tapi::DWORD_PTR) {}

void OpenPhone() {
  auto phone = std::make_unique<PHONE_STRUCTURE>();
  InitPhoneStructure(*phone);
  phone->lpfnEventProc = &PhoneProc;
  phone->dwStatusFlags = tapi::PHONESTATUSFLAGS_CONNECTED;
  phone->dwPhoneStates = 0x3FE00;
  phone->dwButtonModes = tapi::PHONEBUTTONMODE_FEATURE;
  phone->bInitialQueryDone = 1;
  Core().PhoneTable[0] = std::move(phone);
}

// The receive path's answers to errors and rejects are the result handlers'; not here.
class IgnoredRefusals final : public RefusalHandlers {
 public:
  void OnError(const codec::CSTAMsg&, tapi::DWORD) override {}
  void OnReject(const codec::CSTAMsg&, tapi::DWORD) override {}
};

void SetUpProvider() {
  std::memset(&Core().XeltCfg, 0, sizeof Core().XeltCfg);
  Core().XeltCfg.dwSystem = 3;
  Core().XeltCfg.dwNumNodes = 2;
  Core().XeltCfg.dwNumStations = 2;
  Core().XeltCfg.dwEstablishCSTAMode = 2;
  Core().XeltCfg.dwCheckInterval = 10;
  std::strcpy(Core().XeltCfg.szStationID[0], "4711");
  std::strcpy(Core().XeltCfg.szStationID[1], "4712");
  ResetLinkState();
  InstallProviderInterfaces();
  static IgnoredRefusals ignoredRefusals;
  InstallRefusalHandlers(&ignoredRefusals);
  testing::ResetStoreSeams();  // the store's recorder in place of its database
  LinkLayer().AssociationAccepted[0] = 1;
  Core().InvokeIDtable.Clear();
  LinkLayer().ThreadTimerTable.fill({});
  OpenLine(0, 0, "\x0A\x0B");
  OpenLine(1, 1, "\x0A\x0C");
  OpenPhone();
}

bool SlotIndex(LONG slot) { return slot >= kNoCall && slot < static_cast<LONG>(MAX_CALLS); }

void CheckLines() {
  for (DWORD i = 0; i < 2; ++i) {
    const LINE_STRUCTURE* line = Core().LineTable[i].get();
    if (line == nullptr) continue;
    Require(SlotIndex(line->ActiveCall) && SlotIndex(line->ConsultCall) &&
            SlotIndex(line->ConfCall));
    bool ended = false;
    for (LONG member : line->ConfMembers) {
      Require(SlotIndex(member));
      if (ended) Require(member == kNoCall);
      ended = ended || member == kNoCall;
    }
    for (DWORD iCall = 0; iCall < MAX_CALLS; ++iCall) {
      for (const PartyText* text : {&line->CDPN[iCall], &line->CGPN[iCall], &line->ConnPN[iCall],
                                    &line->RDPN[iCall], &line->RGPN[iCall]}) {
        Require(::strnlen(text->c_str(), kNumberSize) < kNumberSize);
      }
    }
  }
}

// An event report for line 0's monitor around the given event content.
std::vector<std::uint8_t> EventReport(const std::uint8_t* content, std::size_t size) {
  auto withLength = [](std::uint8_t tag, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> out{tag, 0x82, static_cast<std::uint8_t>(body.size() >> 8),
                                  static_cast<std::uint8_t>(body.size())};
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  std::vector<std::uint8_t> argument{0x55, 0x02, 0x0A, 0x0B};
  argument.insert(argument.end(), content, content + size);
  std::vector<std::uint8_t> invoke{0x02, 0x01, 0x01, 0x02, 0x01, 0x15};
  const std::vector<std::uint8_t> sequence = withLength(0x30, argument);
  invoke.insert(invoke.end(), sequence.begin(), sequence.end());
  return withLength(0xA1, invoke);
}

}  // namespace
}  // namespace korvane::provider

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  using namespace korvane::provider;
  if (size == 0 || size > 60000) return 0;
  static platform::FakeClock clock;
  static platform::ScopedClockForTest useClock(clock);
  platform::EventLogCaptureForTest events;
  SetUpProvider();
  std::vector<std::uint8_t> unit(data + 1, data + size);
  if (data[0] % 2 == 1) unit = EventReport(data + 1, size - 1);
  GetCsta3Data(static_cast<tapi::DWORD>(unit.size()), unit.data(), 0);
  CheckLines();
  if (const PHONE_STRUCTURE* phone = Core().PhoneTable[0].get()) {
    for (const PHONE_BUTTON_ENTRY& button : phone->Buttons)
      Require(::strnlen(button.szText.c_str(), 80) < 80);
  }
  for (auto& line : Core().LineTable) line.reset();
  for (auto& phone : Core().PhoneTable) phone.reset();
  return 0;
}
