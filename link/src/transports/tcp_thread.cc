/*
 * Connects to a TCP peer, cuts the received bytes into frames for the sink and writes queued
 * frames out. OpenOnThread starts the attempt, OnConnect turns the socket into connection_ and
 * frees the send slot, and from then on OnData drives CutFrames and HandOver in turns. HoldReceive
 * and Abort post their work to the worker thread; only the atomic holdWanted_ is set directly, and
 * HandOver reads it between deliveries. Errors after the start meet in ConnectionError, which
 * reports the first one.
 */
#include "tcp_thread.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <utility>

#include "korvane/link/asn1_errors.h"
#include "korvane/platform/tcp_endpoint.h"
#include "korvane/platform/winsock_error.h"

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
    : CCstaLoopWorker(sink, tracer),
      strategy_(strategy),
      phase3Strategy_(dynamic_cast<const CCstaStrategyPhase3*>(&strategy)) {}

HRESULT CCstaTcpThread::OpenOnThread() {
  RaiseThreadPriority();
  asio::ip::tcp::endpoint peer;
  HRESULT hr = ResolvePeer(&peer);
  if (hr != S_OK) return hr;
  connector_.emplace(loop(), static_cast<platform::ConnectHandler&>(*this));
  std::error_code error = connector_->Connect(peer);
  return error ? platform::WinsockCauseOf(error) : S_OK;
}

HRESULT CCstaTcpThread::ResolvePeer(asio::ip::tcp::endpoint* peer) {
  // Checked before the cast, which would turn 70000 into port 4464.
  if (port_ < 0 || port_ > 0xFFFF) return kWsaEInval;
  auto port = static_cast<std::uint16_t>(port_);
  std::error_code error;
  *peer = platform::MakeTcpEndpoint(host_, port, error);
  if (!error) return S_OK;
  asio::ip::tcp::resolver resolver(loop().context());
  auto answers = resolver.resolve(asio::ip::tcp::v4(), host_, "", error);
  if (error || answers.empty()) return kWsaEInval;
  *peer = asio::ip::tcp::endpoint(answers.begin()->endpoint().address(), port);
  return S_OK;
}

void CCstaTcpThread::SendOnThread(std::vector<std::uint8_t> frame) {
  if (!connection_ || !connection_->IsOpen()) return;
  // Copied before the move, because OnSent traces the frame after the connection has taken it.
  if (tracer_ != nullptr) output_ = frame;
  connection_->Write(std::move(frame));
}

void CCstaTcpThread::CloseDeviceOnThread() {
  EndBurst();
  if (connector_) connector_->Cancel();
  if (connection_) connection_->Close();
}

void CCstaTcpThread::Abort() {
  PostToWorker([this] { ConnectionError(kWsaEConnAborted); });
}

void CCstaTcpThread::HoldReceive(bool hold) {
  // Stored ahead of the post so that HandOver can stop in the middle of an offer; ApplyHold reads
  // the flag again, so the latest call wins when several are queued.
  holdWanted_.store(hold);
  PostToWorker([this] { ApplyHold(); });
}

void CCstaTcpThread::ApplyHold() {
  if (!connection_) return;
  if (holdWanted_.load()) {
    EndBurst();
    connection_->SuspendReading();
  } else if (connection_->IsReadingSuspended()) {
    connection_->ResumeReading();
  }
}

void CCstaTcpThread::ConnectionError(HRESULT cause) {
  EndBurst();
  if (failed_) return;
  // Set before the device is closed, so that a further error, such as one after Abort, gives the
  // sink no second OnDisconnect.
  failed_ = true;
  SetSlotFree(false);
  CloseDeviceOnThread();
  if (sink_ != nullptr && running_) sink_->OnDisconnect(cause);
}

void CCstaTcpThread::OnConnect(std::error_code error, asio::ip::tcp::socket socket) {
  if (error) {
    ConnectionError(platform::WinsockCauseOf(error));
    return;
  }
  socketHandle_ = socket.native_handle();
  connection_.emplace(loop(), std::move(socket), static_cast<platform::StreamHandler&>(*this),
                      kReadSize);
  // A hold asked for before connection_ existed had no effect in ApplyHold, so it is applied now.
  ApplyHold();
  SetSlotFree(true);
  if (sink_ != nullptr && running_) sink_->OnConnect();
}

