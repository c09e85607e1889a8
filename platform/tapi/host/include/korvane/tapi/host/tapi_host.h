// The TAPI host: the stand-in for the telephony server. It loads one service
// provider, starts it in the server's order, keeps its lines, phones and calls,
// and lets a person (the tapihost program) or a test drive it.
//
// Start: TSPI_lineNegotiateTSPIVersion (INITIALIZE_NEGOTIATION, 0x00020000 to
// 0x00020002), TSPI_providerEnumDevices, TSPI_providerInit (the counts just
// reported, the configured id bases, the completion callback), the version of
// every line and phone, TSPI_providerUIIdentify. Shutdown: every call, line and
// phone is closed, then TSPI_providerShutdown; the library stays loaded.
//
// Callbacks of the provider (any thread) only record the event and return: they
// never block on the provider nor call into it. LINE_NEWCALL is answered at
// once (the host's call handle written through dwParam2). What an event asks of
// the host (LINE_CREATE -> TSPI_providerCreateLineDevice, LINE_CLOSE ->
// TSPI_lineClose, a call gone idle -> TSPI_lineCloseCall, and the same for
// phones) runs later on the host's own loop thread, so a provider that calls
// back under its own lock cannot deadlock. Request ids are never reused while
// a request is pending; a completion may arrive on any thread, also before the
// function that started the request returned.
//
// One host per process at a time (a provider has one lifetime per load: start
// a fresh process per scenario with a real provider). The host also serves its
// local socket (client/host_connection.h): the UI callback route to
// TSPI_providerGenericDialogData and the client calls of the tapi32 stand-in,
// answered on the loop thread.
//
// Thread rules: every member is safe from any thread except the host's loop
// thread (an event observer must not call back into the host's requests).
// Provider calls are made on the calling thread, never under the host's lock.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/tapi/host/host_event.h"
#include "korvane/tapi/host/provider_library.h"
#include "korvane/tapi/host/var_struct.h"

namespace korvane::tapi::host {

inline constexpr DWORD kLowestTspiVersion = 0x00020000;
inline constexpr DWORD kHighestTspiVersion = 0x00020002;

struct LineState {
  DWORD id = 0;
  DWORD tspiVersion = 0;  // 0 when the negotiation failed
  bool open = false;
  bool removed = false;
};

struct PhoneState {
  DWORD id = 0;
  DWORD tspiVersion = 0;
  bool open = false;
  bool removed = false;
};

struct CallState {
  CallId id = 0;
  DWORD line = 0;
  HDRVCALL hdCall = nullptr;
  DWORD state = 0;  // the last LINE_CALLSTATE, 0 before any
  DWORD mode = 0;
};

// What a request-starting call returned: the request id (then a completion
// follows), or an error at once (then none does).
struct Request {
  LONG returned = 0;
  DRV_REQUESTID id = 0;
  CallId call = 0;  // the call a request created (make call), else 0
  bool started() const { return returned >= 0; }
};

// A call the host created for a request that makes one (htCall and the place
// for the provider's hdCall), for calling tspi() functions directly.
struct NewCallSlot {
  CallId id = 0;
  HTAPICALL htCall = nullptr;
  LPHDRVCALL hdCallOut = nullptr;  // the provider writes its handle here
};

class TapiHost {
 public:
  struct Options {
    std::filesystem::path provider;  // absolute and trusted
    DWORD lineDeviceIdBase = 0;
    DWORD phoneDeviceIdBase = 0;
    DWORD permanentProviderId = 1;
    bool keepIdleCalls = false;  // else a call gone idle is closed
    bool serveLocalSocket = true;
    // Written to HKLM\Software\Korvane\Telephony "Tapi32Library" when set.
    std::filesystem::path tapi32Library;
  };

  struct StartResult {
    std::unique_ptr<TapiHost> host;
    LONG error = 0;      // the TAPI code that refused the start
    std::string detail;  // which step, and why
  };

  static StartResult Start(const Options& options);
  ~TapiHost();
  TapiHost(const TapiHost&) = delete;
  TapiHost& operator=(const TapiHost&) = delete;

  // ---- Devices ----
  std::vector<LineState> Lines() const;
  std::vector<PhoneState> Phones() const;
  std::vector<CallState> Calls() const;
  std::optional<CallState> Call(CallId id) const;
  LONG OpenLine(DWORD lineId);
  LONG CloseLine(DWORD lineId);  // closes its calls first
  LONG OpenPhone(DWORD phoneId);
  LONG ClosePhone(DWORD phoneId);

