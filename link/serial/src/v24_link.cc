#include "korvane/link/serial/v24_link.h"

#include <utility>

#include "korvane/link/asn1_errors.h"
#include "korvane/link/csta_ref.h"
#include "korvane/link/serial/serial_port_table.h"

namespace korvane::link {

void CCstaV24Link::AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }

void CCstaV24Link::Release() {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    Close();
    SetSink(nullptr, nullptr);
    delete this;
  }
}

HRESULT CCstaV24Link::SetSink(ICstaLinkSink* sink, const ICstaPhaseStrategy* /*strategy*/) {
  auto incoming = CstaRef<ICstaLinkSink>::Share(sink);
  CstaRef<ICstaLinkSink> replaced;
  {
    std::lock_guard guard(lock_);
    if (opening_ || worker_) return E_ASN1_ALREADY_OPEN;
    replaced = CstaRef<ICstaLinkSink>::Adopt(std::exchange(sink_, incoming.release()));
  }
  return S_OK;
}

HRESULT CCstaV24Link::Open(const std::string& portName, long baudRate, std::uint32_t ackTimeout,
                           long retryLimit) {
  V24Settings settings;
  settings.line.baudRate = baudRate;
  settings.ackTimeout = ackTimeout;
  settings.retryLimit = retryLimit;
  CstaRef<ICstaLinkSink> sink;
  {
    std::lock_guard guard(lock_);
    if (worker_ || opening_) return E_ASN1_LINK_OPENING;
    opening_ = true;
    sink = CstaRef<ICstaLinkSink>::Share(sink_);
  }
  HRESULT error = ResolveSerialPort(portName, &settings.devicePath);
  std::shared_ptr<CCstaV24Thread> worker;
  if (error == S_OK) worker = CCstaV24Thread::StartWorker(settings, sink.get(), &error);
  {
    std::lock_guard guard(lock_);
    worker_ = worker;
    opening_ = false;
  }
  if (!worker) return error;
  worker->Go();
  return S_OK;
}

HRESULT CCstaV24Link::Send(const std::uint8_t* data, long length) {
  std::lock_guard guard(lock_);
  if (!worker_ || worker_->HasEnded()) return E_ASN1_NOT_CONNECTED;
  return worker_->QueueSend(data, length);
}

void CCstaV24Link::Close() {
  std::shared_ptr<CCstaV24Thread> worker;
  {
    std::lock_guard guard(lock_);
    worker = std::move(worker_);
  }
  if (worker) worker->StopWorker();
}

void CCstaV24Link::Abort() {
  std::lock_guard guard(lock_);
  if (worker_) worker_->Abort();
}

}  // namespace korvane::link
