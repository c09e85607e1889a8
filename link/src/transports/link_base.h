// CCstaLinkBase: what every transport's link object shares. It counts its references and
// holds what the phase object gave it (sink, tracer, strategy) and the worker that owns
// the connection; Send, Close, Abort and HoldReceive go to that worker. A transport adds
// only its own open call, which starts its worker through OpenWorker.
//
// Thread rules: every operation may be called from any thread, including the worker's own
// thread from inside a notice. Close stops the worker outside the link's lock, so a
// worker calling back into the link during Close finds no worker (E_ASN1_NOT_CONNECTED)
// instead of waiting.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "korvane/link/asn1_errors.h"
#include "korvane/platform/unknown.h"
#include "link_interfaces.h"
#include "link_worker.h"

namespace korvane::link {

template <class Interface>
class CCstaLinkBase : public Interface {
 public:
  void AddRef() final { refs_.fetch_add(1, std::memory_order_relaxed); }

  void Release() final {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      Close();
      StoreSink(nullptr, nullptr, nullptr);
      delete this;
    }
  }

  HRESULT Send(const std::uint8_t* data, long length) final {
    std::lock_guard guard(lock_);
    if (!worker_ || worker_->HasEnded()) return E_ASN1_NOT_CONNECTED;
    return worker_->QueueSend(data, length);
  }

  void Close() final {
    std::shared_ptr<CCstaLinkWorker> worker;
    {
      std::lock_guard guard(lock_);
      worker = std::move(worker_);
    }
    if (worker) worker->StopWorker();
  }

  void Abort() final {
    std::lock_guard guard(lock_);
    if (worker_) worker_->Abort();
  }

  void HoldReceive(bool hold) final {
    std::lock_guard guard(lock_);
    if (worker_) worker_->HoldReceive(hold);
  }

 protected:
  // What a transport's worker starts from: the sink (a reference held for the start),
  // the tracer and the strategy.
  struct OpenParts {
    platform::ComPtr<ICstaLinkSink> sink;
    ICstaRawBufferTracer* tracer = nullptr;
    const ICstaPhaseStrategy* strategy = nullptr;
  };
  // Starts a worker from the parts; on failure returns null and sets *error.
  using StartFn = std::function<std::shared_ptr<CCstaLinkWorker>(const OpenParts&, HRESULT*)>;

  CCstaLinkBase() = default;
  ~CCstaLinkBase() override = default;

  // E_ASN1_ALREADY_OPEN while opening or open; the refused sink is not kept.
  HRESULT StoreSink(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                    const ICstaPhaseStrategy* strategy) {
    platform::ComPtr<ICstaLinkSink> replaced;
    {
      std::lock_guard guard(lock_);
      if (opening_ || worker_) return E_ASN1_ALREADY_OPEN;
      replaced = std::exchange(sink_, platform::ComPtr<ICstaLinkSink>(sink));
      tracer_ = tracer;
      strategy_ = strategy;
    }
    return S_OK;
  }

  // E_ASN1_LINK_OPENING while opening or open, E_ASN1_NOT_CONNECTED when the strategy is
  // needed but not given, or the start's error. The worker is stored before it may run.
  HRESULT OpenWorker(bool needsStrategy, const StartFn& start) {
    OpenParts parts;
    {
      std::lock_guard guard(lock_);
      if (worker_ || opening_) return E_ASN1_LINK_OPENING;
      if (needsStrategy && strategy_ == nullptr) return E_ASN1_NOT_CONNECTED;
      opening_ = true;
      parts.sink = sink_;
      parts.tracer = tracer_;
      parts.strategy = strategy_;
    }
    HRESULT error = S_OK;
    std::shared_ptr<CCstaLinkWorker> worker = start(parts, &error);
    {
      std::lock_guard guard(lock_);
      worker_ = worker;
      opening_ = false;
    }
    if (!worker) return error;
    worker->Go();
    return S_OK;
  }

 private:
  std::atomic<int> refs_{1};
  std::mutex lock_;
  platform::ComPtr<ICstaLinkSink> sink_;
  ICstaRawBufferTracer* tracer_ = nullptr;
  const ICstaPhaseStrategy* strategy_ = nullptr;
  std::shared_ptr<CCstaLinkWorker> worker_;
  bool opening_ = false;
};

}  // namespace korvane::link
