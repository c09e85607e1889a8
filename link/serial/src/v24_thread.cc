/*
 * Joins the block protocol on a serial port to a link worker. StartWorker launches the thread,
 * which opens the port and starts with a reset; frames then go down through SendOnThread, and the
 * protocol's callbacks come back up to the sink. Callbacks that change the send slot do so before
 * the notice, so a sink that sends from inside a notice sees the new state. Once Live() is false
 * the slot is still updated but the sink hears nothing.
 */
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
  // Stored before Launch, because OpenOnThread reads them.
  worker->settings_ = settings;
  return Launch(std::move(worker), error);
}

CCstaV24Thread::CCstaV24Thread(ICstaLinkSink* sink)
    : CCstaLoopWorker(sink, nullptr), CBscComm(loop()) {}

HRESULT CCstaV24Thread::OpenOnThread() {
  long error = Open(settings_.devicePath, settings_.line);
  if (error == 0) {
    SetAckTimeout(settings_.ackTimeout);
    SetRetryLimit(settings_.retryLimit);
  }
  return static_cast<HRESULT>(error);
}

void CCstaV24Thread::StartOnThread() {
  RequestReset();  // the first transmit step writes the empty block
  Step();
}

void CCstaV24Thread::SendOnThread(std::vector<std::uint8_t> frame) {
  if (!IsOpen()) return;
  long error = 0;
  // A refused frame leaves the port failed and reported (Send closes it).
  Send(frame.data(), static_cast<long>(frame.size()), &error);
}

void CCstaV24Thread::Abort() {
  PostToWorker([this] {
    // Checked when the task runs, since the port may have closed after the post.
    if (IsOpen()) FailPort(kErrorInvalidData);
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
  // The slot stays taken after a failure, so later sends are turned away as busy.
  SetSlotFree(false);
  if (Live()) sink_->OnDisconnect(error);
}

}  // namespace korvane::link