// Every whole frame of the offer, straight from the connection's bytes, which it holds
// until a frame is whole; what is left is offered again with the next bytes. The frames
// of one offer, and of the next ones while the socket has more bytes waiting, are one
// burst for the sink: its delivery wakes once for them. While the receive is held the
// rest waits.
platform::DataResult CCstaTcpThread::OnData(std::span<const std::uint8_t> bytes) {
  if (!running_ || failed_) {
    EndBurst();
    return platform::DataResult::Used(bytes.size());
  }
  std::size_t used = 0;
  std::size_t taken = 0;
  CCstaFrameReader::Result result{};
  // A few hundred frames at a time, so that delivery can start on the first while the
  // worker cuts the next.
  do {
    result = phase3Strategy_ != nullptr ? CutFrames(*phase3Strategy_, bytes.subspan(used))
                                        : CutFrames(strategy_, bytes.subspan(used));
    taken = HandOver();
    // Fewer bytes taken than cut means the hand-over stopped early: with frames of 10, 20 and 30
    // bytes and only the first taken, 10 is added, the loop ends and the other 50 are not reported
    // as used.
    used += taken;
  } while (taken == result.used && result.status == CCstaFrameReader::Status::kFrame);
  // A bad frame is acted on only after the frames cut ahead of it have been taken; under a hold it
  // is found again when the rest is offered.
  if (taken == result.used && result.status == CCstaFrameReader::Status::kBad && running_ &&
      !failed_) {
    // The next frame cannot be found: report the frame and drop the connection.
    EndBurst();
    if (sink_ != nullptr) sink_->OnBadStream(E_ASN1_BAD_FRAME);
    ConnectionError(kWsaEConnAborted);
  }
  if (!BytesWaiting()) EndBurst();
  return platform::DataResult::Used(used);
}

template <class Strategy>
CCstaFrameReader::Result CCstaTcpThread::CutFrames(const Strategy& strategy,
                                                   std::span<const std::uint8_t> bytes) {
  // The views in frames_ point into bytes, so they hold only until OnData returns.
  frameCount_ = 0;
  return CCstaFrameReader::MeasureFrames(
      strategy, bytes, frames_.size(), [&](std::size_t offset, std::size_t size) {
        frames_[frameCount_++] = {bytes.data() + offset, static_cast<long>(size)};
      });
}

std::size_t CCstaTcpThread::HandOver() {
  std::span<const CCstaFrameView> frames(frames_.data(), frameCount_);
  std::size_t next = 0;
  std::size_t used = 0;
  while (next < frames.size() && running_ && !failed_ && connection_->IsOpen()) {
    if (holdWanted_.load(std::memory_order_relaxed)) {
      EndBurst();
      connection_->SuspendReading();
      break;
    }
    if (!inBurst_ && sink_ != nullptr) {
      inBurst_ = true;
      sink_->OnReceiveBegin();
    }
    std::size_t taken = 1;
    const CCstaFrameView& frame = frames[next];
    if (tracer_ != nullptr) {
      // Each frame right after its raw-data copy.
      tracer_->TraceRxBuffer(frame.data, frame.length);
      if (sink_ != nullptr) sink_->OnReceive(frame.data, frame.length);
    } else if (sink_ != nullptr) {
      taken = sink_->OnReceiveFrames(frames.subspan(next));
    }
    // Moves on by at least one frame, so a sink that returns 0 cannot stall the loop, and not past
    // the last one: 2 taken of 3 leaves next at 2.
    for (std::size_t end = std::min(next + std::max<std::size_t>(taken, 1), frames.size());
         next < end; ++next) {
      used += static_cast<std::size_t>(frames[next].length);
    }
  }
  return used;
}

// A closed connection is ruled out before ioctl, as socketHandle_ keeps its old number after the
// close.
bool CCstaTcpThread::BytesWaiting() const {
  int waiting = 0;
  return connection_ && connection_->IsOpen() && !connection_->IsReadingSuspended() &&
         ::ioctl(socketHandle_, FIONREAD, &waiting) == 0 && waiting > 0;
}

void CCstaTcpThread::EndBurst() {
  if (!inBurst_) return;
  // Cleared first, so that a call back into EndBurst does not end the burst twice.
  inBurst_ = false;
  if (sink_ != nullptr) sink_->OnReceiveEnd();
}

void CCstaTcpThread::OnSent(std::size_t /*octets*/) {
  EndBurst();
  if (tracer_ != nullptr) tracer_->TraceTxBuffer(output_.data(), static_cast<long>(output_.size()));
  // Freed before OnSendComplete, or a frame queued from within that notice would get E_ASN1_BUSY.
  SetSlotFree(true);
  if (sink_ != nullptr && running_) sink_->OnSendComplete();
}

void CCstaTcpThread::OnDisconnect(std::error_code error) {
  ConnectionError(platform::WinsockCauseOf(error));
}

}  // namespace korvane::link
