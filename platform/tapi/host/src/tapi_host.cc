/*
 * Runs a telephony provider inside the process, taking the telephony server's part: it starts the
 * provider, opens devices, places calls and records what happens as events. TapiHost is a thin
 * front; the state lives in a Core shared with the provider's callbacks and guarded by its mutex,
 * while a loop thread runs the local socket and the event observer. Start loads the library,
 * claims the process's host slot, starts the loop and only then calls the provider, and Shutdown
 * undoes this in reverse. Call operations go through Core's Async or CallRequest, and their
 * outcome is awaited as an ASYNC_COMPLETION event. Waiting functions scan the recorded events, so
 * an event that came before the wait is found too.
 */
#include "korvane/tapi/host/tapi_host.h"

#include <cstring>

#include "host_core.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/registry.h"
#include "korvane/tapi/client/host_connection.h"
#include "korvane/tapi/host/names.h"

namespace korvane::tapi::host {
namespace {

// Upper bound, 1 MiB, on the buffer a provider can ask for through dwNeededSize.
constexpr std::size_t kMaxVarStruct = std::size_t{1} << 20;
constexpr DWORD kMaxDevices = 65536;
constexpr int kMaxQueryRounds = 4;

// Runs `work` on the loop thread and waits for it.
void RunOnLoop(platform::EventLoop& loop, const std::function<void()>& work) {
  // The task refers to these locals, which is sound only because the function waits for it. Called
  // on the loop thread it would wait for itself forever.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  loop.Post([&] {
    work();
    std::lock_guard lock(mutex);
    finished = true;
    // Notified with the lock held, so the waiter cannot return and destroy the condition variable
    // while notify_all still uses it.
    done.notify_all();
  });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return finished; });
}

std::u16string Utf16(std::string_view text) { return platform::AnsiToUtf16(text); }

// The detail names the step and ends with the error's name.
TapiHost::StartResult Refused(LONG error, std::string detail) {
  TapiHost::StartResult result;
  result.error = error;
  result.detail = std::move(detail) + ": " + ResultName(error);
  return result;
}

}  // namespace

// ---- Start and shutdown ------------------------------------------------------

TapiHost::TapiHost(std::shared_ptr<Core> core) : core_(std::move(core)) {}

TapiHost::~TapiHost() { Shutdown(); }

