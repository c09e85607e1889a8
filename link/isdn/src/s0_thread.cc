#include "korvane/link/isdn/s0_thread.h"

#include <chrono>
#include <utility>

#include "korvane/link/asn1_errors.h"
#include "korvane/platform/clock.h"

namespace korvane::link {

namespace {
std::atomic<int> stopWaitMs{CCstaS0Thread::kStopWaitMs};
}  // namespace

void CCstaS0Thread::SetStopWaitForTest(int milliseconds) { stopWaitMs = milliseconds; }

std::shared_ptr<CCstaS0Thread> CCstaS0Thread::StartWorker(const Target& target,
                                                          ICstaLinkSink* sink,
                                                          ICstaRawBufferTracer* tracer,
                                                          HRESULT* error) {
  auto worker = std::make_shared<CCstaS0Thread>(sink, tracer);
  std::promise<HRESULT> started;
  std::future<HRESULT> result = started.get_future();
  std::thread thread;
  try {
    thread = std::thread([worker, target, &started] { worker->ThreadMain(target, &started); });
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

CCstaS0Thread::CCstaS0Thread(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer)
    : sink_(sink), tracer_(tracer) {
  if (sink_ != nullptr) sink_->AddRef();
}

CCstaS0Thread::~CCstaS0Thread() {
  // Only a worker that never ran its thread still holds the sink here.
  if (sink_ != nullptr) sink_->Release();
  if (thread_.joinable()) thread_.detach();
}

void CCstaS0Thread::ThreadMain(Target target, std::promise<HRESULT>* started) {
  threadId_ = std::this_thread::get_id();
  HRESULT hr = Open(target.controller, target.calledNumber, target.libraryName);
  started->set_value(hr);  // the starter's block is not touched after this
  if (hr == S_OK) {
    {
      std::unique_lock guard(lock_);
      goSignal_.wait(guard, [this] { return go_; });
    }
    RunLoop();
    Close();
  }
  {
    std::lock_guard guard(lock_);
    ended_.store(true, std::memory_order_release);
    slotFree_ = false;
  }
  ICstaLinkSink* sink = std::exchange(sink_, nullptr);
  if (sink != nullptr) sink->Release();
  endedSignal_.notify_all();
}

void CCstaS0Thread::Go() {
  {
    std::lock_guard guard(lock_);
    go_ = true;
  }
  goSignal_.notify_all();
}

void CCstaS0Thread::RunLoop() {
  using Steady = std::chrono::steady_clock;
  while (running_) {
    std::optional<std::uint32_t> remaining;
    {
      std::lock_guard guard(lock_);
      remaining = pause_.Remaining(platform::TickCount());
    }
    if (remaining == 0u) {
      // The pause ran out (Remaining has ended it): what waited goes now.
      if (TrySend() != S_OK) return;
      continue;
    }
    std::optional<Steady::time_point> deadline;
    if (remaining) deadline = Steady::now() + std::chrono::milliseconds(*remaining);
    std::optional<Message> message = WaitForMessage(deadline);
    if (!message) continue;  // whether the pause is over is the clock's say, above
    switch (*message) {
      case Message::kSend:
        if (TrySend() != S_OK) return;  // a failed put ends the worker
        break;
      case Message::kStop:
        break;  // the loop then finds the run flag cleared
      case Message::kCapiSignal:
        ProcessMessages();  // what could not be fetched comes with the next signal
        break;
      case Message::kAbort:
        PutDisconnectReq();
        break;
    }
  }
}

void CCstaS0Thread::Post(Message message) {
  {
    std::lock_guard guard(queueLock_);
    queue_.push_back(message);
  }
  queueSignal_.notify_one();
}

std::optional<CCstaS0Thread::Message> CCstaS0Thread::WaitForMessage(
    std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::unique_lock guard(queueLock_);
  auto ready = [this] { return !queue_.empty(); };
  if (deadline) {
    if (!queueSignal_.wait_until(guard, *deadline, ready)) return std::nullopt;
  } else {
    queueSignal_.wait(guard, ready);
  }
  Message message = queue_.front();
  queue_.pop_front();
  return message;
}

bool CCstaS0Thread::WaitForSignal(std::chrono::steady_clock::time_point deadline) {
  // Closing: only CAPI signals matter now; sends and stops are dropped.
  for (;;) {
    std::optional<Message> message = WaitForMessage(deadline);
    if (!message) return false;
    if (*message == Message::kCapiSignal) return true;
  }
}

HRESULT CCstaS0Thread::TrySend() {
  std::vector<std::uint8_t> frame;
  {
    std::lock_guard guard(lock_);
    if (!framePending_ || pause_.IsPaused()) return S_OK;
    framePending_ = false;
    frame = pendingFrame_;
  }
  return PutInfoReq(frame);
}

HRESULT CCstaS0Thread::QueueSend(const std::uint8_t* data, long length) {
  if (length < 0 || (data == nullptr && length > 0)) return E_POINTER;
  if (length > CCstaCapiMessage::kMaxFrame) return E_ASN1_MESSAGE_TOO_LONG;
  std::lock_guard guard(lock_);
  if (HasEnded()) return E_ASN1_NOT_CONNECTED;
  if (!slotFree_) return E_ASN1_BUSY;
  slotFree_ = false;
  framePending_ = true;
  pendingFrame_.assign(data, data + length);
  Post(Message::kSend);
  return S_OK;
}

void CCstaS0Thread::Abort() { Post(Message::kAbort); }

void CCstaS0Thread::StopWorker() {
  running_.store(false);
  Go();
  Post(Message::kStop);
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

// --- CAPI notices, on the worker thread (OnSignal: the signal thread) -------------------

void CCstaS0Thread::OnSignal(unsigned) { Post(Message::kCapiSignal); }

void CCstaS0Thread::OnConnected() {
  {
    std::lock_guard guard(lock_);
    slotFree_ = true;
  }
  if (Notifying()) sink_->OnConnect();
}

void CCstaS0Thread::OnDisconnected() {
  if (Notifying()) sink_->OnDisconnect(E_ASN1_S0_LINK);
}

void CCstaS0Thread::OnUserData(const std::uint8_t* data, long length) {
  if (!Notifying()) return;
  if (tracer_ != nullptr) tracer_->TraceRxBuffer(data, length);
  sink_->OnReceive(data, length);
}

void CCstaS0Thread::OnInfoConfirmed() {
  bool confirmsFrame = false;
  {
    std::lock_guard guard(lock_);
    confirmsFrame = !slotFree_ && !framePending_;
  }
  if (!confirmsFrame) return;
  // The slot is still taken, so nobody replaces the frame while it is traced.
  if (tracer_ != nullptr && Notifying()) {
    tracer_->TraceTxBuffer(pendingFrame_.data(), static_cast<long>(pendingFrame_.size()));
  }
  {
    std::lock_guard guard(lock_);
    slotFree_ = true;
  }
  if (Notifying()) sink_->OnSendComplete();
}

void CCstaS0Thread::OnFlowControl(bool notReady) {
  {
    std::lock_guard guard(lock_);
    if (notReady) {
      pause_.Begin(platform::TickCount());
    } else {
      pause_.End();
    }
  }
  if (!notReady) Post(Message::kSend);
  if (Notifying()) sink_->OnError(notReady ? E_ASN1_S0_NOT_READY : E_ASN1_S0_READY);
}

void CCstaS0Thread::OnBadMessage() {
  if (Notifying()) sink_->OnError(E_ASN1_BAD_FRAME);
}

}  // namespace korvane::link
