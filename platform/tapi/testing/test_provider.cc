// The test service provider; see korvane/tapi/testing/test_provider.h.
#include "korvane/tapi/testing/test_provider.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

using namespace korvane::tapi;
using korvane::tapi::testing::Completion;
using korvane::tapi::testing::TestProviderConfig;

// C linkage keeps the names unmangled, so they can be found with dlsym by the plain TSPI name.
#define KORVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One line device. Its address serves as the HDRVLINE given to the host, so it must not move while
// a handle is in use. The host's handle and event procedure are filled in by TSPI_lineOpen and
// stay set after a close.
struct TestLine {
  DWORD device = 0;
  HTAPILINE htLine = nullptr;
  LINEEVENT proc = nullptr;
  bool open = false;
};

struct TestPhone {
  DWORD device = 0;
  HTAPIPHONE htPhone = nullptr;
  PHONEEVENT proc = nullptr;
  bool open = false;
};

// One call, whose address is the HDRVCALL. For an outgoing call htCall comes with the request; for
// one announced by the provider it is whatever the host answers to LINE_NEWCALL.
struct TestCall {
  TestLine* line = nullptr;
  HTAPICALL htCall = nullptr;
  std::u16string destination;
  bool closed = false;
};

std::string Hex(std::uint64_t value) {
  // The longest result is 0x, 16 digits and the terminating zero, 19 characters.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string Narrow(LPCWSTR text) {
  std::string out;
  // Keeps the low byte of each character, which leaves ASCII text unchanged. A null pointer gives
  // an empty string.
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// Runs queued work in order on one thread of the provider's own.
class Worker {
 public:
  // Lets the thread finish the work already queued and then joins it. The lock is dropped before
  // the join, because Run needs it to see stop_.
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    // The thread starts with the first piece of work, so a provider that completes nothing later
    // has no extra thread. It blocks on the mutex held here until the work is in the queue.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    queue_.push_back(std::move(work));
    wake_.notify_all();
  }
  void Drain() {
    std::unique_lock lock(mutex_);
    // An empty queue alone is not enough, as Run takes an item out before running it; busy_ covers
    // that time. Work on the worker itself must not call this, since it would wait for its own
    // end.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      // Reached with an empty queue only when stop_ is set, so remaining work is run before the
      // thread ends.
      if (queue_.empty()) return;
      auto work = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      // The work runs without the queue's lock, so it may call Post itself and other threads can
      // queue more in the meantime.
      lock.unlock();
      work();
      lock.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// Counts how many provider callbacks are running on this thread; Enter uses it to mark re-entered
// calls. Being per thread, a callback on the worker does not mark an entry point that another
// thread calls at the same time. A counter rather than a flag keeps nested callbacks right.
thread_local int insideCallback = 0;

class Provider final : public korvane::tapi::testing::TestProviderControl {
 public:
  Provider() { config_ = FromEnvironment(); }

  // ---- Control ----
  void Reset(const TestProviderConfig& config) override {
    // Has to come before the lock is taken: queued completions need the same mutex, so waiting for
    // them while holding it would never end. It also lets queued steps finish before the calls
    // they point to are cleared.
    worker_.Drain();
    std::lock_guard lock(mutex_);
    config_ = config;
    calls_.clear();
    lines_.clear();
    phones_.clear();
    testCalls_.clear();
    held_.clear();
    // Completions are dropped until the next TSPI_providerInit supplies a procedure. The create
    // procedures and the provider handle are kept, so creation events can still be sent after a
    // reset.
    completion_ = nullptr;
  }

  std::vector<std::string> Calls() override {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  void SendLineEvent(std::optional<DWORD> device, DWORD message, DWORD_PTR p1, DWORD_PTR p2,
                     DWORD_PTR p3, bool underLock) override {
    std::unique_lock lock(mutex_, std::defer_lock);
    // With the lock held across the callback, another thread of the host that calls an entry point
    // blocks until the callback returns. Without it, that thread can get in.
    if (underLock) lock.lock();
    LINEEVENT proc = lineCreateProc_;
    HTAPILINE htLine = reinterpret_cast<HTAPILINE>(hProvider_);
    // The state of the line is not looked at, so an event can also be sent for a line that was
    // closed. For a line that was not opened yet the procedure is null and SendLine sends nothing.
    if (device) {
      TestLine* line = LineOf(*device);
      if (line == nullptr) return;
      proc = line->proc;
      htLine = line->htLine;
    }
    SendLine(proc, htLine, nullptr, message, p1, p2, p3);
  }

  void SendPhoneEvent(std::optional<DWORD> device, DWORD message, DWORD_PTR p1, DWORD_PTR p2,
                      DWORD_PTR p3, bool underLock) override {
    std::unique_lock lock(mutex_, std::defer_lock);
    if (underLock) lock.lock();
    PHONEEVENT proc = phoneCreateProc_;
    HTAPIPHONE htPhone = reinterpret_cast<HTAPIPHONE>(hProvider_);
    if (device) {
      TestPhone* phone = PhoneOf(*device);
      if (phone == nullptr) return;
      proc = phone->proc;
      htPhone = phone->htPhone;
    }
    Note("send " + Message(message));
    ++insideCallback;
    proc(htPhone, message, p1, p2, p3);
    --insideCallback;
    Note("returned " + Message(message));
  }

  int OfferCall(DWORD device) override {
    std::lock_guard lock(mutex_);
    TestLine* line = LineOf(device);
    // An incoming call needs an open line; otherwise the result is -1 and nothing is sent.
    if (line == nullptr || !line->open) return -1;
    TestCall& call = testCalls_.emplace_back();
    call.line = line;
    // The order matters: the host's answer to LINE_NEWCALL supplies the handle that the OFFERING
    // state is sent with.
    NewCall(call);
    SendState(call, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_ACTIVE);
    return static_cast<int>(testCalls_.size() - 1);
  }

  void SendCallState(int index, DWORD state, DWORD mode) override {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= testCalls_.size()) return;
    SendState(testCalls_[index], state, mode);
  }

  HTAPICALL HostHandleOf(int index) override {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= testCalls_.size()) return nullptr;
    return testCalls_[index].htCall;
  }

  std::vector<DRV_REQUESTID> HeldRequests() override {
    std::lock_guard lock(mutex_);
    return held_;
  }

  void Complete(DRV_REQUESTID request, LONG result) override {
    ASYNC_COMPLETION completion = nullptr;
    {
      std::lock_guard lock(mutex_);
      // Removing an id that is not held has no effect, and the completion is sent all the same, so
      // a test can also complete a request the host does not expect.
      std::erase(held_, request);
      completion = completion_;
    }
    // Called after the lock is released, so the host may call back in from other threads. No call
    // states follow, because the steps planned for a held request were not kept.
    if (completion != nullptr) completion(request, result);
  }

  void DrainWorker() override { worker_.Drain(); }

  // ---- Entry points ----
  // Records the call; a configured failure ends it with that result.
  std::optional<LONG> Enter(const std::string& name, const std::string& arguments) {
    // Written down before the failure lookup, so calls that are told to fail show up in the record
    // too.
    Note((insideCallback > 0 ? "REENTERED " : "") + name +
         (arguments.empty() ? "" : " " + arguments));
    // The name must match the exported function exactly, such as TSPI_lineOpen. The failure stays
    // in force for each call until the configuration changes.
    auto failure = config_.failures.find(name);
    if (failure != config_.failures.end()) return failure->second;
    return std::nullopt;
  }

  // Entry points take this lock for their whole run; config() and the lookups below expect the
  // caller to hold it.
  std::recursive_mutex& mutex() { return mutex_; }
  TestProviderConfig& config() { return config_; }

  void EnumDevices(HPROVIDER hProvider, LINEEVENT lineProc, PHONEEVENT phoneProc) {
    // An unset or empty variable leaves the configuration alone, so one set through Reset survives
    // the host's enumeration. A variable that is set replaces the configuration completely.
    if (const char* text = std::getenv("KORVANE_TEST_PROVIDER"); text != nullptr && *text != 0) {
      config_ = FromEnvironment();
    }
    hProvider_ = reinterpret_cast<DWORD_PTR>(hProvider);
    lineCreateProc_ = lineProc;
    phoneCreateProc_ = phoneProc;
  }

  void Init(DWORD lineBase, DWORD phoneBase, DWORD lines, DWORD phones,
            ASYNC_COMPLETION completion) {
    lineBase_ = lineBase;
    phoneBase_ = phoneBase;
    completion_ = completion;
    // Devices are numbered on from the base the host chose: base 4 with 2 lines gives devices 4
    // and 5.
    for (DWORD i = 0; i < lines; ++i) lines_.push_back(TestLine{lineBase + i});
    for (DWORD i = 0; i < phones; ++i) phones_.push_back(TestPhone{phoneBase + i});
  }

  bool AddLine(DWORD id) {
    lines_.push_back(TestLine{id});
    return true;
  }
  void AddPhone(DWORD id) { phones_.push_back(TestPhone{id}); }

  // Returns null for an unknown id. The pointer stays valid while devices are added, and ends with
  // Reset.
  TestLine* LineOf(DWORD device) {
    for (TestLine& line : lines_) {
      if (line.device == device) return &line;
    }
    return nullptr;
  }
  TestPhone* PhoneOf(DWORD device) {
    for (TestPhone& phone : phones_) {
      if (phone.device == device) return &phone;
    }
    return nullptr;
  }
  // Compares the handle with the addresses of the known calls and does not follow it, so a value
  // that belongs to no call is refused without reading memory through it. A closed call counts as
  // unknown.
  bool IsCall(HDRVCALL hdCall) const {
    for (const TestCall& call : testCalls_) {
      if (reinterpret_cast<HDRVCALL>(const_cast<TestCall*>(&call)) == hdCall && !call.closed)
        return true;
    }
    return false;
  }
  // The reference stays good when further calls are added, because a deque does not move its
  // elements on growth at the end.
  TestCall& AddCall(TestLine* line) {
    TestCall& call = testCalls_.emplace_back();
    call.line = line;
    return call;
  }
  DWORD lineBase() const { return lineBase_; }
  DWORD phoneBase() const { return phoneBase_; }

  // Announces a call the provider started. The host gets the call's address as the provider's
  // handle and a place to write its own handle to, which is a local variable and so must be filled
  // before the callback returns.
  void NewCall(TestCall& call) {
    HTAPICALL answer = nullptr;
    SendLine(call.line->proc, call.line->htLine, nullptr, LINE_NEWCALL,
             reinterpret_cast<DWORD_PTR>(&call), reinterpret_cast<DWORD_PTR>(&answer), 0);
    // A null answer means the host did not take the call. It is recorded, and later states would
    // go out with a null call handle.
    call.htCall = answer;
    Note("LINE_NEWCALL answered " + std::string(answer != nullptr ? "with a handle" : "with null"));
  }

  void SendState(TestCall& call, DWORD state, DWORD mode) {
    SendLine(call.line->proc, call.line->htLine, call.htCall, LINE_CALLSTATE, state, mode,
             LINEMEDIAMODE_INTERACTIVEVOICE);
  }

  // Completes a request as configured; `then` runs after a successful completion.
  LONG Async(DRV_REQUESTID request, std::function<void()> then) {
    switch (config_.completion) {
      case Completion::kInside:
        // The completion reaches the host before the entry point has returned the request id, on
        // the same thread and with the lock held.
        Completed(request, 0);
        if (then) then();
        break;
      case Completion::kLater:
        // The worker needs the lock that the running entry point holds, so the completion cannot
        // be sent before that entry point lets go of it.
        worker_.Post([this, request, then = std::move(then)] {
          std::lock_guard lock(mutex_);
          Completed(request, 0);
          if (then) then();
        });
        break;
      case Completion::kNever:
        // Only the id is kept; the follow-up states in then are dropped.
        held_.push_back(request);
        break;
    }
    // A positive request id tells the host that the request was accepted and will complete,
    // following the TSPI convention for asynchronous functions; zero would mean done, a negative
    // value an error.
    return static_cast<LONG>(request);
  }

  // Progress of a call after its request, when the configuration wants it.
  std::function<void()> Progress(TestCall* call, std::vector<std::pair<DWORD, DWORD>> states) {
    // Decided when the request is made, not when it completes. The empty function returned here is
    // what Async checks for before it runs then.
    if (!config_.progressCalls) return nullptr;
    // Holds a plain pointer to the call, which stays valid because closing a call only marks it
    // and Reset drains the worker before clearing the calls.
    return [this, call, states = std::move(states)] {
      for (auto [state, mode] : states) SendState(*call, state, mode);
    };
  }

 private:
  static TestProviderConfig FromEnvironment() {
    TestProviderConfig config;
    const char* text = std::getenv("KORVANE_TEST_PROVIDER");
    std::istringstream words(text != nullptr ? text : "");
    // Words are split at white space, so no value can contain a space. For lines=3
    // completion=never the result has 3 lines, held requests and defaults for the rest. Unknown
    // keys are ignored, and a repeated key takes its last value.
    for (std::string word; words >> word;) {
      const auto equals = word.find('=');
      const std::string key = word.substr(0, equals);
      const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
      if (key == "lines") config.lines = static_cast<DWORD>(std::stoul(value));
      if (key == "phones") config.phones = static_cast<DWORD>(std::stoul(value));
      if (key == "completion") {
        // A value other than inside or never means later.
        config.completion = value == "inside"  ? Completion::kInside
                            : value == "never" ? Completion::kNever
                                               : Completion::kLater;
      }
      if (key == "ui") config.uiLibrary = value;
      if (key == "fail") {
        // One word names one entry point; several fail words add up. Base 0 lets the prefix
        // decide, so 0x10 is read as 16 and 10 as ten.
        const auto colon = value.find(':');
        config.failures[value.substr(0, colon)] =
            static_cast<LONG>(std::stoul(value.substr(colon + 1), nullptr, 0));
      }
    }
    return config;
  }

  // Messages are recorded by number: message 5 leaves "send message 5" before its callback and
  // "returned message 5" after it.
  static std::string Message(DWORD message) { return "message " + std::to_string(message); }

  // Takes the lock itself, since events may be sent without it. Under an entry point this is a
  // second acquisition by the same thread.
  void Note(std::string text) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(text));
  }

  void SendLine(LINEEVENT proc, HTAPILINE htLine, HTAPICALL htCall, DWORD message, DWORD_PTR p1,
                DWORD_PTR p2, DWORD_PTR p3) {
    if (proc == nullptr) return;
    // The two notes frame the callback, so entry points the host calls from inside it on this
    // thread appear between them in the record.
    Note("send " + Message(message));
    ++insideCallback;
    proc(htLine, htCall, message, p1, p2, p3);
    --insideCallback;
    Note("returned " + Message(message));
  }

  void Completed(DRV_REQUESTID request, LONG result) {
    if (completion_ == nullptr) return;
    ++insideCallback;
    completion_(request, result);
    // The second completion carries the same id and result, to show how the host treats a request
    // it has already finished.
    if (config_.completeTwice) completion_(request, result);
    --insideCallback;
  }

  // Recursive because a callback sent under the lock may lead the host to call an entry point on
  // the same thread, and because Note locks again inside one.
  std::recursive_mutex mutex_;
  TestProviderConfig config_;
  std::vector<std::string> calls_;
  // Deques rather than vectors: the addresses of their elements are handed out as handles, and
  // growth must not move them.
  std::deque<TestLine> lines_;
  std::deque<TestPhone> phones_;
  // Calls stay here after closing until Reset, so the index a test holds keeps naming the same
  // call.
  std::deque<TestCall> testCalls_;
  std::vector<DRV_REQUESTID> held_;
  ASYNC_COMPLETION completion_ = nullptr;
  LINEEVENT lineCreateProc_ = nullptr;
  PHONEEVENT phoneCreateProc_ = nullptr;
  DWORD_PTR hProvider_ = 0;
  DWORD lineBase_ = 0;
  DWORD phoneBase_ = 0;
  // Declared last so that it is destroyed first. Its destructor runs the remaining work and joins
  // the thread while the mutex, the calls and the completion procedure above still exist.
  Worker worker_;
};