namespace {

// The first start step that failed, with the provider's error or one the host chose for an answer
// out of range.
struct StepFailure {
  LONG result = 0;
  std::string step;
};

// Negotiation, enumeration and initialisation, in the telephony server's order.
std::optional<StepFailure> StartProvider(TapiHost::Core& core) {
  const TspiTable& tspi = core.library.tspi;
  const TapiHost::Options& options = core.options;
  DWORD version = 0;
  // INITIALIZE_NEGOTIATION stands in for a device id: this settles the version for the provider as
  // a whole, and NegotiateDevices repeats the exchange for each device.
  LONG result = tspi.lineNegotiateTSPIVersion(INITIALIZE_NEGOTIATION, kLowestTspiVersion,
                                              kHighestTspiVersion, &version);
  if (result != 0) return StepFailure{result, "TSPI_lineNegotiateTSPIVersion"};
  // A zero result is not enough; the version must lie in the offered range, since it is passed on
  // to providerInit and providerShutdown.
  if (version < kLowestTspiVersion || version > kHighestTspiVersion) {
    return StepFailure{LINEERR_INCOMPATIBLEAPIVERSION,
                       "TSPI_lineNegotiateTSPIVersion gave " + std::to_string(version)};
  }
  core.tspiVersion = version;

  DWORD numLines = 0;
  DWORD numPhones = 0;
  // The provider treats HPROVIDER as opaque, so the permanent id itself serves as the handle and
  // no table is needed to map it back.
  const auto hProvider =
      reinterpret_cast<HPROVIDER>(static_cast<std::uintptr_t>(options.permanentProviderId));
  result = tspi.providerEnumDevices(options.permanentProviderId, &numLines, &numPhones, hProvider,
                                    &LineEventCallback, &PhoneEventCallback);
  if (result != 0) return StepFailure{result, "TSPI_providerEnumDevices"};
  // The counts come from the provider and drive the negotiation loops, so absurd values are
  // refused before they are stored.
  if (numLines > kMaxDevices || numPhones > kMaxDevices) {
    return StepFailure{LINEERR_OPERATIONFAILED, "TSPI_providerEnumDevices reported " +
                                                    std::to_string(numLines) + " lines and " +
                                                    std::to_string(numPhones) + " phones"};
  }

  {
    // Before the init: a device the provider creates inside it is numbered behind these.
    std::lock_guard lock(core.mutex);
    core.numLines = numLines;
    core.numPhones = numPhones;
  }
  DWORD tspiOptions = 0;
  result = tspi.providerInit(version, options.permanentProviderId, options.lineDeviceIdBase,
                             options.phoneDeviceIdBase, numLines, numPhones, &CompletionCallback,
                             &tspiOptions);
  if (result != 0) return StepFailure{result, "TSPI_providerInit"};
  return std::nullopt;
}

// Every device's version; a device whose negotiation failed stays unusable.
// A device the provider created during the start is known already and keeps its handle.
void NegotiateDevices(TapiHost::Core& core) {
  const TspiTable& tspi = core.library.tspi;
  DWORD numLines = 0;
  DWORD numPhones = 0;
  {
    // The counts are copied under the lock rather than taken from enumeration, because devices may
    // have been created since. The lock is released again before the provider is called.
    std::lock_guard lock(core.mutex);
    numLines = core.numLines;
    numPhones = core.numPhones;
  }
  for (DWORD i = 0; i < numLines; ++i) {
    // Device ids run on from the base: with base 10 and three lines the ids are 10, 11 and 12.
    const DWORD id = core.options.lineDeviceIdBase + i;
    {
      std::lock_guard lock(core.mutex);
      if (core.lines.count(id) != 0) continue;
    }
    DWORD version = 0;
    const LONG negotiation =
        tspi.lineNegotiateTSPIVersion(id, kLowestTspiVersion, kHighestTspiVersion, &version);
    // A failed negotiation is passed along too, so the device still gets an entry together with
    // the error that makes it unusable.
    core.AddLine(id, version, negotiation);
  }
  for (DWORD i = 0; i < numPhones; ++i) {
    const DWORD id = core.options.phoneDeviceIdBase + i;
    {
      std::lock_guard lock(core.mutex);
      if (core.phones.count(id) != 0) continue;
    }
    DWORD version = 0;
    const LONG negotiation =
        tspi.phoneNegotiateTSPIVersion(id, kLowestTspiVersion, kHighestTspiVersion, &version);
    core.AddPhone(id, version, negotiation);
  }
}

void IdentifyUiLibrary(TapiHost::Core& core) {
  // One character more than MAX_PATH, zero-filled, so a name of full length still ends in a null.
  // The resize below cuts the string at that null.
  std::u16string name(MAX_PATH + 1, u'\0');
  // A provider without a UI library is no failure of the start; uiName just stays empty.
  if (core.library.tspi.providerUIIdentify(name.data()) != 0) return;
  name.resize(std::char_traits<char16_t>::length(name.c_str()));
  core.uiName = name;
}

// Where the provider and its UI library find the tapi32 stand-in.
void PublishTapi32Library(TapiHost::Core& core) {
  if (core.options.tapi32Library.empty()) return;
  platform::RegKey key;
  if (platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Telephony",
                               &key) != platform::ERROR_SUCCESS ||
      key.SetString("Tapi32Library", core.options.tapi32Library.string()) !=
          platform::ERROR_SUCCESS) {
    // A failed write is recorded as a fault and the start goes on.
    core.RecordFault("cannot write Tapi32Library to the registry");
  }
}

bool StartLocalServer(const std::shared_ptr<TapiHost::Core>& core, std::string* error) {
  // The core owns the server and the server keeps these handlers, so capturing a shared_ptr would
  // form a cycle that never frees the core. The weak pointer is locked for each call, and a
  // request that finds no core gets an empty body.
  std::weak_ptr<TapiHost::Core> weak = core;
  RunOnLoop(core->loop, [&] {
    core->server = LocalServer::Start(
        core->loop.context(), client::HostSocketPath(),
        [weak](const client::Frame& frame, ClientSession& session) {
          auto self = weak.lock();
          return self ? self->Serve(frame, session) : client::Bytes{};
        },
        [weak](ClientSession& session) {
          if (auto self = weak.lock()) self->EndSession(session);
        },
        error);
  });
  // Reading the pointer off the loop thread works because RunOnLoop has returned: its mutex orders
  // this read after the assignment.
  return core->server != nullptr;
}

}  // namespace

