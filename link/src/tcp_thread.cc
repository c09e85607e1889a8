#include "tcp_thread.h"

#include <utility>

#include "korvane/link/asn1_errors.h"

namespace korvane::link {

std::shared_ptr<CCstaTcpThread> CCstaTcpThread::StartWorker(long port, const std::string& host,
                                                            ICstaLinkSink* sink,
                                                            ICstaRawBufferTracer* tracer,
                                                            const ICstaPhaseStrategy& strategy,
                                                            HRESULT* error) {
  auto worker = std::make_shared<CCstaTcpThread>(sink, tracer, strategy);
  worker->port_ = port;
  worker->host_ = host;
  return Launch(std::move(worker), error);
}

CCstaTcpThread::CCstaTcpThread(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                               const ICstaPhaseStrategy& strategy)
    : CCstaLinkWorker(sink, tracer), reader_(strategy) {}

HRESULT CCstaTcpThread::OpenOnThread() {
  RaiseThreadPriority();
  HRESULT hr = CreateSocket();
  if (hr == S_OK) hr = ConnectTo(port_, host_);
  return hr;
}

bool CCstaTcpThread::PostToWorker(std::function<void()> handler) {
  std::lock_guard guard(lock_);
  if (HasEnded()) return false;
  Post(std::move(handler));
  return true;
}

void CCstaTcpThread::TakeFrame(const std::uint8_t* data, long length) {
  output_.assign(data, data + length);
  Post([self = shared_from_this()] {
    if (self->IsOpen() && self->running_) self->StartWrite(self->output_.data(), self->output_.size());
  });
}

void CCstaTcpThread::Abort() {
  PostToWorker([self = shared_from_this()] { self->ConnectionError(kWsaEConnAborted); });
}

void CCstaTcpThread::RequestStop() {
  PostToWorker([self = shared_from_this()] {
    self->CloseSocket();
    self->StopLoop();
  });
}

void CCstaTcpThread::ConnectionError(HRESULT cause) {
  if (failed_) return;
  failed_ = true;
  SetSlotFree(false);
  CloseSocket();
  if (sink_ != nullptr && running_) sink_->OnDisconnect(cause);
}

void CCstaTcpThread::OnSocketConnect(HRESULT cause) {
  if (cause != S_OK) {
    ConnectionError(cause);
    return;
  }
  connected_ = true;
  SetSlotFree(true);
  if (sink_ != nullptr && running_) sink_->OnConnect();
}

void CCstaTcpThread::OnSocketRead(HRESULT, const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size && running_ && !failed_) {
    CCstaFrameReader::Result result = reader_.Feed(data + at, size - at);
    at += result.used;
    if (result.status == CCstaFrameReader::Status::kFrame) {
      auto frame = reader_.Frame();
      long length = static_cast<long>(frame.size());
      if (tracer_ != nullptr) tracer_->TraceRxBuffer(frame.data(), length);
      if (sink_ != nullptr) sink_->OnReceive(frame.data(), length);
    } else if (result.status == CCstaFrameReader::Status::kBad) {
      // The next frame cannot be found: report the frame and drop the connection.
      if (sink_ != nullptr) sink_->OnError(E_ASN1_BAD_FRAME);
      ConnectionError(kWsaEConnAborted);
    }
  }
}

void CCstaTcpThread::OnSocketWrite(HRESULT cause) {
  if (cause != S_OK) {
    ConnectionError(cause);
    return;
  }
  if (tracer_ != nullptr) tracer_->TraceTxBuffer(output_.data(), static_cast<long>(output_.size()));
  SetSlotFree(true);
  if (sink_ != nullptr && running_) sink_->OnSendComplete();
}

void CCstaTcpThread::OnSocketClose(HRESULT cause) {
  ConnectionError(cause != S_OK ? cause : kWsaEConnReset);
}

}  // namespace korvane::link
