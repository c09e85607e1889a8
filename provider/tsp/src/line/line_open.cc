// TSPI_lineOpen: the record of an open station or extended-services line; the first open
// starts the threads and the link set-up and waits for the links as the establish mode says;
// a station line whose link is up is monitored.
#include "korvane/provider_tsp/line_open.h"

#include <algorithm>
#include <memory>
#include <string>

#include "korvane/platform/clock.h"
#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/clock_wait.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/queue_status.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_link_setup/provider_services.h"
#include "korvane/provider_requests/device_requests.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "korvane/provider_tsp/line_requests.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;
namespace platform = korvane::platform;

namespace korvane::provider {
namespace {

constexpr std::string_view kFunction = "TSPI_lineOpen";
constexpr DWORD kModeResourceUnavail = 1;
constexpr DWORD kModeLineDevState = 2;

// Any value other than 1 or 2 is named as the waiting mode, matching AwaitOwnLink, where such
// values also lead to the wait.
const char* ModeName(DWORD mode) {
  switch (mode) {
    case kModeResourceUnavail:
      return "ESTABLISHCSTAMODE_LINEERR_RESOURCEUNAVAIL";
    case kModeLineDevState:
      return "ESTABLISHCSTAMODE_LINE_LINEDEVSTATE";
    default:
      return "ESTABLISHCSTAMODE_WAITFORSINGLEOBJECT";
  }
}

// The record the open entered, taken out again when the open fails.
struct OpenedLine {
  LineDevice device;
  // Stays 0 until the record has been entered; Undo does not depend on it.
  DWORD switchId = 0;

  // The station slot is tested first because the waits release the provider lock, and another TSPI
  // call may have closed the line meanwhile.
  void Undo() const {
    if (device.extended) {
      Core().ExtLineTable[device.index].reset();
    } else if (Core().LineTable[device.index]) {
      FreeLineStructure(std::move(Core().LineTable[device.index]));
    }
  }
};

// The lock is given up for the length of the wait, so that other TSPI calls and the threads that
// need the lock can proceed. State read before the call may have changed when it returns.
bool WaitWithLockReleased(platform::ManualResetEvent& event, std::uint64_t milliseconds) {
  platform::ScopedFullRelease released(Core().CRITICALSECTIONFORALLTSPIAPI);
  return WaitForEventOnClock(event, milliseconds);
}

void ReportThreadFailure(std::uint16_t category, const char* text) {
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_ERROR_TYPE, category, 1017, text, 0,
                nullptr);
}

bool StartTimerThread() {
  // An already running thread is the normal case for later opens, which then skip both the
  // creation and the wait.
  if (LinkLayer().bTimerThreadRunning) return true;
  // Declared outside the inner scope so that the outcome survives it and is acted on with the lock
  // held again.
  bool running = false;
  {
    platform::ScopedFullRelease released(Core().CRITICALSECTIONFORALLTSPIAPI);
    if (!CreateTimerThread()) {
      ReportThreadFailure(14, "CreateTimerThread FAILED");
      // The result 0 is discarded; the call serves only to trace step 18.
      TspiError(kFunction, 18, 0);
      return false;
    }
    running = WaitForTimerThreadRunning(Core().XeltCfg.dwCreateTimerThreadTimeOut);
    // A thread that did not report in time is let go, so the next open creates a new one.
    if (!running) ReleaseTimerThread();
  }
  if (!running) {
    ReportThreadFailure(14, "TimerThread is NOT running, WAIT_TIMEOUT");
    return false;
  }
  // Reached once the timer thread is known to run, and only by the open that started it.
  StartDraskservice();
  return true;
}

bool StartDispatchThread() {
  if (LinkLayer().bDispatchThreadRunning) return true;
  // Unlike in StartTimerThread, the lock stays released until the function returns, failure
  // reports included.
  platform::ScopedFullRelease released(Core().CRITICALSECTIONFORALLTSPIAPI);
  if (!CreateDispatchThread()) {
    ReportThreadFailure(6, "CreateDispatchThread FAILED");
    TspiError(kFunction, 19, 0);
    return false;
  }
  if (!WaitForDispatchThreadRunning(Core().XeltCfg.dwCreateDispatchThreadTimeOut)) {
    ReleaseDispatchThread();
    ReportThreadFailure(6, "DispatchThread is NOT running, WAIT_TIMEOUT");
    return false;
  }
  return true;
}

// Scales the configured time-out by the number of links: 4 links at 30 seconds give 120000 ms. The
// sum is kept in 64 bits and capped at kMaxNodes times the largest DWORD.
std::uint64_t EstablishWaitMs(std::uint64_t links) {
  return std::min<std::uint64_t>(
      links * SecondsToMilliseconds(Core().XeltCfg.dwEstablishCSTATimeOut),
      0xFFFFFFFFull * kMaxNodes);
}

// Gives all links one chance to come up during the first open. The result is not returned: a
// missing link is logged, and the open then decides by its own link alone.
void WaitForAllLinks() {
  const DWORD count = ExistingSwitchCount();
  const std::uint64_t limit = EstablishWaitMs(count);
  // One deadline for all: each wait takes what is left of it.
  const std::uint64_t start = platform::CurrentClock().SteadyMilliseconds();
  for (DWORD s = 0; s < count; ++s) {
    const std::uint64_t spent = platform::CurrentClock().SteadyMilliseconds() - start;
    // With a limit of 120000 ms and 50000 spent, 70000 are left. Once the limit has passed the
    // result is 0, where a plain unsigned subtraction would wrap to a huge wait.
    const std::uint64_t left = limit > spent ? limit - spent : 0;
    if (!WaitWithLockReleased(LinkLayer().LinkEstablishedEvent[s], left)) {
      WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_WARNING_TYPE, 6, 2006,
                    "TSPI_lineOpen, all links", 0, nullptr);
      // The first link to miss the deadline ends the loop, so later ones are neither awaited nor
      // reported.
      ReportFailedLink(s);
      return;
    }
  }
}

