#include "korvane/link/tcp_thread.h"

#include <chrono>

#include "korvane/link/asn1_errors.h"

namespace korvane::link {

namespace {
std::atomic<int> stopWaitMs{CCstaTcpThread::kStopWaitMs};
}  // namespace

void CCstaTcpThread::SetStopWaitForTest(int milliseconds) { stopWaitMs = milliseconds; }

std::shared_ptr<CCstaTcpThread> CCstaTcpThread::StartWorker(long port, const std::string& host,
                                                            ICstaLinkSink* sink,
                                                            ICstaRawBufferTracer* tracer,
                                                            const ICstaPhaseStrategy& strategy,
                                                            HRESULT* error) {
  auto worker = std::make_shared<CCstaTcpThread>(sink, tracer, strategy);
  std::promise<HRESULT> started;
  std::future<HRESULT> result = started.get_future();
  std::thread thread;
  try {
    thread = std::thread([worker, port, host, &started] { worker->ThreadMain(port, host, &started); });
  } catch (const std::system_error&) {
    *error = E_OUTOFMEMORY;
    return nullptr;
  }
  HRESULT hr = result.get();
  if (hr != S_OK) {
    thread.join();
    *error = hr;
    return nullptr;
  }
  std::lock_guard guard(worker->lock_);
  worker->thread_ = std::move(thread);
  return worker;
}

CCstaTcpThread::CCstaTcpThread(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                               const ICstaPhaseStrategy& strategy)
    : sink_(sink), tracer_(tracer), reader_(strategy) {
  if (sink_ != nullptr) sink_->AddRef();
}

CCstaTcpThread::~CCstaTcpThread() {
  // Only a worker that never ran its thread still holds the sink here.
  if (sink_ != nullptr) sink_->Release();
  if (thread_.joinable()) thread_.detach();
}

void CCstaTcpThread::ThreadMain(long port, std::string host, std::promise<HRESULT>* started) {
  threadId_ = std::this_thread::get_id();
  HRESULT hr = CreateSocket();
  if (hr == S_OK) hr = ConnectTo(port, host);
  started->set_value(hr);  // the starter's block is not touched after this
  if (hr == S_OK) {
    {
      std::unique_lock guard(lock_);
      goSignal_.wait(guard, [this] { return go_; });
    }
    RunLoop();
  }
  CloseSocket();
  {
    std::lock_guard guard(lock_);
    ended_.store(true, std::memory_order_release);
    slotFree_ = false;
  }
  // Handlers posted before the end see the socket closed and do nothing.
  DrainLoop();
  ICstaLinkSink* sink = std::exchange(sink_, nullptr);
  if (sink != nullptr) sink->Release();
  endedSignal_.notify_all();
}

void CCstaTcpThread::Go() {
  {
    std::lock_guard guard(lock_);
    go_ = true;
  }
  goSignal_.notify_all();
}

bool CCstaTcpThread::PostToWorker(std::function<void()> handler) {
  std::lock_guard guard(lock_);
  if (HasEnded()) return false;
  Post(std::move(handler));
  return true;
}

void CCstaTcpThread::SetSlotFree(bool free) {
  std::lock_guard guard(lock_);
  slotFree_ = free;
}

HRESULT CCstaTcpThread::QueueSend(const std::uint8_t* data, long length) {
  std::lock_guard guard(lock_);
  if (HasEnded()) return E_ASN1_NOT_CONNECTED;
  if (!slotFree_) return E_ASN1_BUSY;
  slotFree_ = false;
  output_.assign(data, data + length);
  Post([self = shared_from_this()] {
    if (self->IsOpen() && self->running_) self->StartWrite(self->output_.data(), self->output_.size());
  });
  return S_OK;
}

void CCstaTcpThread::Abort() {
  PostToWorker([self = shared_from_this()] { self->ConnectionError(kWsaEConnAborted); });
}

void CCstaTcpThread::StopWorker() {
  running_.store(false);
  Go();
  PostToWorker([self = shared_from_this()] {
    self->CloseSocket();
    self->StopLoop();
  });
  std::unique_lock guard(lock_);
  if (std::this_thread::get_id() != threadId_) {
    endedSignal_.wait_for(guard, std::chrono::milliseconds(stopWaitMs.load()), [this] { return HasEnded(); });
  }
  // Joining is safe once the thread said it ended; otherwise it ends on its own later.
  if (thread_.joinable()) {
    if (HasEnded() && std::this_thread::get_id() != threadId_) {
      std::thread thread = std::move(thread_);
      guard.unlock();
      thread.join();
    } else {
      thread_.detach();
    }
  }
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