// Built on first use, which is when the environment is first read. The control interface and the
// TSPI functions share this one object.
Provider& TheProvider() {
  // Destroyed at exit, which ends the worker thread; no host runs by then.
  static Provider provider;
  return provider;
}

// Opens an entry point: declares provider and lock in the calling function, so the lock is held
// until that function returns, records the call and returns a configured failure at once. Code
// behind it can use provider directly.
#define ENTER(name, arguments)            \
  Provider& provider = TheProvider();     \
  std::lock_guard lock(provider.mutex()); \
  if (auto failure = provider.Enter(name, arguments)) return *failure

// Turns a handle from the host into a call, or null when it is unknown or closed; the cast is made
// only after the address was found among the known calls.
TestCall* CallOf(Provider& provider, HDRVCALL hdCall) {
  return provider.IsCall(hdCall) ? reinterpret_cast<TestCall*>(hdCall) : nullptr;
}

// Writes `text` as UTF-16 at `at` when it fits; returns the bytes it needs.
DWORD PutWide(std::uint8_t* base, DWORD total, DWORD* used, const std::string& text,
              DWORD* sizeField, DWORD* offsetField) {
  // Two bytes per character plus the terminating zero: "Test provider" has 13 characters and needs
  // 28 bytes.
  const DWORD size = static_cast<DWORD>((text.size() + 1) * 2);
  // When the text does not fit, used and both fields stay as they are; the callers zeroed the
  // fields beforehand, so the host sees an absent string. The size is returned either way, which
  // lets the caller add up what a full answer needs.
  if (*used + size <= total) {
    auto* out = reinterpret_cast<char16_t*>(base + *used);
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char16_t>(text[i]);
    out[text.size()] = 0;
    *sizeField = size;
    *offsetField = *used;
    *used += size;
  }
  return size;
}

}  // namespace

