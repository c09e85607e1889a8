#include "korvane/link/isdn/s0_link.h"

#include <utility>

#include "korvane/link/asn1_errors.h"
#include "korvane/link/csta_ref.h"

namespace korvane::link {

void CCstaS0Link::AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }

void CCstaS0Link::Release() {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    Close();
    SetSink(nullptr, nullptr, nullptr);
    delete this;
  }
}

HRESULT CCstaS0Link::SetSink(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                             const ICstaPhaseStrategy* strategy) {
  auto incoming = CstaRef<ICstaLinkSink>::Share(sink);
  CstaRef<ICstaLinkSink> replaced;
  {
    std::lock_guard guard(lock_);
    if (opening_ || worker_) return E_ASN1_ALREADY_OPEN;
    replaced = CstaRef<ICstaLinkSink>::Adopt(std::exchange(sink_, incoming.release()));
    tracer_ = tracer;
    strategy_ = strategy;
  }
  return S_OK;
}

HRESULT CCstaS0Link::Connect(std::uint8_t controller, const std::string& calledNumber,
                             const std::string& libraryName) {
  CstaRef<ICstaLinkSink> sink;
  ICstaRawBufferTracer* tracer = nullptr;
  {
    std::lock_guard guard(lock_);
    if (worker_ || opening_) return E_ASN1_LINK_OPENING;
    opening_ = true;
    sink = CstaRef<ICstaLinkSink>::Share(sink_);
    tracer = tracer_;
  }
  HRESULT error = S_OK;
  auto worker = CCstaS0Thread::StartWorker({controller, calledNumber, libraryName}, sink.get(),
                                           tracer, &error);
  {
    std::lock_guard guard(lock_);
    worker_ = worker;
    opening_ = false;
  }
  if (!worker) return error;
  worker->Go();
  return S_OK;
}

HRESULT CCstaS0Link::Send(const std::uint8_t* data, long length) {
  std::lock_guard guard(lock_);
  if (!worker_ || worker_->HasEnded()) return E_ASN1_NOT_CONNECTED;
  return worker_->QueueSend(data, length);
}

void CCstaS0Link::Close() {
  std::shared_ptr<CCstaS0Thread> worker;
  {
    std::lock_guard guard(lock_);
    worker = std::move(worker_);
  }
  if (worker) worker->StopWorker();
}

void CCstaS0Link::Abort() {
  std::lock_guard guard(lock_);
  if (worker_) worker_->Abort();
}

}  // namespace korvane::link
