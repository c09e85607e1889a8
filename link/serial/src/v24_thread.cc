#include "korvane/link/serial/v24_thread.h"

#include <chrono>

#include "korvane/link/asn1_errors.h"

namespace korvane::link {

namespace {
constexpr long kErrorInvalidData = 13;  // the stream is broken: abort of the link
}  // namespace

std::shared_ptr<CCstaV24Thread> CCstaV24Thread::StartWorker(const V24Settings& settings,
                                                            ICstaLinkSink* sink, HRESULT* error) {
  auto worker = std::make_shared<CCstaV24Thread>(sink);
  std::promise<HRESULT> started;
  std::future<HRESULT> result = started.get_future();
  std::thread thread;
  try {
    thread = std::thread([worker, settings, &started] { worker->ThreadMain(settings, &started); });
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

CCstaV24Thread::CCstaV24Thread(ICstaLinkSink* sink) : sink_(sink) {
  if (sink_ != nullptr) sink_->AddRef();
}

CCstaV24Thread::~CCstaV24Thread() {
  if (sink_ != nullptr) sink_->Release();
  if (thread_.joinable()) thread_.detach();
}

void CCstaV24Thread::ThreadMain(const V24Settings& settings, std::promise<HRESULT>* started) {
  threadId_ = std::this_thread::get_id();
  long error = Open(settings.devicePath, settings.line);
  if (error == 0) {
    SetAckTimeout(settings.ackTimeout);
    SetRetryLimit(settings.retryLimit);
  }
  started->set_value(static_cast<HRESULT>(error));  // the starter's block is not touched after this
  if (error == 0) {
    {
      std::unique_lock guard(lock_);
      signal_.wait(guard, [this] { return go_; });
    }
    if (running_) {
      RequestReset();  // the first transmit step writes the empty block
      Step();
      RunLoop();
    }
  }
  {
    std::lock_guard guard(lock_);
    ended_.store(true, std::memory_order_release);
    slotFree_ = false;
  }
  Close();
  DrainLoop();
  ICstaLinkSink* sink = std::exchange(sink_, nullptr);
  if (sink != nullptr) sink->Release();
  signal_.notify_all();
}

void CCstaV24Thread::Go() {
  {
    std::lock_guard guard(lock_);
    go_ = true;
  }
  signal_.notify_all();
}

bool CCstaV24Thread::PostToWorker(std::function<void()> handler) {
  // Once the thread has ended nothing runs the queue; a handler left there would keep the
  // worker alive through its own reference.
  std::lock_guard guard(lock_);
  if (HasEnded()) return false;
  Post(std::move(handler));
  return true;
}

void CCstaV24Thread::SetSlotFree(bool free) {
  std::lock_guard guard(lock_);
  slotFree_ = free;
}

HRESULT CCstaV24Thread::QueueSend(const std::uint8_t* data, long length) {
  std::lock_guard guard(lock_);
  if (HasEnded()) return E_ASN1_NOT_CONNECTED;
  if (!slotFree_) return E_ASN1_BUSY;
  slotFree_ = false;
  pending_.assign(data, data + length);
  Post([self = shared_from_this()] { self->SendPending(); });
  return S_OK;
}

void CCstaV24Thread::SendPending() {
  if (!running_ || !IsOpen()) return;
  std::vector<std::uint8_t> frame;
  {
    std::lock_guard guard(lock_);
    frame.swap(pending_);
  }
  long error = 0;
  // A refused frame leaves the port failed and reported (Send closes it).
  Send(frame.data(), static_cast<long>(frame.size()), &error);
}

void CCstaV24Thread::Abort() {
  PostToWorker([self = shared_from_this()] {
    if (self->IsOpen()) self->FailPort(kErrorInvalidData);
  });
}

void CCstaV24Thread::StopWorker() {
  running_.store(false);
  Go();
  PostToWorker([self = shared_from_this()] {
    self->Close();
    self->StopLoop();
  });
  std::unique_lock guard(lock_);
  bool onWorker = std::this_thread::get_id() == threadId_;
  if (!onWorker) {
    signal_.wait_for(guard, std::chrono::milliseconds(kStopWaitMs), [this] { return HasEnded(); });
  }
  if (thread_.joinable()) {
    if (HasEnded() && !onWorker) {
      std::thread thread = std::move(thread_);
      guard.unlock();
      thread.join();
    } else {
      thread_.detach();
    }
  }
}

void CCstaV24Thread::OnLinkUp() {
  SetSlotFree(true);
  if (Live()) sink_->OnConnect();
}

void CCstaV24Thread::OnFrameAcknowledged() {
  SetSlotFree(true);
  if (Live()) sink_->OnSendComplete();
}

void CCstaV24Thread::OnFrameReceived(const std::uint8_t* data, long length) {
  if (Live()) sink_->OnReceive(data, length);
}

void CCstaV24Thread::OnFrameAborted() {
  SetSlotFree(true);
  if (Live()) sink_->OnError(E_ASN1_SEND_ABORTED);
}

void CCstaV24Thread::OnFrameRefused() {
  if (Live()) sink_->OnError(E_ASN1_BAD_FRAME);
}

void CCstaV24Thread::OnPortFailed(long error) {
  SetSlotFree(false);
  if (Live()) sink_->OnDisconnect(error);
}

}  // namespace korvane::link