KORVANE_EXPORT korvane::tapi::testing::TestProviderControl* KorvaneTestProviderControl() {
  return &TheProvider();
}

// ---- Provider ------------------------------------------------------------------

KORVANE_EXPORT LONG TSPI_lineNegotiateTSPIVersion(DWORD dwDeviceID, DWORD dwLowVersion,
                                                  DWORD dwHighVersion, LPDWORD lpdwTSPIVersion) {
  ENTER("TSPI_lineNegotiateTSPIVersion",
        Hex(dwDeviceID) + " " + Hex(dwLowVersion) + " " + Hex(dwHighVersion));
  // Accepts any range that overlaps 0x00020000 to 0x00020002 and picks the highest common version.
  // An offer of 0x00010003 to 0x00030000 gives 0x00020002; one ending at 0x00020001 gives
  // 0x00020001.
  if (dwHighVersion < 0x00020000 || dwLowVersion > 0x00020002)
    return LINEERR_INCOMPATIBLEAPIVERSION;
  *lpdwTSPIVersion = dwHighVersion < 0x00020002 ? dwHighVersion : 0x00020002;
  return 0;
}

KORVANE_EXPORT LONG TSPI_phoneNegotiateTSPIVersion(DWORD dwDeviceID, DWORD dwLowVersion,
                                                   DWORD dwHighVersion, LPDWORD lpdwTSPIVersion) {
  ENTER("TSPI_phoneNegotiateTSPIVersion",
        Hex(dwDeviceID) + " " + Hex(dwLowVersion) + " " + Hex(dwHighVersion));
  // The same range as for lines, with the phone error code for no overlap.
  if (dwHighVersion < 0x00020000 || dwLowVersion > 0x00020002)
    return PHONEERR_INCOMPATIBLEAPIVERSION;
  *lpdwTSPIVersion = dwHighVersion < 0x00020002 ? dwHighVersion : 0x00020002;
  return 0;
}