  // ---- Calls ----
  Request MakeCall(DWORD lineId, std::string_view destination,
                   const LINECALLPARAMS* params = nullptr);
  Request Answer(CallId call);
  Request Drop(CallId call);
  Request Hold(CallId call);
  Request Unhold(CallId call);
  Request BlindTransfer(CallId call, std::string_view destination);
  Request Dial(CallId call, std::string_view destination);
  Request SwapHold(CallId activeCall, CallId heldCall);
  Request Redirect(CallId call, std::string_view destination);
  // A new call on the line that picks up the one ringing at `destination` (empty: the
  // group's); like MakeCall, the request's call.
  Request Pickup(DWORD lineId, std::string_view destination);
  // Synchronous in TAPI: the provider's result, LINE_GENERATE ends it.
  LONG GenerateDigits(CallId call, DWORD endToEndId, std::string_view digits,
                      DWORD digitMode = LINEDIGITMODE_DTMF);
  LONG CloseCall(CallId call);

  // Any other request: `start` gets the request id and returns what the TSPI
  // function returned. Calls in `createdCalls` (from NewCall) are dropped
  // again when the request fails.
  Request Async(std::string_view function, const std::function<LONG(DRV_REQUESTID)>& start,
                std::vector<CallId> createdCalls = {});
  std::optional<NewCallSlot> NewCall(DWORD lineId);

  // ---- Direct access for the provider's own tests ----
  const TspiTable& tspi() const;
  const ProviderLibrary& provider() const;
  HDRVLINE LineHandle(DWORD lineId) const;
  HDRVPHONE PhoneHandle(DWORD phoneId) const;
  HDRVCALL CallHandle(CallId call) const;
  DWORD LineVersion(DWORD lineId) const;
  DWORD PhoneVersion(DWORD phoneId) const;
  DWORD TspiVersion() const;  // of INITIALIZE_NEGOTIATION
  DWORD PermanentProviderId() const;
  const std::u16string& UiLibraryName() const;

  // ---- Provider-filled structures, read through the checked readers ----
  // Each grows its buffer to dwNeededSize (at most 1 MiB); faults become
  // FAULT events. The LONG is the provider's result.
  LONG LineDevCaps(DWORD lineId, LineDevCapsView* caps);
  LONG CallInfo(CallId call, LineCallInfoView* info);
  // fill(buffer) calls the provider with a buffer of at least `fixedSize`
  // bytes whose dwTotalSize is set; the result holds the final buffer.
  LONG QueryVarStruct(std::size_t fixedSize, const std::function<LONG(void*)>& fill, Bytes* bytes);

  // ---- The UI library (TSPI_providerUIIdentify), its TUISPI entry points ----
  LONG ProviderInstall();
  LONG ProviderRemove();
  LONG ProviderConfig();
  // The configuration dialog of one device, as lineConfigDialog and phoneConfigDialog of an
  // application open it (the class "tapi/line", "tapi/phone" or empty for none); runs the
  // library's dialogs on the calling thread until they close.
  LONG LineConfigDialog(DWORD lineId, std::u16string_view deviceClass = u"tapi/line");
  LONG PhoneConfigDialog(DWORD phoneId, std::u16string_view deviceClass = u"tapi/phone");

  // ---- Events ----
  std::vector<HostEvent> Events() const;
  // The first recorded event (earlier ones too) for which `matches` holds, or
  // nothing after `timeout` on the host's clock. Returns as soon as it comes.
  std::optional<HostEvent> WaitForEvent(const std::function<bool(const HostEvent&)>& matches,
                                        std::chrono::milliseconds timeout) const;
  // The result of request `id`, or nothing after `timeout`.
  std::optional<LONG> WaitForCompletion(DRV_REQUESTID id, std::chrono::milliseconds timeout) const;
  // Called on the loop thread for every event, in recording order.
  void SetEventObserver(std::function<void(const HostEvent&)> observer);
  // Waits until everything posted to the loop so far has run.
  void SyncWithLoop();

  // Closes calls, lines and phones, then TSPI_providerShutdown. Idempotent.
  void Shutdown();

  class Core;

 private:
  explicit TapiHost(std::shared_ptr<Core> core);
  std::shared_ptr<Core> core_;
};

// Event predicates for WaitForEvent.
std::function<bool(const HostEvent&)> IsCallState(CallId call, DWORD state);
std::function<bool(const HostEvent&)> IsNamed(std::string_view name);

}  // namespace korvane::tapi::host
