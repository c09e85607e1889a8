#include "v24_thread.h"

#include <utility>

#include "korvane/link/asn1_errors.h"

namespace korvane::link {

namespace {
constexpr long kErrorInvalidData = 13;  // the stream is broken: abort of the link
}  // namespace

std::shared_ptr<CCstaV24Thread> CCstaV24Thread::StartWorker(const V24Settings& settings,
                                                            ICstaLinkSink* sink, HRESULT* error) {
  auto worker = std::make_shared<CCstaV24Thread>(sink);
  worker->settings_ = settings;
  return Launch(std::move(worker), error);
}

CCstaV24Thread::CCstaV24Thread(ICstaLinkSink* sink) : CCstaLinkWorker(sink, nullptr) {}

HRESULT CCstaV24Thread::OpenOnThread() {
  long error = Open(settings_.devicePath, settings_.line);
  if (error == 0) {
    SetAckTimeout(settings_.ackTimeout);
    SetRetryLimit(settings_.retryLimit);
  }
  return static_cast<HRESULT>(error);
}

void CCstaV24Thread::RunOnThread() {
  if (!running_) return;
  RequestReset();  // the first transmit step writes the empty block
  Step();
  RunLoop();
}

void CCstaV24Thread::CloseAfterEndOnThread() {
  Close();
  DrainLoop();
}

bool CCstaV24Thread::PostToWorker(std::function<void()> handler) {
  // Once the thread has ended nothing runs the queue; a handler left there would keep the
  // worker alive through its own reference.
  std::lock_guard guard(lock_);
  if (HasEnded()) return false;
  Post(std::move(handler));
  return true;
}

void CCstaV24Thread::TakeFrame(const std::uint8_t* data, long length) {
  pending_.assign(data, data + length);
  Post([self = shared_from_this()] { self->SendPending(); });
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

void CCstaV24Thread::RequestStop() {
  PostToWorker([self = shared_from_this()] {
    self->Close();
    self->StopLoop();
  });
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