KORVANE_EXPORT LONG TSPI_providerEnumDevices(DWORD dwPermanentProviderID, LPDWORD lpdwNumLines,
                                             LPDWORD lpdwNumPhones, HPROVIDER hProvider,
                                             LINEEVENT lpfnLineCreateProc,
                                             PHONEEVENT lpfnPhoneCreateProc) {
  Provider& provider = TheProvider();
  std::lock_guard lock(provider.mutex());
  // Comes before Enter, which is why ENTER is not used here: the environment is read again first,
  // so a failure configured there for this very function already applies to this call.
  provider.EnumDevices(hProvider, lpfnLineCreateProc, lpfnPhoneCreateProc);
  if (auto failure =
          provider.Enter("TSPI_providerEnumDevices", std::to_string(dwPermanentProviderID))) {
    return *failure;
  }
  *lpdwNumLines = provider.config().lines;
  *lpdwNumPhones = provider.config().phones;
  return 0;
}

KORVANE_EXPORT LONG TSPI_providerInit(DWORD dwTSPIVersion, DWORD dwPermanentProviderID,
                                      DWORD dwLineDeviceIDBase, DWORD dwPhoneDeviceIDBase,
                                      DWORD_PTR dwNumLines, DWORD_PTR dwNumPhones,
                                      ASYNC_COMPLETION lpfnCompletionProc, LPDWORD) {
  ENTER("TSPI_providerInit", Hex(dwTSPIVersion) + " " + std::to_string(dwPermanentProviderID) +
                                 " " + std::to_string(dwLineDeviceIDBase) + " " +
                                 std::to_string(dwPhoneDeviceIDBase) + " " +
                                 std::to_string(dwNumLines) + " " + std::to_string(dwNumPhones));
  // The device counts are the ones the host passes in, not those of the configuration.
  provider.Init(dwLineDeviceIDBase, dwPhoneDeviceIDBase, static_cast<DWORD>(dwNumLines),
                static_cast<DWORD>(dwNumPhones), lpfnCompletionProc);
  return 0;
}