// The order matters. The slot is claimed and the loop runs before the first provider call, since
// callbacks find the core through that slot and may arrive during initialisation. The socket comes
// last, so clients meet a host whose devices are already negotiated.
TapiHost::StartResult TapiHost::Start(const Options& options) {
  auto core = std::make_shared<Core>(options);
  std::string error;
  if (LONG result = LoadProvider(options.provider, &core->library, &error); result != 0) {
    return Refused(result, error);
  }
  // Nothing but the library has been set up at this point, so a refusal needs no Shutdown.
  if (!ClaimCurrentCore(core)) {
    return Refused(LINEERR_RESOURCEUNAVAIL, "a TAPI host already runs in this process");
  }
  // The raw pointer keeps the thread from owning the core; Shutdown joins the thread before the
  // host lets go of it.
  core->loopThread = std::thread([raw = core.get()] { raw->loop.Run(); });
  // From here on a TapiHost owns the core, so each way out runs Shutdown, which stops the thread
  // and frees the slot.
  std::unique_ptr<TapiHost> host(new TapiHost(core));
  if (std::optional<StepFailure> failure = StartProvider(*core)) {
    {
      std::lock_guard lock(core->mutex);
      core->shutDown = true;  // the provider did not start: nothing of it to close
    }
    // The host's destructor calls Shutdown again when this function returns; that call finds
    // shuttingDown set and does nothing.
    host->Shutdown();
    return Refused(failure->result, failure->step);
  }
  NegotiateDevices(*core);
  IdentifyUiLibrary(*core);
  PublishTapi32Library(*core);
  if (options.serveLocalSocket && !StartLocalServer(core, &error)) {
    // Unlike the failure above, the provider is running here, so shutDown is left false and
    // Shutdown closes it in full.
    host->Shutdown();
    return Refused(LINEERR_RESOURCEUNAVAIL, error);
  }
  StartResult started;
  started.host = std::move(host);
  return started;
}

// Works from the outside in: the socket, then calls, lines and phones, then the provider, and
// finally the observer and the loop. Must not run on the loop thread, which it both waits for and
// joins.
void TapiHost::Shutdown() {
  Core& core = *core_;
  bool closeProvider = false;
  {
    std::lock_guard lock(core.mutex);
    // Two flags are needed: shuttingDown admits a single caller, while shutDown says that the
    // provider needs no closing. A second caller returns at once, even if the first is still at
    // work.
    if (core.shuttingDown) return;
    core.shuttingDown = true;
    closeProvider = !core.shutDown;
  }
  // Stop the socket and let follow-ups already running finish.
  RunOnLoop(core.loop, [&] {
    // The server belongs to the loop thread, so it is stopped and destroyed there. Its connections
    // can then bring no new opens while the devices are closed.
    if (core.server) core.server->Stop();
    core.server.reset();
  });
  if (closeProvider) {
    std::vector<CallId> calls;
    std::vector<DWORD> lines;
    std::vector<DWORD> phones;
    {
      std::lock_guard lock(core.mutex);
      // Only ids are collected under the lock; the closes run after it is released and look each
      // object up again.
      for (const auto& [id, call] : core.calls) calls.push_back(id);
      for (const auto& [id, line] : core.lines) {
        if (line.state.open) lines.push_back(id);
      }
      for (auto& [id, phone] : core.phones) {
        if (!phone.state.open) continue;
        // Clears the host's own open and the clients' opens together, since at shutdown the phone
        // is closed whoever opened it.
        phone.hostOpen = false;
        phone.clientOpens = 0;
        phones.push_back(id);
      }
    }
    // Calls go before the lines they live on, and devices before providerShutdown, after which no
    // handle of the provider may be used.
    for (CallId call : calls) core.CloseCall(call);
    for (DWORD line : lines) core.CloseLine(line);
    for (DWORD phone : phones) core.ClosePhone(phone, false);
    const LONG result =
        core.library.tspi.providerShutdown(core.tspiVersion, core.options.permanentProviderId);
    HostEvent event;
    event.name = "PROVIDER_SHUTDOWN";
    // Shutdown returns nothing, so a provider error shows only in this recorded event.
    event.result = result;
    event.hasResult = true;
    core.Record(std::move(event));
  }
  {
    std::lock_guard lock(core.mutex);
    core.shutDown = true;
  }
  // One last flush on the loop before Quit, after the shutdown event was recorded; later there is
  // no thread left to run the observer.
  RunOnLoop(core.loop, [&] { core.FlushObserver(); });
  core.loop.Quit();
  if (core.loopThread.joinable()) core.loopThread.join();
  // The slot is freed last, once the loop thread has ended, so a new host cannot start while this
  // one still runs.
  ReleaseCurrentCore(&core);
}

