/*
 * Opens, feeds and closes a TCP connection through a worker object, with one lock over the sink,
 * the strategy and the worker pointer. SetSink must give a strategy before Connect can start the
 * worker; Send and Abort then reach that worker until Close takes it away. Starting and stopping
 * the worker happen with the lock released.
 */
#include "korvane/link/tcp_link.h"

#include <utility>

#include "korvane/link/asn1_errors.h"
#include "korvane/link/csta_ref.h"

namespace korvane::link {

void CCstaTcpLink::AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }

void CCstaTcpLink::Release() {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // Close comes first because SetSink changes nothing while worker_ is set.
    Close();
    SetSink(nullptr, nullptr, nullptr);
    delete this;
  }
}

HRESULT CCstaTcpLink::SetSink(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                              const ICstaPhaseStrategy* strategy) {
  auto incoming = CstaRef<ICstaLinkSink>::Share(sink);
  // Declared outside the locked block so that the old sink's reference is dropped after the
  // unlock.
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

HRESULT CCstaTcpLink::Connect(long port, const std::string& host) {
  CstaRef<ICstaLinkSink> sink;
  ICstaRawBufferTracer* tracer = nullptr;
  const ICstaPhaseStrategy* strategy = nullptr;
  {
    std::lock_guard guard(lock_);
    if (worker_ || opening_) return E_ASN1_LINK_OPENING;
    if (strategy_ == nullptr) return E_ASN1_NOT_CONNECTED;
    // Keeps a second Connect or a SetSink out while the lock is released for StartWorker.
    opening_ = true;
    sink = CstaRef<ICstaLinkSink>::Share(sink_);
    tracer = tracer_;
    strategy = strategy_;
  }
  HRESULT error = S_OK;
  auto worker = CCstaTcpThread::StartWorker(port, host, sink.get(), tracer, *strategy, &error);
  {
    std::lock_guard guard(lock_);
    // Stored before Go, so a notice that calls Send finds the worker. After a failed start it is
    // null, and Connect may be tried again.
    worker_ = worker;
    opening_ = false;
  }
  if (!worker) return error;
  worker->Go();
  return S_OK;
}

HRESULT CCstaTcpLink::Send(const std::uint8_t* data, long length) {
  std::lock_guard guard(lock_);
  if (!worker_ || worker_->HasEnded()) return E_ASN1_NOT_CONNECTED;
  return worker_->QueueSend(data, length);
}

void CCstaTcpLink::Close() {
  std::shared_ptr<CCstaTcpThread> worker;
  {
    std::lock_guard guard(lock_);
    worker = std::move(worker_);
  }
  // The lock is free here, so a Send made meanwhile returns E_ASN1_NOT_CONNECTED instead of
  // waiting.
  if (worker) worker->StopWorker();
}

void CCstaTcpLink::Abort() {
  std::lock_guard guard(lock_);
  if (worker_) worker_->Abort();
}

}  // namespace korvane::link