KORVANE_EXPORT LONG TSPI_providerShutdown(DWORD dwTSPIVersion, DWORD dwPermanentProviderID) {
  ENTER("TSPI_providerShutdown", Hex(dwTSPIVersion) + " " + std::to_string(dwPermanentProviderID));
  // Only recorded. Devices and calls remain until Reset, so a test can still inspect them.
  return 0;
}

KORVANE_EXPORT LONG TSPI_providerUIIdentify(LPWSTR lpszUIDLLName) {
  ENTER("TSPI_providerUIIdentify", "");
  const std::string name =
      provider.config().uiLibrary.empty() ? KORVANE_TEST_UI_FILE : provider.config().uiLibrary;
  // The signature carries no buffer size, so the host's buffer has to hold the name and its
  // terminating zero. Widening byte by byte is right for ASCII names.
  for (std::size_t i = 0; i < name.size(); ++i) lpszUIDLLName[i] = static_cast<WCHAR>(name[i]);
  lpszUIDLLName[name.size()] = 0;
  return 0;
}

KORVANE_EXPORT LONG TSPI_providerCreateLineDevice(DWORD_PTR dwTempID, DWORD dwDeviceID) {
  ENTER("TSPI_providerCreateLineDevice",
        std::to_string(dwTempID) + " " + std::to_string(dwDeviceID));
  // The device the host has just numbered joins the others and can be opened from now on. The
  // temporary id is only recorded.
  provider.AddLine(dwDeviceID);
  return 0;
}

KORVANE_EXPORT LONG TSPI_providerCreatePhoneDevice(DWORD_PTR dwTempID, DWORD dwDeviceID) {
  ENTER("TSPI_providerCreatePhoneDevice",
        std::to_string(dwTempID) + " " + std::to_string(dwDeviceID));
  provider.AddPhone(dwDeviceID);
  return 0;
}

KORVANE_EXPORT LONG TSPI_providerGenericDialogData(DWORD_PTR dwObjectID, DWORD dwObjectType,
                                                   LPVOID lpParams, DWORD dwSize) {
  // The data is recorded as text of dwSize bytes, so it needs no terminating zero. A null pointer
  // counts as empty.
  const std::string text(static_cast<const char*>(lpParams), lpParams != nullptr ? dwSize : 0);
  ENTER("TSPI_providerGenericDialogData",
        std::to_string(dwObjectID) + " " + std::to_string(dwObjectType) + " " + text);
  return 0;
}