// ---- Devices -------------------------------------------------------------------

std::vector<LineState> TapiHost::Lines() const {
  // Returns copies taken under the lock, in ascending order of id because the map is sorted.
  // Phones and Calls work the same way.
  std::lock_guard lock(core_->mutex);
  std::vector<LineState> lines;
  for (const auto& [id, line] : core_->lines) lines.push_back(line.state);
  return lines;
}

std::vector<PhoneState> TapiHost::Phones() const {
  std::lock_guard lock(core_->mutex);
  std::vector<PhoneState> phones;
  for (const auto& [id, phone] : core_->phones) phones.push_back(phone.state);
  return phones;
}

std::vector<CallState> TapiHost::Calls() const {
  std::lock_guard lock(core_->mutex);
  std::vector<CallState> calls;
  for (const auto& [id, call] : core_->calls) calls.push_back(call.state);
  return calls;
}

std::optional<CallState> TapiHost::Call(CallId id) const {
  std::lock_guard lock(core_->mutex);
  auto call = core_->calls.find(id);
  if (call == core_->calls.end()) return std::nullopt;
  return call->second.state;
}

LONG TapiHost::OpenLine(DWORD lineId) { return core_->OpenLine(lineId); }
LONG TapiHost::CloseLine(DWORD lineId) { return core_->CloseLine(lineId); }
// False marks the open as the host's own, as opposed to one made for a socket client.
LONG TapiHost::OpenPhone(DWORD phoneId) { return core_->OpenPhone(phoneId, false); }
LONG TapiHost::ClosePhone(DWORD phoneId) { return core_->ClosePhone(phoneId, false); }

// ---- Calls -----------------------------------------------------------------------

Request TapiHost::MakeCall(DWORD lineId, std::string_view destination,
                           const LINECALLPARAMS* params) {
  // The slot is reserved first because the provider needs the host's call handle, and a place to
  // write its own, as arguments of the request that creates the call.
  std::optional<NewCallSlot> slot = core_->NewCall(lineId);
  if (!slot) return Request{LINEERR_INVALLINEHANDLE, 0, 0};
  const HDRVLINE hdLine = LineHandle(lineId);
  const std::u16string dial = Utf16(destination);
  // The lambda captures locals by reference, so Async has to run it before returning. Passing
  // slot->id ties the new call to this request's outcome.
  return core_->Async("TSPI_lineMakeCall",
                      [&](DRV_REQUESTID id) {
                        return core_->library.tspi.lineMakeCall(
                            id, hdLine, slot->htCall, slot->hdCallOut, dial.c_str(), 0,
                            const_cast<LINECALLPARAMS*>(params));
                      },
                      {slot->id});
}

Request TapiHost::Answer(CallId call) {
  // CallRequest supplies the request id and the provider's handle for the call; the lambda adds
  // only what this operation needs. The null and 0 mean that no user-to-user data is sent. Drop,
  // Hold and the other operations on one call follow the same pattern.
  return core_->CallRequest("TSPI_lineAnswer", call, [&](DRV_REQUESTID id, HDRVCALL hdCall) {
    return core_->library.tspi.lineAnswer(id, hdCall, nullptr, 0);
  });
}

Request TapiHost::Drop(CallId call) {
  return core_->CallRequest("TSPI_lineDrop", call, [&](DRV_REQUESTID id, HDRVCALL hdCall) {
    return core_->library.tspi.lineDrop(id, hdCall, nullptr, 0);
  });
}

