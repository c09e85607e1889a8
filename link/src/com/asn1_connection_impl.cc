/*
 * Puts a COM object in front of the link engine: calls from clients go through CallAtComEdge to
 * the engine, and the engine's events come back through the nested Engine class to the client's
 * sink. Two counts govern lifetime. Client references decide when the link is closed, while a
 * total count, which also includes running deliveries and the engine's layer holds, decides when
 * the object is deleted. The sink is shared between threads under lock_, and a change counter lets
 * a delivering thread reuse its copy without taking that lock for each event.
 */
#include "asn1_connection_impl.h"

#include <thread>

#include "com_edge.h"
#include "engine/wnd_msg_target.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/trace.h"

namespace korvane::link {

namespace {
// Raised in the constructor's body, so an object whose engine could not be allocated is not
// counted, and lowered as the destructor's last step, after the engine has ended.
std::atomic<int> liveObjects{0};
}  // namespace

int LiveAsn1ConnectionsForModule() { return liveObjects.load(); }

// The engine of one object: its events go to the object's sink, and the phase object's
// hold on it keeps the object alive.
class CAsn1Connection::Engine final : public CCstaAsn1Impl {
 public:
  // Runs while the owner is itself still under construction, so only the reference may be stored
  // here; no member of the owner may be used yet.
  explicit Engine(CAsn1Connection& owner)
      : CCstaAsn1Impl(&CCstaWndMsgTarget::Create,
                      [] { return platform::CurrentClock().SteadyMilliseconds(); }),
        owner_(owner) {}

  // Delivery keeps the object alive even if a sink drops the last client reference. The
  // delivery that runs alone keeps the sink at hand for its events, for as long as the
  // object's sink is not replaced.
  void OnDeliver() override {
    // A handler may release the last client reference in the middle of a delivery. Release then
    // closes the link, but this hold puts off the delete until the ReleaseTotal below.
    owner_.HoldTotal();
    std::thread::id none;
    // Succeeds only while no thread is recorded. A second delivery on another thread fails here
    // and looks the sink up for each event; one nested on the same thread also fails, uses the
    // kept sink, and leaves the clearing to the outer delivery.
    bool caching = cacheThread_.compare_exchange_strong(none, std::this_thread::get_id());
    CCstaAsn1Impl::OnDeliver();
    if (caching) {
      // The sink must be dropped before the thread id is cleared: from that store on, another
      // thread can claim cachedSink_ and write to it.
      cachedSink_.Reset();
      cacheThread_.store(std::thread::id());
    }
    // This can delete the owner and this engine with it, so it comes last and no member may be
    // touched afterwards.
    owner_.ReleaseTotal();
  }

 protected:
  // Layer holds go into the total count alone. Were they client references, the last client's
  // Release would not reach zero and the link would stay open.
  void OnLayerHold() override { owner_.HoldTotal(); }
  void OnLayerRelease() override { owner_.ReleaseTotal(); }