// ---- Lines -----------------------------------------------------------------------

KORVANE_EXPORT LONG TSPI_lineOpen(DWORD dwDeviceID, HTAPILINE htLine, LPHDRVLINE lphdLine,
                                  DWORD dwTSPIVersion, LINEEVENT lpfnEventProc) {
  ENTER("TSPI_lineOpen", std::to_string(dwDeviceID) + " " + Hex(dwTSPIVersion));
  TestLine* line = provider.LineOf(dwDeviceID);
  if (line == nullptr) return LINEERR_BADDEVICEID;
  // Stored before the handle is returned, since events for this line use this procedure and this
  // host handle from now on.
  line->htLine = htLine;
  line->proc = lpfnEventProc;
  line->open = true;
  *lphdLine = reinterpret_cast<HDRVLINE>(line);
  return 0;
}

KORVANE_EXPORT LONG TSPI_lineClose(HDRVLINE hdLine) {
  ENTER("TSPI_lineClose",
        hdLine != nullptr ? std::to_string(reinterpret_cast<TestLine*>(hdLine)->device) : "null");
  if (hdLine == nullptr) return LINEERR_INVALLINEHANDLE;
  // Only the flag changes: new calls on the line are refused, while its procedure stays known for
  // events sent by a test.
  reinterpret_cast<TestLine*>(hdLine)->open = false;
  return 0;
}

KORVANE_EXPORT LONG TSPI_lineMakeCall(DRV_REQUESTID dwRequestID, HDRVLINE hdLine, HTAPICALL htCall,
                                      LPHDRVCALL lphdCall, LPCWSTR lpszDestAddress, DWORD,
                                      LPLINECALLPARAMS const) {
  ENTER("TSPI_lineMakeCall", std::to_string(dwRequestID) + " " + Narrow(lpszDestAddress));
  auto* line = reinterpret_cast<TestLine*>(hdLine);
  // An earlier handle of a closed line is refused here, because TSPI_lineClose left the object in
  // place with open cleared.
  if (line == nullptr || !line->open) return LINEERR_INVALLINEHANDLE;
  TestCall& call = provider.AddCall(line);
  // The call must be complete, and its handle written for the host, before Async runs: with
  // completion inside, the completion and the call states are sent before this function returns.
  call.htCall = htCall;
  call.destination = lpszDestAddress != nullptr ? lpszDestAddress : u"";
  *lphdCall = reinterpret_cast<HDRVCALL>(&call);
  // Announces a second call on the same line before the first request has completed, with the lock
  // held. The reference to the first call stays valid when this one is added.
  if (provider.config().newCallInsideMakeCall) provider.NewCall(provider.AddCall(line));
  return provider.Async(
      dwRequestID,
      provider.Progress(&call, {{LINECALLSTATE_DIALING, 0},
                                {LINECALLSTATE_RINGBACK, 0},
                                {LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED}}));
}

