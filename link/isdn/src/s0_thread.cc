/*
 * Runs the worker thread of an ISDN S0 link around one message queue. Other threads only post
 * messages; RunOnThread takes them in order and makes the CAPI calls, and the notices that follow
 * go on to the sink. An outgoing frame passes from TakeFrame through the queue to TrySend, and
 * OnInfoConfirmed frees the slot for the next one. lock_ guards the frame and the pause,
 * queueLock_ the queue.
 */
#include "s0_thread.h"

#include <chrono>
#include <utility>

#include "korvane/link/asn1_errors.h"
#include "korvane/platform/clock.h"

namespace korvane::link {

std::shared_ptr<CCstaS0Thread> CCstaS0Thread::StartWorker(const Target& target, ICstaLinkSink* sink,
                                                          ICstaRawBufferTracer* tracer,
                                                          HRESULT* error) {
  auto worker = std::make_shared<CCstaS0Thread>(sink, tracer);
  // Set before Launch, because OpenOnThread reads target_ on the worker's thread.
  worker->target_ = target;
  return Launch(std::move(worker), error);
}

CCstaS0Thread::CCstaS0Thread(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer)
    : CCstaLinkWorker(sink, tracer) {}

HRESULT CCstaS0Thread::OpenOnThread() {
  return Open(target_.controller, target_.calledNumber, target_.libraryName);
}

void CCstaS0Thread::CloseBeforeEndOnThread(bool opened) {
  if (opened) Close();
}

void CCstaS0Thread::RunOnThread() {
  using Steady = std::chrono::steady_clock;
  while (running_) {
    std::optional<std::uint32_t> remaining;
    {
      std::lock_guard guard(lock_);
      // Asked afresh each round, since a notice may have begun or ended the pause. One begun at
      // tick 1000 gives 7000 at tick 5000, so the wait below lasts at most 7 s.
      remaining = pause_.Remaining(platform::TickCount());
    }
    // An empty optional does not equal 0u, so "no pause" does not come in here.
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

// A message already queued is returned even when the deadline has passed, as the condition is
// tested first.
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

// Succeeds without sending when no frame waits or the pause holds, so a spare kSend has no effect.
// The frame is copied under lock_ and put after its release; pendingFrame_ keeps the bytes for the
// trace in OnInfoConfirmed.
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

HRESULT CCstaS0Thread::CheckFrame(const std::uint8_t* data, long length) {
  if (length < 0 || (data == nullptr && length > 0)) return E_POINTER;
  if (length > CCstaCapiMessage::kMaxFrame) return E_ASN1_MESSAGE_TOO_LONG;
  return S_OK;
}

// Takes no lock_ itself, though it guards these fields: the caller must hold it.
void CCstaS0Thread::TakeFrame(const std::uint8_t* data, long length) {
  framePending_ = true;
  pendingFrame_.assign(data, data + length);
  Post(Message::kSend);
}

void CCstaS0Thread::Abort() { Post(Message::kAbort); }

// The message only wakes the loop; running_ must be cleared before it is posted, or the loop goes
// back to waiting.
void CCstaS0Thread::RequestStop() { Post(Message::kStop); }

// --- CAPI notices, on the worker thread (OnSignal: the signal thread) -------------------

void CCstaS0Thread::OnSignal(unsigned) { Post(Message::kCapiSignal); }

void CCstaS0Thread::OnConnected() {
  SetSlotFree(true);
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

// A confirmation that finds the slot free, or its frame not yet put, is ignored.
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
  SetSlotFree(true);
  if (Notifying()) sink_->OnSendComplete();
}

// Not ready starts the full limit anew, even during a pause. Ready posts kSend because a frame
// held back has already used up its own message.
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