  void FireConnect() override {
    ToSink([](IAsn1ConnectionEvent& sink) { sink.Connect(); });
  }
  void FireDisconnect(HRESULT cause) override {
    ToSink([&](IAsn1ConnectionEvent& sink) { sink.Disconnect(cause); });
  }
  void FireSend(HRESULT result, std::uint32_t requestId) override {
    ToSink([&](IAsn1ConnectionEvent& sink) { sink.Send(result, requestId); });
  }
  void FireReceive(HRESULT result, const std::uint8_t* data, long size) override {
    ToSink([&](IAsn1ConnectionEvent& sink) {
      sink.Receive(result, const_cast<unsigned char*>(data), static_cast<std::int32_t>(size));
    });
  }
  // The sink is found once for the run while this delivery keeps it at hand, and again
  // only when the object's sink is replaced meanwhile.
  std::size_t FireReceiveRun(HRESULT result, const std::uint8_t* bodies,
                             std::span<const MessagePlace> messages,
                             const CloseWatch& closeSeen) override {
    // Only the recorded thread may touch the kept sink, so a delivery on any other thread takes
    // the base class's path.
    if (!KeepsSinkOnThisThread()) {
      return CCstaAsn1Impl::FireReceiveRun(result, bodies, messages, closeSeen);
    }
    // Counts the messages dealt with, including those that found no sink or whose handler threw.
    // Of three messages, with a close seen before the third, it returns 2.
    std::size_t fired = 0;
    for (const MessagePlace& place : messages) {
      if (closeSeen.Seen()) break;
      ++fired;
      // Asked again for each message, because the handler just called may have replaced the sink;
      // an unchanged sink costs one atomic load and a comparison.
      IAsn1ConnectionEvent* sink = KeptSink();
      if (sink == nullptr) continue;
      // An empty message is passed as a null pointer with size 0, not as a pointer into the run.
      auto* data = const_cast<unsigned char*>(place.size > 0 ? bodies + place.offset : nullptr);
      CallSink([&] { sink->Receive(result, data, static_cast<std::int32_t>(place.size)); });
    }
    return fired;
  }
  void FireError(HRESULT code) override {
    ToSink([&](IAsn1ConnectionEvent& sink) { sink.Error(code); });
  }
  void FirePhase2Login(const std::string& stamp, const std::string& itemNumber, double created,
                       double lastUsed) override {
    ToSink([&](IAsn1ConnectionEvent& sink) {
      // The strings are made only when there is a sink, and inside CallSink, so a failed
      // conversion loses this one event. They are freed once the handler returns; a sink that
      // needs them longer must copy them.
      platform::UniqueBstr stampText(platform::BstrFromAnsi(stamp));
      platform::UniqueBstr itemText(platform::BstrFromAnsi(itemNumber));
      sink.Phase2Login(stampText.get(), itemText.get(), created, lastUsed);
    });
  }
  void FireRawTxBuffer(const std::uint8_t* data, long size) override {
    ToSink([&](IAsn1ConnectionEvent& sink) {
      sink.RawTxBuffer(const_cast<unsigned char*>(data), static_cast<std::int32_t>(size));
    });
  }
  void FireRawRxBuffer(const std::uint8_t* data, long size) override {
    ToSink([&](IAsn1ConnectionEvent& sink) {
      sink.RawRxBuffer(const_cast<unsigned char*>(data), static_cast<std::int32_t>(size));
    });
  }

 private:
  // Calls the current sink, if any. An exception from the client's sink ends here: that
  // event is lost, the next ones are delivered.
  template <class Call>
  void ToSink(const Call& call) {
    // Declared out here so that its reference lasts through the call: another thread may replace
    // the object's sink while the handler is still running.
    platform::ComPtr<IAsn1ConnectionEvent> fresh;
    IAsn1ConnectionEvent* sink = nullptr;
    if (KeepsSinkOnThisThread()) {
      sink = KeptSink();
    } else {
      fresh = owner_.Sink();
      sink = fresh.Get();
    }
    if (sink != nullptr) CallSink([&] { call(*sink); });
  }

  template <class Call>
  static void CallSink(const Call& call) {
    try {
      call();
    } catch (...) {
      platform::OutputDebugString("Asn1: an event sink threw an exception; the event is lost\n");
    }
  }

  // Relaxed order is enough. A thread finds its own id here only if it stored it itself, and
  // whatever another thread's store leaves compares unequal.
  bool KeepsSinkOnThisThread() const {
    return cacheThread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }

  // On the thread whose delivery keeps the sink: the object's sink, looked up again after
  // a put_EventSink.
  IAsn1ConnectionEvent* KeptSink() {
    // The counter is read before the sink. If a replacement falls in between, the new sink is kept
    // under the old number and merely looked up once more; the other order could keep the old sink
    // under the new number.
    std::uint32_t changes = owner_.sinkChanges_.load(std::memory_order_acquire);
    // An empty kept sink forces a lookup, so the first event of a delivery fetches the sink even
    // if the number has not changed since the last one.
    if (changes != cachedChanges_ || !cachedSink_) {
      cachedSink_ = owner_.Sink();
      cachedChanges_ = changes;
    }
    return cachedSink_.Get();
  }