// The whole body of a request on an existing call. It relies on parameters named dwRequestID and
// hdCall in the function around it, and turns name into the text used both for the record and for
// configured failures. On success the call moves to one new state.
#define CALL_REQUEST(name, newState, newMode)          \
  ENTER(#name, std::to_string(dwRequestID));           \
  TestCall* call = CallOf(provider, hdCall);           \
  if (call == nullptr) return LINEERR_INVALCALLHANDLE; \
  return provider.Async(dwRequestID, provider.Progress(call, {{newState, newMode}}))

KORVANE_EXPORT LONG TSPI_lineAnswer(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCSTR, DWORD) {
  CALL_REQUEST(TSPI_lineAnswer, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
}

KORVANE_EXPORT LONG TSPI_lineDrop(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCSTR, DWORD) {
  CALL_REQUEST(TSPI_lineDrop, LINECALLSTATE_IDLE, 0);
}

KORVANE_EXPORT LONG TSPI_lineHold(DRV_REQUESTID dwRequestID, HDRVCALL hdCall) {
  CALL_REQUEST(TSPI_lineHold, LINECALLSTATE_ONHOLD, 0);
}

KORVANE_EXPORT LONG TSPI_lineUnhold(DRV_REQUESTID dwRequestID, HDRVCALL hdCall) {
  CALL_REQUEST(TSPI_lineUnhold, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
}

KORVANE_EXPORT LONG TSPI_lineBlindTransfer(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCWSTR,
                                           DWORD) {
  CALL_REQUEST(TSPI_lineBlindTransfer, LINECALLSTATE_IDLE, 0);
}

KORVANE_EXPORT LONG TSPI_lineDial(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCWSTR, DWORD) {
  // Dialing ends in RINGBACK and goes no further; a test sends CONNECTED itself if it wants it.
  CALL_REQUEST(TSPI_lineDial, LINECALLSTATE_RINGBACK, 0);
}

KORVANE_EXPORT LONG TSPI_linePickup(DRV_REQUESTID dwRequestID, HDRVLINE hdLine, DWORD,
                                    HTAPICALL htCall, LPHDRVCALL lphdCall, LPCWSTR lpszDestAddress,
                                    LPCWSTR) {
  ENTER("TSPI_linePickup", std::to_string(dwRequestID) + " " + Narrow(lpszDestAddress));
  auto* line = reinterpret_cast<TestLine*>(hdLine);
  if (line == nullptr || !line->open) return LINEERR_INVALLINEHANDLE;
  TestCall& call = provider.AddCall(line);
  call.htCall = htCall;
  *lphdCall = reinterpret_cast<HDRVCALL>(&call);
  // A picked-up call is connected at once, without the dialing and ringback steps of an outgoing
  // one.
  return provider.Async(
      dwRequestID,
      provider.Progress(&call, {{LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED}}));
}

KORVANE_EXPORT LONG TSPI_lineCloseCall(HDRVCALL hdCall) {
  ENTER("TSPI_lineCloseCall", "");
  TestCall* call = CallOf(provider, hdCall);
  if (call == nullptr) return LINEERR_INVALCALLHANDLE;
  // Marked rather than erased, so the indexes of other calls do not shift and queued progress does
  // not point to a missing element. From here CallOf refuses the handle.
  call->closed = true;
  return 0;
}

KORVANE_EXPORT LONG TSPI_lineGetDevCaps(DWORD dwDeviceID, DWORD dwTSPIVersion, DWORD,
                                        LPLINEDEVCAPS lpLineDevCaps) {
  ENTER("TSPI_lineGetDevCaps", std::to_string(dwDeviceID) + " " + Hex(dwTSPIVersion));
  if (provider.LineOf(dwDeviceID) == nullptr) return LINEERR_BADDEVICEID;
  const DWORD total = lpLineDevCaps->dwTotalSize;
  // Clears all but the first field, dwTotalSize, which the host filled in. Strings that do not fit
  // then keep size and offset 0.
  std::memset(reinterpret_cast<std::uint8_t*>(lpLineDevCaps) + 4, 0, sizeof(LINEDEVCAPS) - 4);
  DWORD used = sizeof(LINEDEVCAPS);
  auto* base = reinterpret_cast<std::uint8_t*>(lpLineDevCaps);
  DWORD needed = used;
  // For device 4 the two texts need 28 and 24 bytes. With only 30 bytes behind the fixed part the
  // first is written and the second is not: used grows by 28 and needed by 52.
  needed += PutWide(base, total, &used, "Test provider", &lpLineDevCaps->dwProviderInfoSize,
                    &lpLineDevCaps->dwProviderInfoOffset);
  needed += PutWide(base, total, &used, "Test line " + std::to_string(dwDeviceID),
                    &lpLineDevCaps->dwLineNameSize, &lpLineDevCaps->dwLineNameOffset);
  lpLineDevCaps->dwNeededSize = needed;
  lpLineDevCaps->dwUsedSize = used;
  lpLineDevCaps->dwPermanentLineID = dwDeviceID;
  lpLineDevCaps->dwStringFormat = STRINGFORMAT_UNICODE;
  lpLineDevCaps->dwNumAddresses = 1;
  lpLineDevCaps->dwMediaModes = LINEMEDIAMODE_INTERACTIVEVOICE;
  // Only a name that was really written is spoiled. Its size stays, so the range it describes
  // starts at dwUsedSize and lies wholly behind it.
  if (provider.config().badLineName && lpLineDevCaps->dwLineNameSize != 0) {
    lpLineDevCaps->dwLineNameOffset = used;  // past what it used
  }
  return 0;
}

KORVANE_EXPORT LONG TSPI_lineGetAddressCaps(DWORD dwDeviceID, DWORD dwAddressID, DWORD, DWORD,
                                            LPLINEADDRESSCAPS lpAddressCaps) {
  ENTER("TSPI_lineGetAddressCaps", std::to_string(dwDeviceID) + " " + std::to_string(dwAddressID));
  if (provider.LineOf(dwDeviceID) == nullptr) return LINEERR_BADDEVICEID;
  // Each line has a single address, number 0, in line with dwNumAddresses in the device
  // capabilities.
  if (dwAddressID != 0) return LINEERR_INVALADDRESSID;
  const DWORD total = lpAddressCaps->dwTotalSize;
  std::memset(reinterpret_cast<std::uint8_t*>(lpAddressCaps) + 4, 0, sizeof(LINEADDRESSCAPS) - 4);
  DWORD used = sizeof(LINEADDRESSCAPS);
  lpAddressCaps->dwNeededSize =
      used + PutWide(reinterpret_cast<std::uint8_t*>(lpAddressCaps), total, &used,
                     std::to_string(100 + dwDeviceID), &lpAddressCaps->dwAddressSize,
                     &lpAddressCaps->dwAddressOffset);
  lpAddressCaps->dwUsedSize = used;
  lpAddressCaps->dwLineDeviceID = dwDeviceID;
  return 0;
}

KORVANE_EXPORT LONG TSPI_lineGetCallInfo(HDRVCALL hdCall, LPLINECALLINFO lpCallInfo) {
  ENTER("TSPI_lineGetCallInfo", "");
  TestCall* call = CallOf(provider, hdCall);
  if (call == nullptr) return LINEERR_INVALCALLHANDLE;
  const DWORD total = lpCallInfo->dwTotalSize;
  std::memset(reinterpret_cast<std::uint8_t*>(lpCallInfo) + 4, 0, sizeof(LINECALLINFO) - 4);
  DWORD used = sizeof(LINECALLINFO);
  std::string called;
  // Empty for a call that was offered rather than made, which leaves a called id of just the
  // terminating zero.
  for (char16_t c : call->destination) called.push_back(static_cast<char>(c));
  lpCallInfo->dwNeededSize =
      used + PutWide(reinterpret_cast<std::uint8_t*>(lpCallInfo), total, &used, called,
                     &lpCallInfo->dwCalledIDSize, &lpCallInfo->dwCalledIDOffset);
  lpCallInfo->dwUsedSize = used;
  lpCallInfo->dwLineDeviceID = call->line->device;
  lpCallInfo->dwMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
  lpCallInfo->dwOrigin = LINECALLORIGIN_OUTBOUND;
  lpCallInfo->dwReason = LINECALLREASON_DIRECT;
  return 0;
}

// ---- Phones ----------------------------------------------------------------------

KORVANE_EXPORT LONG TSPI_phoneOpen(DWORD dwDeviceID, HTAPIPHONE htPhone, LPHDRVPHONE lphdPhone,
                                   DWORD dwTSPIVersion, PHONEEVENT lpfnEventProc) {
  ENTER("TSPI_phoneOpen", std::to_string(dwDeviceID) + " " + Hex(dwTSPIVersion));
  TestPhone* phone = provider.PhoneOf(dwDeviceID);
  if (phone == nullptr) return PHONEERR_BADDEVICEID;
  // As with lines, the host's handle and procedure are kept for later events, and the address of
  // the phone becomes the provider's handle.
  phone->htPhone = htPhone;
  phone->proc = lpfnEventProc;
  phone->open = true;
  *lphdPhone = reinterpret_cast<HDRVPHONE>(phone);
  return 0;
}

KORVANE_EXPORT LONG TSPI_phoneClose(HDRVPHONE hdPhone) {
  ENTER("TSPI_phoneClose", hdPhone != nullptr
                               ? std::to_string(reinterpret_cast<TestPhone*>(hdPhone)->device)
                               : "null");
  if (hdPhone == nullptr) return PHONEERR_INVALPHONEHANDLE;
  // The handle and procedure stay set, so an event can still be sent to the host for a closed
  // phone.
  reinterpret_cast<TestPhone*>(hdPhone)->open = false;
  return 0;
}

KORVANE_EXPORT LONG TSPI_phoneGetID(HDRVPHONE hdPhone, LPVARSTRING lpDeviceID,
                                    LPCWSTR lpszDeviceClass, HANDLE) {
  ENTER("TSPI_phoneGetID", Narrow(lpszDeviceClass));
  auto* phone = reinterpret_cast<TestPhone*>(hdPhone);
  if (phone == nullptr) return PHONEERR_INVALPHONEHANDLE;
  const std::string deviceClass = Narrow(lpszDeviceClass);
  DWORD id = 0;
  if (deviceClass == "tapi/line") {
    id = provider.lineBase() + (phone->device - provider.phoneBase());
  } else if (deviceClass == "tapi/phone") {
    id = phone->device;
  } else {
    return PHONEERR_NODEVICE;
  }
  lpDeviceID->dwNeededSize = sizeof(VARSTRING) + sizeof(DWORD);
  // Too little room is not an error: the host reads dwNeededSize and can ask again, and the string
  // fields are left untouched.
  if (lpDeviceID->dwTotalSize < lpDeviceID->dwNeededSize) {
    lpDeviceID->dwUsedSize = sizeof(VARSTRING);
    return 0;
  }
  lpDeviceID->dwUsedSize = lpDeviceID->dwNeededSize;
  lpDeviceID->dwStringFormat = STRINGFORMAT_BINARY;
  lpDeviceID->dwStringSize = sizeof(DWORD);
  lpDeviceID->dwStringOffset = sizeof(VARSTRING);
  // The id follows the fixed part as raw bytes in the machine's order, which is what the binary
  // string format announces.
  std::memcpy(reinterpret_cast<std::uint8_t*>(lpDeviceID) + sizeof(VARSTRING), &id, sizeof id);
  return 0;
}
