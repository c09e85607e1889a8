// The state of a running host behind TapiHost, shared with the provider's
// callbacks (which find it through the process's one current host).
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "korvane/platform/event_loop.h"
#include "korvane/tapi/host/tapi_host.h"
#include "local_server.h"

namespace korvane::tapi::host {

class TapiHost::Core : public std::enable_shared_from_this<TapiHost::Core> {
 public:
  explicit Core(const Options& options) : options(options) {}

  // ---- Callbacks of the provider (any thread; never call the provider) ----
  void OnLineEvent(HTAPILINE htLine, HTAPICALL htCall, DWORD message, DWORD_PTR param1,
                   DWORD_PTR param2, DWORD_PTR param3);
  void OnPhoneEvent(HTAPIPHONE htPhone, DWORD message, DWORD_PTR param1, DWORD_PTR param2,
                    DWORD_PTR param3);
  void OnCompletion(DRV_REQUESTID request, LONG result);

  // ---- Requests ----
  Request Async(std::string_view function, const std::function<LONG(DRV_REQUESTID)>& start,
                std::vector<CallId> createdCalls);
  std::optional<NewCallSlot> NewCall(DWORD lineId);
  Request CallRequest(std::string_view function, CallId call,
                      const std::function<LONG(DRV_REQUESTID, HDRVCALL)>& start);

  // ---- Devices ----
  void AddLine(DWORD id, DWORD version, LONG negotiation);
  void AddPhone(DWORD id, DWORD version, LONG negotiation);
  LONG OpenLine(DWORD lineId);
  LONG CloseLine(DWORD lineId);
  LONG OpenPhone(DWORD phoneId, bool forClient);
  LONG ClosePhone(DWORD phoneId, bool forClient);
  LONG CloseCall(CallId call);

  // ---- Follow-ups on the loop thread ----
  void PostFollowUp(std::function<void(Core&)> work);
  void CreateLine(DWORD_PTR tempId);
  void CreatePhone(DWORD_PTR tempId);

  // ---- Events ----
  void RecordLocked(HostEvent event);
  void RecordFaultLocked(std::string text);
  void RecordFault(std::string text);
  void Record(HostEvent event);
  void FlushObserver();

  // ---- Local socket (client_requests.cc) ----
  client::Bytes Serve(const client::Frame& frame, ClientSession& session);
  void EndSession(ClientSession& session);

  const Options options;
  ProviderLibrary library;
  DWORD tspiVersion = 0;
  std::u16string uiName;
  DWORD numLines = 0;
  DWORD numPhones = 0;

  platform::EventLoop loop;
  std::thread loopThread;
  std::unique_ptr<LocalServer> server;  // loop thread only

  struct Line {
    LineState state;
    LONG negotiation = 0;
    HDRVLINE hdLine = nullptr;
    HTAPILINE htLine = nullptr;
    bool busy = false;  // an open or close is under way
  };
  struct Phone {
    PhoneState state;
    LONG negotiation = 0;
    HDRVPHONE hdPhone = nullptr;
    HTAPIPHONE htPhone = nullptr;
    bool busy = false;
    bool hostOpen = false;
    int clientOpens = 0;
  };
  struct Call {
    CallState state;
    HTAPICALL htCall = nullptr;
    // Where the provider writes hdCall during the request that creates the call.
    std::unique_ptr<HDRVCALL> hdCallOut = std::make_unique<HDRVCALL>(nullptr);
    bool closing = false;
  };
  struct Pending {
    std::string function;
    std::vector<CallId> createdCalls;
    bool returned = false;
    bool completed = false;
    LONG result = 0;
  };

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::map<DWORD, Line> lines;
  std::map<DWORD, Phone> phones;
  std::map<CallId, Call> calls;
  std::map<std::uintptr_t, DWORD> lineByToken;
  std::map<std::uintptr_t, DWORD> phoneByToken;
  std::map<std::uintptr_t, CallId> callByToken;
  std::map<DRV_REQUESTID, Pending> pending;
  DRV_REQUESTID lastRequest = 0;
  CallId lastCall = 0;
  std::uintptr_t lastToken = 0x1000;
  std::vector<HostEvent> events;
  std::function<void(const HostEvent&)> observer;
  std::size_t observed = 0;
  bool flushPosted = false;
  bool shuttingDown = false;
  bool shutDown = false;

 private:
  std::uintptr_t NewTokenLocked() { return lastToken += 0x10; }
  std::optional<DWORD> LineOfLocked(HTAPILINE htLine) const;
  std::optional<CallId> CallOfLocked(HTAPICALL htCall) const;
  void FinishLocked(DRV_REQUESTID id, LONG returned);
  void ReleaseLocked(DRV_REQUESTID id);
  void DropCallLocked(CallId call);
  void NewCallLocked(HostEvent& event, DWORD_PTR hdCall, DWORD_PTR htCallOut);
  void CallStateLocked(HostEvent& event);
  std::vector<CallId> CallsOfLineLocked(DWORD lineId) const;
  template <typename Devices>
  void MarkRemovedLocked(Devices& devices, DWORD id, const char* message);
};

// The host the callbacks reach; null when none runs.
std::shared_ptr<TapiHost::Core> CurrentCore();
// Claims the process's one host slot; false when a host runs.
bool ClaimCurrentCore(const std::shared_ptr<TapiHost::Core>& core);
void ReleaseCurrentCore(const TapiHost::Core* core);

// The callbacks handed to the provider.
void LineEventCallback(HTAPILINE htLine, HTAPICALL htCall, DWORD message, DWORD_PTR param1,
                       DWORD_PTR param2, DWORD_PTR param3);
void PhoneEventCallback(HTAPIPHONE htPhone, DWORD message, DWORD_PTR param1, DWORD_PTR param2,
                        DWORD_PTR param3);
void CompletionCallback(DRV_REQUESTID request, LONG result);

}  // namespace korvane::tapi::host