void StartLinks(LifecycleState& lifecycle) {
  if (lifecycle.bLinksStarted) return;
  if (Core().XeltCfg.dwSystem == 5) StartQVRservice();
  // If the timer cannot be set, bLinksStarted stays false and the next open tries again.
  if (!SetThreadTimer(TIMERMSG_REESTABLISH, 0)) return;
  // Set before the wait, which releases the lock; another open entering meanwhile would otherwise
  // start the links a second time.
  lifecycle.bLinksStarted = true;
  if (Core().XeltCfg.dwEstablishCSTAMode != kModeLineDevState) WaitForAllLinks();
}

// Enters the record of the device; 0 or the open's error.
LONG EnterRecord(const LineDevice& device, tapi::HTAPILINE htLine, tapi::LPHDRVLINE lphdLine,
                 tapi::LINEEVENT lpfnEventProc) {
  if (device.extended) {
    auto line = std::make_unique<EXT_LINE_STRUCTURE>();
    DebugText("Xelt_3rd: TSPI_lineOpen, allocated %lu Bytes\n",
              static_cast<DWORD>(sizeof(EXT_LINE_STRUCTURE)));
    line->htLine = htLine;
    line->lpfnEventProc = lpfnEventProc;
    *lphdLine = reinterpret_cast<tapi::HDRVLINE>(line.get());
    // Moving the pointer into the table does not move the record, so the handle already given out
    // keeps its value.
    Core().ExtLineTable[device.index] = std::move(line);
    // In a multi-node system an extended line's index is its node number, so with two nodes only
    // indexes 0 and 1 may stay open.
    if (IsMultiNodeSystem() && device.index >= Core().XeltCfg.dwNumNodes) {
      Core().ExtLineTable[device.index].reset();
      const std::string text =
          FormatText("in TSPI_lineOpen for Extended Services Line = %lu", device.index);
      WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, 6, 1006, text.c_str(), device.index);
      return TspiError(kFunction, 505, tapi::LINEERR_OPERATIONFAILED);
    }
    return 0;
  }
  const DWORD i = device.index;
  // A slot marked as a free neutral line has no device behind it to open, and it is refused before
  // anything is allocated.
  if (Core().NeutralLineFlags[i] & kFreeNeutralLine) {
    return TspiError(kFunction, 815, tapi::LINEERR_OPERATIONUNAVAIL);
  }
  auto line = std::make_unique<LINE_STRUCTURE>();
  DebugText("Xelt_3rd: TSPI_lineOpen, allocated %lu Bytes\n",
            static_cast<DWORD>(sizeof(LINE_STRUCTURE)));
  InitLineStructure(*line, i);
  line->lpfnEventProc = lpfnEventProc;
  line->htLine = htLine;
  *lphdLine = HdLineOf(line.get());
  Core().LineTable[i] = std::move(line);
  // The station's switch must be one of the configured nodes. The record is taken out again here
  // because the caller does not call Undo when EnterRecord fails.
  if (IsMultiNodeSystem() && Core().StationSwitchID[i] >= Core().XeltCfg.dwNumNodes) {
    FreeLineStructure(std::move(Core().LineTable[i]));
    const std::string text =
        FormatText("in TSPI_lineOpen for DeviceID = \"%s\"", Core().XeltCfg.szStationID[i]);
    WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, 6, 1006, text.c_str(),
                       Core().StationSwitchID[i]);
    return TspiError(kFunction, 5, tapi::LINEERR_OPERATIONFAILED);
  }
  return 0;
}

