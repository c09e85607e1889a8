/*
 * Keeps the state of a telephony host and drives a service provider through its TSPI functions.
 * Provider callbacks find the process's current core, turn each message into a recorded event and
 * post any work that must call the provider again to the loop. One mutex guards devices, calls,
 * requests and events; methods ending in Locked expect it held, and it is released around calls
 * into the provider, which may call back at once. A busy flag reserves a line or phone during such
 * a call. Asynchronous requests end only when they have both returned and completed.
 */
#include "host_core.h"

#include <cstdio>

#include "korvane/tapi/host/names.h"

namespace korvane::tapi::host {
namespace {

// Guards only the pointer below, not the core's state. Provider callbacks carry no host pointer,
// so they reach the host through this global.
std::mutex currentMutex;
std::shared_ptr<TapiHost::Core> current;

std::string Hex(DWORD_PTR value) {
  // Room enough for the longest value: "0x", 16 digits and the null make 19 characters.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

template <typename Handle>
std::uintptr_t TokenOf(Handle handle) {
  // Handles given to the provider serve as integer keys in the token maps; they are looked up, not
  // dereferenced.
  return reinterpret_cast<std::uintptr_t>(handle);
}

HostEvent ProviderEvent(DWORD message, DWORD_PTR param1, DWORD_PTR param2, DWORD_PTR param3) {
  HostEvent event;
  event.name = MessageName(message);
  event.message = message;
  event.param1 = param1;
  event.param2 = param2;
  event.param3 = param3;
  return event;
}

// A phone stays open while the host or any client has it open.
void CountOpen(TapiHost::Core::Phone& phone, bool forClient) {
  // Client opens are counted because there can be several at once. The host needs only a flag,
  // since OpenPhone refuses it a second open. The caller holds the mutex.
  if (forClient) {
    ++phone.clientOpens;
  } else {
    phone.hostOpen = true;
  }
}

constexpr DRV_REQUESTID kHighestRequestId = 0x7FFFFFFF;  // a request id is a positive LONG

}  // namespace

// ---- The process's current host ----------------------------------------------

std::shared_ptr<TapiHost::Core> CurrentCore() {
  std::lock_guard lock(currentMutex);
  // Returns a shared owner, so the core outlives a callback in progress even if it is released
  // meanwhile.
  return current;
}

bool ClaimCurrentCore(const std::shared_ptr<TapiHost::Core>& core) {
  std::lock_guard lock(currentMutex);
  // Only one core can be current; a second claim fails and leaves the first in place.
  if (current) return false;
  current = core;
  return true;
}

void ReleaseCurrentCore(const TapiHost::Core* core) {
  std::lock_guard lock(currentMutex);
  // Compares first, so a core that never won the claim cannot clear the one that did.
  if (current.get() == core) current.reset();
}

void LineEventCallback(HTAPILINE htLine, HTAPICALL htCall, DWORD message, DWORD_PTR param1,
                       DWORD_PTR param2, DWORD_PTR param3) {
  if (auto core = CurrentCore()) {
    core->OnLineEvent(htLine, htCall, message, param1, param2, param3);
  } else if (message == LINE_NEWCALL && param2 != 0) {
    *reinterpret_cast<HTAPICALL*>(param2) = nullptr;  // no host takes the call
  }
}

void PhoneEventCallback(HTAPIPHONE htPhone, DWORD message, DWORD_PTR param1, DWORD_PTR param2,
                        DWORD_PTR param3) {
  if (auto core = CurrentCore()) core->OnPhoneEvent(htPhone, message, param1, param2, param3);
}

void CompletionCallback(DRV_REQUESTID request, LONG result) {
  if (auto core = CurrentCore()) core->OnCompletion(request, result);
}

// ---- Events ------------------------------------------------------------------

void TapiHost::Core::RecordLocked(HostEvent event) {
  // Sequence numbers start at 1 and follow the order of recording: the first event finds an empty
  // list and gets 0 + 1.
  event.sequence = events.size() + 1;
  event.thread = std::this_thread::get_id();
  events.push_back(std::move(event));
  changed.notify_all();
  // One posted flush serves a whole burst: ten events recorded before the loop gets to it cause a
  // single post. The weak pointer keeps a queued flush from prolonging the core's life.
  if (observer && !flushPosted) {
    flushPosted = true;
    loop.Post([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->FlushObserver();
    });
  }
}

void TapiHost::Core::RecordFaultLocked(std::string text) {
  HostEvent event;
  event.name = "FAULT";
  event.text = std::move(text);
  RecordLocked(std::move(event));
}

void TapiHost::Core::RecordFault(std::string text) {
  std::lock_guard lock(mutex);
  RecordFaultLocked(std::move(text));
}

void TapiHost::Core::Record(HostEvent event) {
  std::lock_guard lock(mutex);
  RecordLocked(std::move(event));
}

void TapiHost::Core::FlushObserver() {
  std::unique_lock lock(mutex);
  // Cleared under the lock before delivery starts, so an event recorded while the observer runs
  // can post a new flush. If this loop delivers that event first, the later flush finds nothing to
  // do.
  flushPosted = false;
  while (observer && observed < events.size()) {
    // Event and observer are copied because either may change once the mutex is free. The index
    // advances before unlocking, so an event is not handed out twice.
    const HostEvent event = events[observed++];
    auto notify = observer;
    // The observer runs without the mutex and may therefore call methods that take it.
    lock.unlock();
    notify(event);
    lock.lock();
  }
}

// ---- Provider callbacks ----------------------------------------------------

template <typename Devices>
void TapiHost::Core::MarkRemovedLocked(Devices& devices, DWORD id, const char* message) {
  auto device = devices.find(id);
  if (device == devices.end()) {
    RecordFaultLocked(std::string(message) + " of unknown device " + std::to_string(id));
  } else {
    // The entry stays, with its token, so late messages for the device still resolve. OpenLine and
    // OpenPhone refuse a flagged device.
    device->second.state.removed = true;
  }
}

std::optional<DWORD> TapiHost::Core::LineOfLocked(HTAPILINE htLine) const {
  auto it = lineByToken.find(TokenOf(htLine));
  if (it == lineByToken.end()) return std::nullopt;
  return it->second;
}

std::optional<CallId> TapiHost::Core::CallOfLocked(HTAPICALL htCall) const {
  auto it = callByToken.find(TokenOf(htCall));
  if (it == callByToken.end()) return std::nullopt;
  return it->second;
}

void TapiHost::Core::NewCallLocked(HostEvent& event, DWORD_PTR hdCall, DWORD_PTR htCallOut) {
  auto* out = reinterpret_cast<HTAPICALL*>(htCallOut);
  auto line = event.line ? lines.find(*event.line) : lines.end();
  // A busy line counts as well: the provider may offer a call from inside lineOpen, before
  // OpenLine has marked the line open.
  const bool accepting = line != lines.end() && (line->second.state.open || line->second.busy);
  if (!accepting || shuttingDown) {
    // A null handle tells the provider that the call was not taken.
    if (out != nullptr) *out = nullptr;
    RecordFaultLocked("LINE_NEWCALL refused: the line is not open");
    return;
  }
  // Incremented before use, so the first call gets id 1 and 0 is left to mean "no call" in a
  // Request.
  const CallId id = ++lastCall;
  Call& call = calls[id];
  call.state.id = id;
  call.state.line = *event.line;
  call.state.hdCall = reinterpret_cast<HDRVCALL>(hdCall);
  call.htCall = reinterpret_cast<HTAPICALL>(NewTokenLocked());
  // Must be entered along with the call: later messages name the call only by this token.
  callByToken[TokenOf(call.htCall)] = id;
  event.call = id;
  if (out != nullptr) *out = call.htCall;
}

void TapiHost::Core::CallStateLocked(HostEvent& event) {
  if (!event.call) return;
  // The entry exists, because DropCallLocked removes a call and its token together and the token
  // was just resolved.
  Call& call = calls[*event.call];
  call.state.state = static_cast<DWORD>(event.param1);
  call.state.mode = static_cast<DWORD>(event.param2);
  // The closing flag makes a repeated IDLE message harmless: only the first one posts a close.
  if (call.state.state == LINECALLSTATE_IDLE && !options.keepIdleCalls && !call.closing) {
    call.closing = true;
    // Posted, not called: the mutex is held here and CloseCall takes it, and the provider is still
    // inside its own callback.
    PostFollowUp([id = *event.call](Core& self) { self.CloseCall(id); });
  }
}

void TapiHost::Core::OnLineEvent(HTAPILINE htLine, HTAPICALL htCall, DWORD message,
                                 DWORD_PTR param1, DWORD_PTR param2, DWORD_PTR param3) {
  std::lock_guard lock(mutex);
  HostEvent event = ProviderEvent(message, param1, param2, param3);
  event.line = LineOfLocked(htLine);
  switch (message) {
    case LINE_CREATE:  // dwParam1 is the provider's handle, dwParam2 its temporary id
      // Creating the device calls the provider again, so it waits for the loop.
      PostFollowUp([param2](Core& self) { self.CreateLine(param2); });
      break;
    case LINE_REMOVE:
      // The device id comes in dwParam1 for this message and replaces whatever the line token
      // gave.
      event.line = static_cast<DWORD>(param1);
      MarkRemovedLocked(lines, *event.line, "LINE_REMOVE");
      break;
    case LINE_NEWCALL:
      if (!event.line) RecordFaultLocked("LINE_NEWCALL for unknown htLine " + Hex(TokenOf(htLine)));
      // Called even for an unknown line, so that the provider still gets a null call handle back.
      NewCallLocked(event, param1, param2);
      break;
    default:
      // Without a known line the call is not looked up and no state changes, but the message is
      // still recorded below.
      if (!event.line) {
        RecordFaultLocked(event.name + " for unknown htLine " + Hex(TokenOf(htLine)));
        break;
      }
      if (htCall != nullptr) {
        event.call = CallOfLocked(htCall);
        if (!event.call)
          RecordFaultLocked(event.name + " for unknown htCall " + Hex(TokenOf(htCall)));
      }
      if (message == LINE_CALLSTATE) CallStateLocked(event);
      if (message == LINE_CLOSE) {
        PostFollowUp([id = *event.line](Core& self) { self.CloseLine(id); });
      }
      break;
  }
  // Reached from every case, so any fault recorded above stands before the message that caused it.
  RecordLocked(std::move(event));
}

void TapiHost::Core::OnPhoneEvent(HTAPIPHONE htPhone, DWORD message, DWORD_PTR param1,
                                  DWORD_PTR param2, DWORD_PTR param3) {
  std::lock_guard lock(mutex);
  HostEvent event = ProviderEvent(message, param1, param2, param3);
  if (auto it = phoneByToken.find(TokenOf(htPhone)); it != phoneByToken.end())
    event.phone = it->second;
  switch (message) {
    case PHONE_CREATE:
      PostFollowUp([param2](Core& self) { self.CreatePhone(param2); });
      break;
    case PHONE_REMOVE:
      // As with lines, the removed phone's id is in dwParam1, not in the token.
      event.phone = static_cast<DWORD>(param1);
      MarkRemovedLocked(phones, *event.phone, "PHONE_REMOVE");
      break;
    default:
      if (!event.phone) {
        RecordFaultLocked(event.name + " for unknown htPhone " + Hex(TokenOf(htPhone)));
      } else if (message == PHONE_CLOSE) {
        // The provider has closed the phone for all holders at once, so the counts are cleared
        // first; otherwise ClosePhone would see remaining holders and return without calling
        // phoneClose.
        PostFollowUp([id = *event.phone](Core& self) {
          {
            std::lock_guard lock(self.mutex);
            Phone& phone = self.phones[id];
            phone.hostOpen = false;  // the provider closed it for everyone
            phone.clientOpens = 0;
          }
          self.ClosePhone(id, false);
        });
      }
      break;
  }
  RecordLocked(std::move(event));
}

void TapiHost::Core::OnCompletion(DRV_REQUESTID request, LONG result) {
  std::lock_guard lock(mutex);
  auto it = pending.find(request);
  // A request completes once. A second completion, or one for an id no longer pending, becomes a
  // fault and changes nothing.
  if (it == pending.end() || it->second.completed) {
    RecordFaultLocked("ASYNC_COMPLETION of request " + std::to_string(request) +
                      ", which is not pending (result " + ResultName(result) + ")");
    return;
  }
  Pending& entry = it->second;
  entry.completed = true;
  entry.result = result;
  HostEvent event;
  event.name = "ASYNC_COMPLETION";
  event.request = request;
  event.result = result;
  event.hasResult = true;
  if (!entry.createdCalls.empty()) event.call = entry.createdCalls.front();
  // If start has not returned yet, the entry must stay for FinishLocked, which then releases it.
  // The event is filled in beforehand because releasing destroys the entry.
  if (entry.returned) ReleaseLocked(request);
  RecordLocked(std::move(event));
}

// ---- Requests ----------------------------------------------------------------

Request TapiHost::Core::Async(std::string_view function,
                              const std::function<LONG(DRV_REQUESTID)>& start,
                              std::vector<CallId> createdCalls) {
  DRV_REQUESTID id = 0;
  {
    std::lock_guard lock(mutex);
    // Ids run from 1 to the highest and wrap to 1, so 0 and negative values, which mean errors,
    // are not used. An id still pending after a wrap is skipped.
    do {
      lastRequest = lastRequest >= kHighestRequestId ? 1 : lastRequest + 1;
    } while (pending.count(lastRequest) != 0);
    id = lastRequest;
    // Registered before start runs, since the completion may arrive before start returns.
    pending[id] = Pending{std::string(function), createdCalls};
  }
  // Called without the mutex, because a provider that completes at once enters OnCompletion on
  // this same thread.
  const LONG returned = start(id);
  std::lock_guard lock(mutex);
  FinishLocked(id, returned);
  return Request{returned, id, createdCalls.empty() ? CallId{0} : createdCalls.front()};
}

void TapiHost::Core::FinishLocked(DRV_REQUESTID id, LONG returned) {
  Pending& entry = pending[id];
  entry.returned = true;
  for (CallId callId : entry.createdCalls) {
    auto call = calls.find(callId);
    // The provider has written its handle into the call's slot by now; from here on CloseCall and
    // CallRequest use this copy. A call dropped meanwhile is skipped.
    if (call != calls.end()) call->second.state.hdCall = *call->second.hdCallOut;
  }
  // A negative return means that the request failed at once and no completion will follow. Storing
  // it as the result makes ReleaseLocked drop the created calls.
  if (returned < 0) {
    if (entry.completed) {
      RecordFaultLocked(entry.function + " completed request " + std::to_string(id) +
                        " and then failed it at once with " + ResultName(returned));
    }
    entry.completed = true;
    entry.result = returned;
    ReleaseLocked(id);
    return;
  }
  // A started request must return its own id. If request 7 returns 0, a fault is recorded, but the
  // request stays pending under 7 and can still complete.
  if (static_cast<DRV_REQUESTID>(returned) != id) {
    RecordFaultLocked(entry.function + " returned " + ResultName(returned) +
                      ", not its request id " + std::to_string(id));
  }
  // The completion came in while start was running and left the release to this point. Otherwise
  // OnCompletion does it later.
  if (entry.completed) ReleaseLocked(id);
}

// A request both returned and completed: its id is free again; on failure the
// calls it created never existed for the provider.
void TapiHost::Core::ReleaseLocked(DRV_REQUESTID id) {
  auto it = pending.find(id);
  // Reads the final result, so the caller must have set it, and the id must still be pending.
  if (it->second.result < 0) {
    for (CallId call : it->second.createdCalls) DropCallLocked(call);
  }
  pending.erase(it);
}

void TapiHost::Core::DropCallLocked(CallId callId) {
  auto call = calls.find(callId);
  if (call == calls.end()) return;
  // The token is erased first because it is read from the entry that the next line destroys.
  callByToken.erase(TokenOf(call->second.htCall));
  calls.erase(call);
}

std::optional<NewCallSlot> TapiHost::Core::NewCall(DWORD lineId) {
  std::lock_guard lock(mutex);
  auto line = lines.find(lineId);
  if (line == lines.end() || !line->second.state.open) return std::nullopt;
  const CallId id = ++lastCall;
  Call& call = calls[id];
  call.state.id = id;
  call.state.line = lineId;
  call.htCall = reinterpret_cast<HTAPICALL>(NewTokenLocked());
  callByToken[TokenOf(call.htCall)] = id;
  // The slot pointer is where the provider writes its own call handle; FinishLocked copies it into
  // the call's state after the request returns.
  return NewCallSlot{id, call.htCall, call.hdCallOut.get()};
}

Request TapiHost::Core::CallRequest(std::string_view function, CallId callId,
                                    const std::function<LONG(DRV_REQUESTID, HDRVCALL)>& start) {
  HDRVCALL hdCall = nullptr;
  {
    std::lock_guard lock(mutex);
    auto call = calls.find(callId);
    // No request is started for an unknown call, so the request id in the answer is 0.
    if (call == calls.end()) return Request{LINEERR_INVALCALLHANDLE, 0, 0};
    hdCall = call->second.state.hdCall;
  }
  // The mutex is free again by now, as Async takes it itself.
  return Async(function, [&](DRV_REQUESTID id) { return start(id, hdCall); }, {});
}

// ---- Devices -----------------------------------------------------------------

void TapiHost::Core::AddLine(DWORD id, DWORD version, LONG negotiation) {
  std::lock_guard lock(mutex);
  Line& line = lines[id];
  line.state.id = id;
  // A device whose negotiation failed is added all the same, with version 0. The stored error is
  // what OpenLine later returns for it.
  line.state.tspiVersion = negotiation == 0 ? version : 0;
  line.negotiation = negotiation;
  line.htLine = reinterpret_cast<HTAPILINE>(NewTokenLocked());
  lineByToken[TokenOf(line.htLine)] = id;
}

void TapiHost::Core::AddPhone(DWORD id, DWORD version, LONG negotiation) {
  std::lock_guard lock(mutex);
  Phone& phone = phones[id];
  phone.state.id = id;
  phone.state.tspiVersion = negotiation == 0 ? version : 0;
  phone.negotiation = negotiation;
  // The token is fixed when the phone is added and is used for each later open, so phoneByToken
  // needs no update.
  phone.htPhone = reinterpret_cast<HTAPIPHONE>(NewTokenLocked());
  phoneByToken[TokenOf(phone.htPhone)] = id;
}

LONG TapiHost::Core::OpenLine(DWORD lineId) {
  HTAPILINE htLine = nullptr;
  DWORD version = 0;
  {
    std::lock_guard lock(mutex);
    auto line = lines.find(lineId);
    if (line == lines.end() || line->second.state.removed || shuttingDown)
      return LINEERR_BADDEVICEID;
    if (line->second.negotiation != 0) return line->second.negotiation;
    if (line->second.state.open || line->second.busy) return LINEERR_ALLOCATED;
    // Reserves the line while the mutex is free: a second OpenLine gets LINEERR_ALLOCATED and
    // CloseLine is refused until busy is cleared.
    line->second.busy = true;
    htLine = line->second.htLine;
    version = line->second.state.tspiVersion;
  }
  HDRVLINE hdLine = nullptr;
  // The provider may send line messages before this returns, and their handler takes the mutex.
  const LONG result = library.tspi.lineOpen(lineId, htLine, &hdLine, version, &LineEventCallback);
  std::lock_guard lock(mutex);
  Line& line = lines[lineId];
  line.busy = false;
  if (result == 0) {
    line.state.open = true;
    line.hdLine = hdLine;
  }
  return result;
}

std::vector<CallId> TapiHost::Core::CallsOfLineLocked(DWORD lineId) const {
  std::vector<CallId> ids;
  for (const auto& [id, call] : calls) {
    // Ids are copied out because CloseCall erases from calls, which would upset a loop running
    // over the map.
    if (call.state.line == lineId) ids.push_back(id);
  }
  return ids;
}

LONG TapiHost::Core::CloseLine(DWORD lineId) {
  std::vector<CallId> lineCalls;
  {
    std::lock_guard lock(mutex);
    auto line = lines.find(lineId);
    if (line == lines.end()) return LINEERR_BADDEVICEID;
    if (!line->second.state.open || line->second.busy) return LINEERR_INVALLINEHANDLE;
    // The line keeps its open flag while it closes; busy is what turns away a second close or a
    // new open.
    line->second.busy = true;
    lineCalls = CallsOfLineLocked(lineId);
  }
  // Calls are closed before the line they belong to, and without the mutex, which CloseCall takes
  // for itself.
  for (CallId call : lineCalls) CloseCall(call);
  HDRVLINE hdLine = nullptr;
  {
    std::lock_guard lock(mutex);
    hdLine = lines[lineId].hdLine;
  }
  const LONG result = library.tspi.lineClose(hdLine);
  HostEvent event;
  event.name = "LINE_CLOSED";
  event.line = lineId;
  event.result = result;
  event.hasResult = true;
  std::lock_guard lock(mutex);
  Line& line = lines[lineId];
  // The line counts as closed whatever the provider returned; its result goes into the event and
  // to the caller.
  line.busy = false;
  line.state.open = false;
  line.hdLine = nullptr;
  RecordLocked(std::move(event));
  return result;
}

LONG TapiHost::Core::CloseCall(CallId callId) {
  HDRVCALL hdCall = nullptr;
  {
    std::lock_guard lock(mutex);
    auto call = calls.find(callId);
    if (call == calls.end()) return LINEERR_INVALCALLHANDLE;
    hdCall = call->second.state.hdCall;
    // Dropped before the provider is called, so of two closes for one call, such as a posted idle
    // close after CloseLine, the second finds nothing and returns LINEERR_INVALCALLHANDLE.
    DropCallLocked(callId);
  }
  const LONG result = library.tspi.lineCloseCall(hdCall);
  HostEvent event;
  event.name = "CALL_CLOSED";
  event.call = callId;
  event.result = result;
  event.hasResult = true;
  Record(std::move(event));
  return result;
}

LONG TapiHost::Core::OpenPhone(DWORD phoneId, bool forClient) {
  HTAPIPHONE htPhone = nullptr;
  DWORD version = 0;
  {
    std::lock_guard lock(mutex);
    auto phone = phones.find(phoneId);
    if (phone == phones.end() || phone->second.state.removed || shuttingDown) {
      return PHONEERR_BADDEVICEID;
    }
    Phone& entry = phone->second;
    if (entry.negotiation != 0) return entry.negotiation;
    if (entry.busy) return PHONEERR_INUSE;
    // The provider opens a phone once and all holders share it. If the host has it open and a
    // client asks, clientOpens goes from 0 to 1 and phoneOpen is not called again.
    if (entry.state.open) {
      if (!forClient && entry.hostOpen) return PHONEERR_INUSE;
      CountOpen(entry, forClient);
      return 0;
    }
    entry.busy = true;
    htPhone = entry.htPhone;
    version = entry.state.tspiVersion;
  }
  HDRVPHONE hdPhone = nullptr;
  const LONG result =
      library.tspi.phoneOpen(phoneId, htPhone, &hdPhone, version, &PhoneEventCallback);
  std::lock_guard lock(mutex);
  Phone& entry = phones[phoneId];
  entry.busy = false;
  if (result == 0) {
    entry.state.open = true;
    entry.hdPhone = hdPhone;
    // Counted only on success, so a failed open leaves nothing to close.
    CountOpen(entry, forClient);
  }
  return result;
}

LONG TapiHost::Core::ClosePhone(DWORD phoneId, bool forClient) {
  HDRVPHONE hdPhone = nullptr;
  {
    std::lock_guard lock(mutex);
    auto phone = phones.find(phoneId);
    if (phone == phones.end()) return PHONEERR_BADDEVICEID;
    Phone& entry = phone->second;
    if (!entry.state.open || entry.busy) return PHONEERR_INVALPHONEHANDLE;
    if (forClient && entry.clientOpens > 0) --entry.clientOpens;
    if (!forClient) entry.hostOpen = false;
    // Only the last holder reaches the provider. With the host and two clients holding the phone,
    // two client closes and one host close return 0, 0 and then the result of phoneClose.
    if (entry.hostOpen || entry.clientOpens > 0) return 0;
    entry.busy = true;
    hdPhone = entry.hdPhone;
  }
  const LONG result = library.tspi.phoneClose(hdPhone);
  HostEvent event;
  event.name = "PHONE_CLOSED";
  event.phone = phoneId;
  event.result = result;
  event.hasResult = true;
  std::lock_guard lock(mutex);
  Phone& entry = phones[phoneId];
  // As for a line, the phone ends up closed even when the provider reports an error.
  entry.busy = false;
  entry.state.open = false;
  entry.hdPhone = nullptr;
  RecordLocked(std::move(event));
  return result;
}

// ---- Follow-ups ----------------------------------------------------------------

void TapiHost::Core::PostFollowUp(std::function<void(Core&)> work) {
  if (shutDown) return;
  // The loop may run this after the core is gone, so it holds a weak pointer and does nothing if
  // the core has expired.
  loop.Post([weak = weak_from_this(), work = std::move(work)] {
    auto self = weak.lock();
    if (!self) return;
    {
      // Shutdown may have begun since the post, so it is checked again here. The lock ends before
      // the work, which takes the mutex itself.
      std::lock_guard lock(self->mutex);
      if (self->shuttingDown) return;
    }
    work(*self);
  });
}

void TapiHost::Core::CreateLine(DWORD_PTR tempId) {
  DWORD id = 0;
  {
    std::lock_guard lock(mutex);
    // Ids follow on from the base: with base 4 and two lines, the new one is 6. The count grows
    // only on success, so a refused creation leaves its id for the next attempt.
    id = options.lineDeviceIdBase + numLines;
  }
  const LONG result = library.tspi.providerCreateLineDevice(tempId, id);
  DWORD version = 0;
  LONG negotiation = result;
  if (result == 0) {
    // The provider knows the device by its new id only after the creation call, so the version is
    // negotiated second.
    negotiation = library.tspi.lineNegotiateTSPIVersion(id, kLowestTspiVersion, kHighestTspiVersion,
                                                        &version);
    {
      std::lock_guard lock(mutex);
      ++numLines;
    }
    AddLine(id, version, negotiation);
  }
  HostEvent event;
  event.name = "LINE_CREATED";
  event.line = id;
  event.param1 = tempId;
  event.result = result;
  event.hasResult = true;
  // Recorded for failures too, and after AddLine on success, so whoever sees a successful
  // LINE_CREATED can already find the line.
  Record(std::move(event));
}

void TapiHost::Core::CreatePhone(DWORD_PTR tempId) {
  DWORD id = 0;
  {
    std::lock_guard lock(mutex);
    id = options.phoneDeviceIdBase + numPhones;
  }
  const LONG result = library.tspi.providerCreatePhoneDevice(tempId, id);
  if (result == 0) {
    DWORD version = 0;
    const LONG negotiation = library.tspi.phoneNegotiateTSPIVersion(id, kLowestTspiVersion,
                                                                    kHighestTspiVersion, &version);
    {
      std::lock_guard lock(mutex);
      // Counted even if the negotiation failed, because the provider has accepted the id and it
      // must not be given out twice.
      ++numPhones;
    }
    AddPhone(id, version, negotiation);
  }
  HostEvent event;
  event.name = "PHONE_CREATED";
  event.phone = id;
  event.param1 = tempId;
  event.result = result;
  event.hasResult = true;
  Record(std::move(event));
}

}  // namespace korvane::tapi::host