Request TapiHost::Hold(CallId call) {
  return core_->CallRequest("TSPI_lineHold", call, [&](DRV_REQUESTID id, HDRVCALL hdCall) {
    return core_->library.tspi.lineHold(id, hdCall);
  });
}

Request TapiHost::Unhold(CallId call) {
  return core_->CallRequest("TSPI_lineUnhold", call, [&](DRV_REQUESTID id, HDRVCALL hdCall) {
    return core_->library.tspi.lineUnhold(id, hdCall);
  });
}

Request TapiHost::BlindTransfer(CallId call, std::string_view destination) {
  // Converted outside the lambda so that the buffer behind c_str() lives until the provider's
  // function has returned.
  const std::u16string dial = Utf16(destination);
  return core_->CallRequest("TSPI_lineBlindTransfer", call, [&](DRV_REQUESTID id, HDRVCALL hdCall) {
    return core_->library.tspi.lineBlindTransfer(id, hdCall, dial.c_str(), 0);
  });
}

Request TapiHost::Dial(CallId call, std::string_view destination) {
  const std::u16string dial = Utf16(destination);
  return core_->CallRequest("TSPI_lineDial", call, [&](DRV_REQUESTID id, HDRVCALL hdCall) {
    return core_->library.tspi.lineDial(id, hdCall, dial.c_str(), 0);
  });
}

Request TapiHost::SwapHold(CallId activeCall, CallId heldCall) {
  // CallRequest resolves just one call, the active one, so the handle of the held call is fetched
  // here beforehand.
  const HDRVCALL held = CallHandle(heldCall);
  return core_->CallRequest("TSPI_lineSwapHold", activeCall,
                            [&](DRV_REQUESTID id, HDRVCALL hdCall) {
                              return core_->library.tspi.lineSwapHold(id, hdCall, held);
                            });
}

Request TapiHost::Redirect(CallId call, std::string_view destination) {
  const std::u16string dial = Utf16(destination);
  return core_->CallRequest("TSPI_lineRedirect", call, [&](DRV_REQUESTID id, HDRVCALL hdCall) {
    return core_->library.tspi.lineRedirect(id, hdCall, dial.c_str(), 0);
  });
}

Request TapiHost::Pickup(DWORD lineId, std::string_view destination) {
  std::optional<NewCallSlot> slot = core_->NewCall(lineId);
  if (!slot) return Request{LINEERR_INVALLINEHANDLE, 0, 0};
  const HDRVLINE hdLine = LineHandle(lineId);
  const std::u16string from = Utf16(destination);
  return core_->Async("TSPI_linePickup",
                      [&](DRV_REQUESTID id) {
                        // Pickup creates a call, so it reserves a slot as MakeCall does. An empty
                        // destination becomes a null pointer, which tells the provider that no
                        // address was given, unlike an empty string.
                        return core_->library.tspi.linePickup(
                            id, hdLine, 0, slot->htCall, slot->hdCallOut,
                            from.empty() ? nullptr : from.c_str(), nullptr);
                      },
                      {slot->id});
}

LONG TapiHost::GenerateDigits(CallId call, DWORD endToEndId, std::string_view digits,
                              DWORD digitMode) {
  const HDRVCALL hdCall = CallHandle(call);
  // This operation has no request id, so the handle is checked here rather than in CallRequest.
  // The result is the provider's immediate answer; the end of the tones is reported by a
  // LINE_GENERATE event.
  if (hdCall == nullptr) return LINEERR_INVALCALLHANDLE;
  const std::u16string tones = Utf16(digits);
  return core_->library.tspi.lineGenerateDigits(hdCall, endToEndId, digitMode, tones.c_str(), 0);
}

LONG TapiHost::CloseCall(CallId call) { return core_->CloseCall(call); }

Request TapiHost::Async(std::string_view function, const std::function<LONG(DRV_REQUESTID)>& start,
                        std::vector<CallId> createdCalls) {
  return core_->Async(function, start, std::move(createdCalls));
}

std::optional<NewCallSlot> TapiHost::NewCall(DWORD lineId) { return core_->NewCall(lineId); }

// ---- Direct access -------------------------------------------------------------

const TspiTable& TapiHost::tspi() const { return core_->library.tspi; }
const ProviderLibrary& TapiHost::provider() const { return core_->library; }