// Step 6: the line's own link; 0 to go on, 1 to return 0 at once, else the error.
LONG AwaitOwnLink(const OpenedLine& opened) {
  const DWORD s = opened.switchId;
  // With the link up, no mode matters and the open goes straight on.
  if (LinkLayer().LinkEstablished[s] != 0) return 0;
  const DWORD mode = Core().XeltCfg.dwEstablishCSTAMode;
  DebugText("Xelt_3rd: TSPI_lineOpen, %s, dwSwitchID = %lu\n", ModeName(mode), s);
  if (mode == kModeResourceUnavail) {
    opened.Undo();
    return TspiError(kFunction, 2011, tapi::LINEERR_RESOURCEUNAVAIL);
  }
  // The open succeeds while the link is still down; the caller turns this 1 into 0 and skips the
  // queue check and the monitor.
  if (mode == kModeLineDevState) return 1;
  const std::uint64_t links = IsMultiNodeSystem() ? Core().XeltCfg.dwNumNodes : 1;
  // This wait has its own full limit, separate from the one in WaitForAllLinks. It still matters
  // after that wait, which may have stopped at a different link, so a first open can wait through
  // both.
  if (!WaitWithLockReleased(LinkLayer().LinkEstablishedEvent[s], EstablishWaitMs(links))) {
    WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_WARNING_TYPE, 6, 2006,
                  "TSPI_lineOpen, single link", 0, nullptr);
    opened.Undo();
    return TspiError(kFunction, 2010, tapi::LINEERR_OPERATIONFAILED);
  }
  return 0;
}

}  // namespace
}  // namespace korvane::provider

// Enters the record, makes sure both threads run, starts the links once, then settles the line's
// own link and its queue before monitoring. From the thread start on, each failure must take the
// record out again; AwaitOwnLink does so itself, the other steps rely on Undo here.
extern "C" LONG TSPI_lineOpen(DWORD dwDeviceID, tapi::HTAPILINE htLine, tapi::LPHDRVLINE lphdLine,
                              DWORD, tapi::LINEEVENT lpfnEventProc) {
  TspiEntry entry(kFunction);
  OpenedLine opened;
  if (!FindLineDevice(dwDeviceID, &opened.device) || lphdLine == nullptr) {
    return TspiError(kFunction, 500, tapi::LINEERR_OPERATIONFAILED);
  }
  if (LONG refused = EnterRecord(opened.device, htLine, lphdLine, lpfnEventProc); refused != 0) {
    return refused;
  }
  // On a multi-node system an extended line belongs to the node of its index; otherwise the single
  // link 0 serves it.
  opened.switchId = opened.device.extended ? (IsMultiNodeSystem() ? opened.device.index : 0)
                                           : SwitchOfStation(opened.device.index);
  // The timer thread comes first, and if it fails the dispatch thread is not tried.
  if (!StartTimerThread() || !StartDispatchThread()) {
    opened.Undo();
    return TspiError(kFunction, 4, tapi::LINEERR_OPERATIONFAILED);
  }
  StartLinks(Lifecycle());
  if (LONG own = AwaitOwnLink(opened); own != 0) return own == 1 ? 0 : own;
  if (LONG overrun = CheckQueueForLine("TSPI_lineOpen", opened.switchId); overrun != 0) {
    opened.Undo();
    return overrun;
  }
  // Extended lines have no station to monitor, and the monitor is started under the same phase 3
  // condition that lineClose tests before stopping it.
  if (!opened.device.extended && Core().bPhase3Csta) {
    StartLineMonitor(opened.device.index, opened.switchId);
  }
  return 0;
}
