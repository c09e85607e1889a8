// TSPI_providerInit: checks the node type against the link type, stores TAPI's values, checks
// the version and the device counts, and brings the link state, the invoke table and the
// device tables to their start, numbers the devices and offers the first free neutral line.
#include <algorithm>

#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_receive/provider_interfaces.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/provider_tsp/provider_lifecycle.h"
#include "korvane/provider_tsp/thread_ids.h"
#include "korvane/provider_tsp/tspi_entry.h"

using namespace korvane::provider;
using korvane::tapi::DWORD;
using korvane::tapi::LONG;

namespace korvane::provider {
namespace {

// Moves the configured provider into service. It works on the configuration and the
// extended-services flag already in Core(), so TSPI_providerEnumDevices must have run. The checks
// come first, and none of them touches the link state or the device tables. After the last check
// the state is reset, the devices get their IDs and a neutral line is offered. The initialized
// flag is set at the very end and is what makes a second call fail.
constexpr std::string_view kFunction = "TSPI_providerInit";
constexpr DWORD kLinkIsdnS0 = 0;
constexpr DWORD kLinkTcpIp = 9;

// Node type 4 needs ISDN S0, the multi-node types TCP/IP.
LONG CheckLinkOfNodeType() {
  // Node types other than 3, 4 and 5 pass with whatever link type is configured.
  if (Core().XeltCfg.dwSystem == 4 && Core().XeltCfg.dwPort != kLinkIsdnS0) {
    return TspiError(kFunction, 18, tapi::LINEERR_RESOURCEUNAVAIL);
  }
  if ((Core().XeltCfg.dwSystem == 3 || Core().XeltCfg.dwSystem == 5) &&
      Core().XeltCfg.dwPort != kLinkTcpIp) {
    return TspiError(kFunction, 19, tapi::LINEERR_RESOURCEUNAVAIL);
  }
  return 0;
}

void NumberDevices() {
  const DWORD numStations = std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  for (DWORD i = 0; i < kMaxStations; ++i) {
    // Slots past the station count get kNoDevice, so a search for a real ID cannot hit a leftover
    // from an earlier numbering.
    Core().LineDeviceID[i] = i < numStations ? Core().dwLineDeviceIDBase + i : kNoDevice;
    Core().PhoneDeviceID[i] = i < numStations ? Core().dwPhoneDeviceIDBase + i : kNoDevice;
  }
  // Cleared before the early return, so that no extended IDs remain when the services are off.
  Core().ExtLineDeviceID.fill(kNoDevice);
  Core().ExtPhoneDeviceID.fill(kNoDevice);
  if (!Core().bExtendedServices) return;
  const DWORD numExt = NumExtDevices();
  for (DWORD j = 0; j < numExt; ++j) {
    Core().ExtLineDeviceID[j] = Core().dwLineDeviceIDBase + numStations + j;
    Core().ExtPhoneDeviceID[j] = Core().dwPhoneDeviceIDBase + numStations + j;
  }
}

// The tables own their structures, so this ends all open devices. Handles given out earlier no
// longer match an entry afterwards.
void ClearDeviceTables() {
  for (auto& line : Core().LineTable) line.reset();
  for (auto& phone : Core().PhoneTable) phone.reset();
  for (auto& line : Core().ExtLineTable) line.reset();
  for (auto& phone : Core().ExtPhoneTable) phone.reset();
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_providerInit(DWORD dwTSPIVersion, DWORD dwPermanentProviderID_,
                                  DWORD dwLineDeviceIDBase_, DWORD dwPhoneDeviceIDBase_,
                                  korvane::tapi::DWORD_PTR dwNumLines,
                                  korvane::tapi::DWORD_PTR dwNumPhones,
                                  korvane::tapi::ASYNC_COMPLETION lpfnCompletionProc_,
                                  korvane::tapi::LPDWORD) {
  TspiEntry entry(kFunction);
  const std::string threadText = FormatText("TSPI_providerInit: ThreadID: %08lxH (%ld)",
                                            CurrentThreadId(), static_cast<int>(CurrentThreadId()));
  // Logged ahead of the checks, so a refused start leaves its thread ID in the event log too.
  WriteEventLog(nullptr, kEventSourceName, korvane::platform::EVENTLOG_INFORMATION_TYPE, 13, 4004,
                threadText.c_str(), 0, nullptr);
  // This refusal comes before anything is stored: the ID bases and the completion callback keep
  // their old values.
  if (LONG refused = CheckLinkOfNodeType(); refused != 0) return refused;

  // Stored before the checks below: a refused start still completes what it started.
  Core().dwLineDeviceIDBase = dwLineDeviceIDBase_;
  Core().dwPhoneDeviceIDBase = dwPhoneDeviceIDBase_;
  Core().lpfnCompletionProc = lpfnCompletionProc_;

  // Accepts 0x20000 to 0x20002 inclusive, the same range that the extension negotiation uses.
  if (dwTSPIVersion < 0x00020000 || dwTSPIVersion > 0x00020002) {
    return TspiError(kFunction, 1, korvane::tapi::LINEERR_INCOMPATIBLEAPIVERSION);
  }
  // Lines and phones are compared with one sum, since each device has one of both. The match must
  // be exact: if 22 devices were reported and a station was added since, 22 no longer equals 23
  // and the start is refused.
  const korvane::tapi::DWORD_PTR devices = Core().XeltCfg.dwNumStations + NumExtDevices();
  if (dwNumLines != devices) return TspiError(kFunction, 2, korvane::tapi::LINEERR_OPERATIONFAILED);
  if (dwNumPhones != devices) {
    return TspiError(kFunction, 3, korvane::tapi::LINEERR_OPERATIONFAILED);
  }
  // Must stay ahead of the resets below, which would otherwise destroy the open devices of the
  // running provider.
  if (Lifecycle().bProviderInitialized)
    return TspiError(kFunction, 4, korvane::tapi::LINEERR_NOMULTIPLEINSTANCE);

  ResetLinkState();
  // Before any line open starts the link's threads.
  InstallProviderInterfaces();
  Lifecycle().dwPermanentProviderID = dwPermanentProviderID_;
  Core().InvokeIDtable.Clear();
  ClearDeviceTables();
  NumberDevices();
  Core().NeutralLineFlags.fill(0);
  // Called once the tables are empty, the devices are numbered and the flags are zero, so nothing
  // from an earlier run affects the offer.
  LineFactory_Create_Free_Neutral_Line_And_Phone();
  // Until this is set, TSPI_providerGenericDialogData accepts a valid snapshot but applies
  // nothing.
  Lifecycle().bProviderInitialized = true;
  return 0;
}