  CAsn1Connection& owner_;
  // The thread whose delivery keeps the sink; only that thread touches the two below.
  std::atomic<std::thread::id> cacheThread_{};
  platform::ComPtr<IAsn1ConnectionEvent> cachedSink_;
  std::uint32_t cachedChanges_ = 0;
};

HRESULT CAsn1Connection::CreateInstance(const platform::IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  CAsn1Connection* connection = nullptr;
  // The constructor allocates too: nothrow new alone would not catch its failure.
  HRESULT hr = CallAtComEdge([&] {
    // The pointer is assigned only after the constructor has finished, so on failure it is still
    // null and there is nothing to release.
    connection = new CAsn1Connection();
    return S_OK;
  });
  if (hr != S_OK) return hr;
  // A temporary reference. On success QueryInterface adds the caller's own and the Release below
  // drops this one; on E_NOINTERFACE that Release drops the last one and the object ends there.
  connection->AddRef();
  hr = connection->QueryInterface(iid, object);
  connection->Release();
  return hr;
}

CAsn1Connection::CAsn1Connection() : engine_(std::make_unique<Engine>(*this)) { ++liveObjects; }

const CCstaAsn1Impl& CAsn1Connection::EngineForTest() const { return *engine_; }

CAsn1Connection::~CAsn1Connection() {
  CloseLink();
  // Ended by hand while the other members still exist, because the engine's code reaches back into
  // the owner's sink, lock and counts.
  engine_.reset();
  --liveObjects;
}

void CAsn1Connection::CloseLink(bool detachWindow) noexcept {
  // Nobody is left to hear how the close went; what it could not finish ends with the
  // object.
  CallAtComEdge([&] {
    engine_->Close();
    if (detachWindow) engine_->DetachWindow();
    return S_OK;
  });
}

// --- IUnknown ----------------------------------------------------------------------------

HRESULT CAsn1Connection::QueryInterface(const platform::IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // Both ids yield the same pointer, since COM identifies an object by its IUnknown address.
  // IQueueInfo is a separate base and needs its own cast.
  if (iid == platform::IID_IUnknown || iid == IID_IAsn1Connection) {
    *object = static_cast<IAsn1Connection*>(this);
  } else if (iid == IID_IQueueInfo) {
    *object = static_cast<IQueueInfo*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

std::uint32_t CAsn1Connection::AddRef() {
  // Every client reference also owns one unit of the total. The total is raised first here and
  // lowered last in Release, so it does not fall below the client count.
  HoldTotal();
  return clientCount_.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t CAsn1Connection::Release() {
  // With one client and one running delivery the counts are 1 and 2. This makes the first 0, the
  // link is closed, and ReleaseTotal leaves 1; the delivery's own ReleaseTotal then deletes the
  // object.
  std::uint32_t left = clientCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    // The last client is gone: close at once, no further events.
    CloseLink(true);
  }
  ReleaseTotal();
  // A local value, because the object may already be gone.
  return left;
}

void CAsn1Connection::HoldTotal() { totalCount_.fetch_add(1, std::memory_order_relaxed); }

void CAsn1Connection::ReleaseTotal() {
  // fetch_sub returns the value before the subtraction, so 1 means this was the last hold. The
  // acquire side makes other threads' earlier writes visible before the delete.
  if (totalCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// Returns a counted copy, so the event can be fired with the lock released and a handler is free
// to call put_EventSink.
platform::ComPtr<IAsn1ConnectionEvent> CAsn1Connection::Sink() const {
  std::lock_guard guard(lock_);
  return sink_;
}

// --- IAsn1Connection: event sink and properties --------------------------------------------

HRESULT CAsn1Connection::get_EventSink(IUnknown** pVal) {
  return CallAtComEdge([&] {
    if (pVal == nullptr) return E_POINTER;
    std::lock_guard guard(lock_);
    IUnknown* sink =
        sink_ ? static_cast<IUnknown*>(sink_.Get()) : static_cast<IUnknown*>(dispatchSink_.Get());
    // The reference is taken under the lock, before another thread can replace the sink and
    // release it. The caller owns it.
    if (sink != nullptr) sink->AddRef();
    *pVal = sink;
    return S_OK;
  });
}

HRESULT CAsn1Connection::put_EventSink(IUnknown* newVal) {
  return CallAtComEdge([&] {
    platform::ComPtr<IAsn1ConnectionEvent> sink;
    platform::ComPtr<IAsn1ConnectionEventDisp> dispatchSink;
    if (newVal != nullptr) {
      // The sink is queried before the lock is taken, as this runs client code. The dispatch
      // interface is tried only if the direct one is refused, so at most one of the two is set; a
      // null newVal clears both.
      HRESULT hr =
          newVal->QueryInterface(IID_IAsn1ConnectionEvent, sink.ReleaseAndGetVoidAddressOf());
      if (hr != S_OK) {
        hr = newVal->QueryInterface(IID_IAsn1ConnectionEventDisp,
                                    dispatchSink.ReleaseAndGetVoidAddressOf());
        if (hr != S_OK) return hr;
      }
    }
    // Declared outside the locked block so that the old sink's Release, which may run client code,
    // happens after the lock is freed.
    platform::ComPtr<IAsn1ConnectionEvent> oldSink;
    platform::ComPtr<IAsn1ConnectionEventDisp> oldDispatchSink;
    {
      std::lock_guard guard(lock_);
      // Done before anything is changed: on failure the previous sink stays in place.
      if (!engine_->AttachWindow()) return E_FAIL;
      oldSink = std::move(sink_);
      oldDispatchSink = std::move(dispatchSink_);
      sink_ = std::move(sink);
      dispatchSink_ = std::move(dispatchSink);
      // Raised after sink_ is set and within the same lock, also when the sink is cleared, so that
      // KeptSink drops its copy at the next event.
      sinkChanges_.fetch_add(1, std::memory_order_release);
    }
    return S_OK;
  });
}

HRESULT CAsn1Connection::get_CstaPhase(short* pVal) {
  return CallAtComEdge([&] {
    if (pVal == nullptr) return E_POINTER;
    *pVal = static_cast<short>(engine_->GetCurrentPhase());
    return S_OK;
  });
}

HRESULT CAsn1Connection::put_CstaPhase(short newVal) {
  return CallAtComEdge([&] { return engine_->SetRequestedPhase(newVal) ? S_OK : E_FAIL; });
}

HRESULT CAsn1Connection::get_V24NackCounter(std::int32_t* pVal) {
  return CallAtComEdge([&] {
    if (pVal == nullptr) return E_POINTER;
    std::lock_guard guard(lock_);
    *pVal = v24NackCounter_;
    return S_OK;
  });
}

HRESULT CAsn1Connection::put_V24NackCounter(std::int32_t newVal) {
  return CallAtComEdge([&] {
    std::lock_guard guard(lock_);
    // Read when ReqV24Connection is called, so a new value applies to the next connection request
    // and not to a line already open. The same holds for the acknowledge timeout.
    v24NackCounter_ = newVal;
    return S_OK;
  });
}

HRESULT CAsn1Connection::get_V24AckTimeout(std::uint32_t* pVal) {
  return CallAtComEdge([&] {
    if (pVal == nullptr) return E_POINTER;
    std::lock_guard guard(lock_);
    *pVal = v24AckTimeout_;
    return S_OK;
  });
}

HRESULT CAsn1Connection::put_V24AckTimeout(std::uint32_t newVal) {
  return CallAtComEdge([&] {
    std::lock_guard guard(lock_);
    v24AckTimeout_ = newVal;
    return S_OK;
  });
}

HRESULT CAsn1Connection::get_CapiDllName(BSTR* pVal) {
  return CallAtComEdge([&] {
    if (pVal == nullptr) return E_POINTER;
    std::lock_guard guard(lock_);
    *pVal = platform::SysAllocStringLen(capiDllName_.data(),
                                        static_cast<std::uint32_t>(capiDllName_.size()));
    // A null BSTR is a valid empty string, so null counts as an allocation failure only when there
    // was a name to copy.
    return *pVal != nullptr || capiDllName_.empty() ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT CAsn1Connection::put_CapiDllName(BSTR newVal) {
  return CallAtComEdge([&] {
    // The length comes from the BSTR itself, so embedded zero characters survive. The copy is made
    // before the lock is taken.
    std::u16string name =
        newVal == nullptr ? u"" : std::u16string(newVal, platform::SysStringLen(newVal));
    std::lock_guard guard(lock_);
    capiDllName_ = std::move(name);
    return S_OK;
  });
}

HRESULT CAsn1Connection::get_RawDataEvent(short* pVal) {
  return CallAtComEdge([&] {
    if (pVal == nullptr) return E_POINTER;
    *pVal = engine_->GetRawDataEvents() ? 1 : 0;
    return S_OK;
  });
}

HRESULT CAsn1Connection::put_RawDataEvent(short newVal) {
  return CallAtComEdge([&] {
    // Any non-zero value turns the events on, and the getter then reports 1, whatever number was
    // put.
    engine_->SetRawDataEvents(newVal != 0);
    return S_OK;
  });
}

HRESULT CAsn1Connection::get_OutputQueueSize(std::int32_t* pVal) {
  return CallAtComEdge([&] {
    if (pVal == nullptr) return E_POINTER;
    *pVal = static_cast<std::int32_t>(engine_->GetOutputQueueSize());
    return S_OK;
  });
}

HRESULT CAsn1Connection::put_OutputQueueSize(std::int32_t newVal) {
  return CallAtComEdge([&] {
    engine_->SetOutputQueueSize(newVal);
    return S_OK;
  });
}

HRESULT CAsn1Connection::get_Version(std::int32_t* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = kAsn1Version;
  return S_OK;
}

HRESULT CAsn1Connection::get_TransmissionInterval(std::int32_t* pVal) {
  return CallAtComEdge([&] {
    if (pVal == nullptr) return E_POINTER;
    *pVal = static_cast<std::int32_t>(engine_->GetTransmissionInterval());
    return S_OK;
  });
}

HRESULT CAsn1Connection::put_TransmissionInterval(std::int32_t newVal) {
  return CallAtComEdge([&] {
    engine_->SetTransmissionInterval(newVal);
    return S_OK;
  });
}

// --- IAsn1Connection: links and sends ------------------------------------------------------

HRESULT CAsn1Connection::ReqTcpConnection(std::int32_t lHostPort, BSTR strHostIp) {
  return CallAtComEdge(
      [&] { return engine_->ConnectTcp(lHostPort, platform::AnsiFromBstr(strHostIp)); });
}

HRESULT CAsn1Connection::ReqV24Connection(BSTR strCommPort, std::int32_t lBaudRate) {
  return CallAtComEdge([&] {
    std::uint32_t ackTimeout = 0;
    std::int32_t retryLimit = 0;
    {
      // Both settings are copied under one hold, and the lock is freed before the engine is
      // called, since an event fired during that call would need it in Sink().
      std::lock_guard guard(lock_);
      ackTimeout = v24AckTimeout_;
      retryLimit = v24NackCounter_;
    }
    return engine_->ConnectV24(platform::AnsiFromBstr(strCommPort), lBaudRate, ackTimeout,
                               retryLimit);
  });
}

HRESULT CAsn1Connection::ReqS0Connection(short nController, BSTR strCalledNumber) {
  return CallAtComEdge([&] {
    // Checked before the cast below, which would otherwise turn 256 into controller 0.
    if (nController < 0 || nController > 0xFF) return E_INVALIDARG;  // a controller is a byte
    std::string library;
    {
      std::lock_guard guard(lock_);
      library = platform::Utf16ToAnsi(capiDllName_);
    }
    return engine_->ConnectS0(static_cast<std::uint8_t>(nController),
                              platform::AnsiFromBstr(strCalledNumber), library);
  });
}

HRESULT CAsn1Connection::CloseConnection() {
  return CallAtComEdge([&] {
    // Unlike the last Release, this leaves the sink and the window attached, so the object can be
    // used for another connection request.
    engine_->Close();
    return S_OK;
  });
}

HRESULT CAsn1Connection::ReqSend(unsigned char* pData, std::int32_t lDataSize,
                                 std::uint32_t ulReqId) {
  return CallAtComEdge([&] { return engine_->Send(pData, lDataSize, ulReqId); });
}

HRESULT CAsn1Connection::ReqPhase2SysLogin(unsigned char* pSysPwd, std::int32_t lSysPwdSize,
                                           std::uint32_t ulReqId) {
  return CallAtComEdge([&] { return engine_->Phase2SysLogin(pSysPwd, lSysPwdSize, ulReqId); });
}

HRESULT CAsn1Connection::ReqPhase2UserLogin(BSTR strUserId, BSTR strUserPwd,
                                            std::uint32_t ulReqId) {
  return CallAtComEdge([&] {
    // The converted strings are temporaries that end when this call returns.
    return engine_->Phase2UserLogin(platform::AnsiFromBstr(strUserId),
                                    platform::AnsiFromBstr(strUserPwd), ulReqId);
  });
}

HRESULT CAsn1Connection::ReqPhase2Logoff(std::uint32_t ulReqId) {
  return CallAtComEdge([&] { return engine_->Phase2Logoff(ulReqId); });
}

// --- IQueueInfo ----------------------------------------------------------------------------

HRESULT CAsn1Connection::GetQueueHighWaterMark(int* nLevel) {
  return CallAtComEdge([&] {
    if (nLevel == nullptr) return E_POINTER;
    *nLevel = engine_->GetHighWaterMark();
    return S_OK;
  });
}

HRESULT CAsn1Connection::ResetQueueHighWaterMark() {
  return CallAtComEdge([&] {
    engine_->ResetHighWaterMark();
    return S_OK;
  });
}

HRESULT CAsn1Connection::GetQueueCurrentStatus(int* nLevel) {
  return CallAtComEdge([&] {
    if (nLevel == nullptr) return E_POINTER;
    *nLevel = engine_->GetQueueCount();
    return S_OK;
  });
}

}  // namespace korvane::link