HDRVLINE TapiHost::LineHandle(DWORD lineId) const {
  std::lock_guard lock(core_->mutex);
  auto line = core_->lines.find(lineId);
  // Null covers two cases: an unknown id, and a known line that has no provider handle.
  return line == core_->lines.end() ? nullptr : line->second.hdLine;
}

HDRVPHONE TapiHost::PhoneHandle(DWORD phoneId) const {
  std::lock_guard lock(core_->mutex);
  auto phone = core_->phones.find(phoneId);
  return phone == core_->phones.end() ? nullptr : phone->second.hdPhone;
}

HDRVCALL TapiHost::CallHandle(CallId call) const {
  std::lock_guard lock(core_->mutex);
  auto it = core_->calls.find(call);
  // A call that exists but whose handle the provider has not given yet can also yield null, so
  // callers test the handle and not the id.
  return it == core_->calls.end() ? nullptr : it->second.state.hdCall;
}

DWORD TapiHost::LineVersion(DWORD lineId) const {
  std::lock_guard lock(core_->mutex);
  auto line = core_->lines.find(lineId);
  // Zero means the line is unknown.
  return line == core_->lines.end() ? 0 : line->second.state.tspiVersion;
}

DWORD TapiHost::PhoneVersion(DWORD phoneId) const {
  std::lock_guard lock(core_->mutex);
  auto phone = core_->phones.find(phoneId);
  return phone == core_->phones.end() ? 0 : phone->second.state.tspiVersion;
}

// Read without the lock because Start sets the version and the UI name before it hands out the
// host; the options are const.
DWORD TapiHost::TspiVersion() const { return core_->tspiVersion; }
DWORD TapiHost::PermanentProviderId() const { return core_->options.permanentProviderId; }
const std::u16string& TapiHost::UiLibraryName() const { return core_->uiName; }

// ---- Provider-filled structures --------------------------------------------------

LONG TapiHost::QueryVarStruct(std::size_t fixedSize, const std::function<LONG(void*)>& fill,
                              Bytes* bytes) {
  // Asks with the fixed part first and grows to the size the provider reports. With a fixed size
  // of 100 and an answer of 160, the second round offers 160 bytes, finds 160 <= 160 and returns.
  std::size_t size = fixedSize;
  for (int round = 0;; ++round) {
    // DWORD storage keeps the structure aligned for the provider.
    std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    // The first DWORD of these structures is dwTotalSize, which tells the provider how much it may
    // write. The storage is rounded up to whole DWORDs, so 101 bytes take 26 of them, but only the
    // exact size is announced.
    storage[0] = static_cast<DWORD>(size);
    const LONG result = fill(storage.data());
    const auto* begin = reinterpret_cast<const std::uint8_t*>(storage.data());
    // Copied before the result is checked, so the caller has the buffer's content even when the
    // provider fails.
    bytes->assign(begin, begin + size);
    if (result != 0) return result;
    DWORD needed = 0;
    // dwNeededSize is the second DWORD, hence offset 4; fixedSize must therefore be at least 8.
    std::memcpy(&needed, begin + 4, sizeof needed);
    // The round limit stops a provider that asks for more each time. After the fourth fill the
    // truncated structure is returned as a success.
    if (needed <= size || round + 1 == kMaxQueryRounds) return 0;
    if (needed > kMaxVarStruct) {
      // An oversized demand is recorded as a fault, and the caller keeps the part that did fit.
      core_->RecordFault("dwNeededSize " + std::to_string(needed) + " exceeds 1 MiB");
      return 0;
    }
    size = needed;
  }
}

LONG TapiHost::LineDevCaps(DWORD lineId, LineDevCapsView* caps) {
  // Passes the version negotiated for this very line, which may differ from the provider-wide one.
  const DWORD version = LineVersion(lineId);
  Bytes bytes;
  const LONG result = QueryVarStruct(
      sizeof(LINEDEVCAPS),
      [&](void* buffer) {
        return tspi().lineGetDevCaps(lineId, version, 0, static_cast<LPLINEDEVCAPS>(buffer));
      },
      &bytes);
  if (result != 0) return result;
  *caps = ReadLineDevCaps(bytes);
  // Faults found while reading the structure become events and do not fail the call: the view is
  // still returned with 0.
  for (const std::string& fault : caps->faults) core_->RecordFault(fault);
  return 0;
}

LONG TapiHost::CallInfo(CallId call, LineCallInfoView* info) {
  const HDRVCALL hdCall = CallHandle(call);
  // Checked before the query, so the provider is never asked about a null handle.
  if (hdCall == nullptr) return LINEERR_INVALCALLHANDLE;
  Bytes bytes;
  const LONG result = QueryVarStruct(
      sizeof(LINECALLINFO),
      [&](void* buffer) {
        return tspi().lineGetCallInfo(hdCall, static_cast<LPLINECALLINFO>(buffer));
      },
      &bytes);
  if (result != 0) return result;
  *info = ReadLineCallInfo(bytes);
  for (const std::string& fault : info->faults) core_->RecordFault(fault);
  return 0;
}

// ---- Events ------------------------------------------------------------------------

std::vector<HostEvent> TapiHost::Events() const {
  std::lock_guard lock(core_->mutex);
  return core_->events;
}

std::optional<HostEvent> TapiHost::WaitForEvent(
    const std::function<bool(const HostEvent&)>& matches, std::chrono::milliseconds timeout) const {
  // The deadline follows the host's clock; the wait itself wakes on every new event.
  constexpr std::chrono::milliseconds kRecheck{20};
  // Time is taken from the host's clock, which need not move with real time; that is why the wait
  // below is cut into short steps.
  platform::Clock& clock = platform::CurrentClock();
  const std::uint64_t deadline =
      clock.SteadyMilliseconds() + static_cast<std::uint64_t>(timeout.count());
  std::unique_lock lock(core_->mutex);
  std::size_t checked = 0;
  for (;;) {
    // Starts at the first recorded event, and `checked` spares later rounds the ones already seen.
    // The predicate runs with the mutex held, so it must not call host methods that lock it.
    for (; checked < core_->events.size(); ++checked) {
      if (matches(core_->events[checked])) return core_->events[checked];
    }
    const std::uint64_t now = clock.SteadyMilliseconds();
    // Tested after the scan, so a timeout of 0 still checks all events recorded so far.
    if (now >= deadline) return std::nullopt;
    // Waits for a new event, for 20 ms or for the time left, whichever is shortest: with 5 ms to
    // go it waits at most 5. The subtraction cannot wrap because now < deadline here.
    core_->changed.wait_for(lock, std::min(kRecheck, std::chrono::milliseconds(deadline - now)));
  }
}

std::optional<LONG> TapiHost::WaitForCompletion(DRV_REQUESTID id,
                                                std::chrono::milliseconds timeout) const {
  auto event = WaitForEvent(
      [id](const HostEvent& e) { return e.name == "ASYNC_COMPLETION" && e.request == id; },
      timeout);
  // No value means the time ran out; a completed request gives its result, which may itself be an
  // error code.
  if (!event) return std::nullopt;
  return event->result;
}

void TapiHost::SetEventObserver(std::function<void(const HostEvent&)> observer) {
  {
    std::lock_guard lock(core_->mutex);
    core_->observer = std::move(observer);
  }
  // The flush is posted so that the observer is called on the loop thread and not inside this
  // call. The weak pointer keeps a queued task from prolonging the core's life.
  core_->loop.Post([weak = std::weak_ptr<Core>(core_)] {
    if (auto self = weak.lock()) self->FlushObserver();
  });
}

void TapiHost::SyncWithLoop() {
  // On the loop thread RunOnLoop would wait for itself, so the call returns at once there.
  if (core_->loop.IsInLoopThread()) return;
  RunOnLoop(core_->loop, [] {});
}

std::function<bool(const HostEvent&)> IsCallState(CallId call, DWORD state) {
  return [call, state](const HostEvent& event) {
    // Number and name must both agree, so an event that merely carries the same message value does
    // not match. An event without a call never equals `call`, because an empty optional differs
    // from any value.
    return event.message == LINE_CALLSTATE && event.name == "LINE_CALLSTATE" &&
           event.call == call && event.param1 == state;
  };
}

std::function<bool(const HostEvent&)> IsNamed(std::string_view name) {
  // Keeps its own copy of the name, since the predicate may outlive the text the view points to.
  return [name = std::string(name)](const HostEvent& event) { return event.name == name; };
}

}  // namespace korvane::tapi::host
