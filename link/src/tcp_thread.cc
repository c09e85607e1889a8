/*
 * Drives one TCP connection on a worker thread: it resolves the peer, connects, cuts received
 * bytes into frames for the sink and writes one outgoing frame at a time. The connector delivers a
 * socket to OnConnect, which builds the connection; from then on OnData, OnSent and OnDisconnect
 * carry its events. Failures after the start meet in ConnectionError, which reports only the
 * first. Receive holds requested elsewhere pass through an atomic flag that the worker reads.
 */
#include "tcp_thread.h"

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
  // Port and host must be set before Launch, because OpenOnThread reads them.
  worker->port_ = port;
  worker->host_ = host;
  return Launch(std::move(worker), error);
}

CCstaTcpThread::CCstaTcpThread(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                               const ICstaPhaseStrategy& strategy)
    : CCstaLoopWorker(sink, tracer), strategy_(strategy) {}

HRESULT CCstaTcpThread::OpenOnThread() {
  RaiseThreadPriority();
  asio::ip::tcp::endpoint peer;
  HRESULT hr = ResolvePeer(&peer);
  if (hr != S_OK) return hr;
  connector_.emplace(loop(), static_cast<platform::ConnectHandler&>(*this));
  // An error returned here fails the start; the outcome of an attempt under way comes later
  // through OnConnect.
  std::error_code error = connector_->Connect(peer);
  return error ? platform::WinsockCauseOf(error) : S_OK;
}

HRESULT CCstaTcpThread::ResolvePeer(asio::ip::tcp::endpoint* peer) {
  if (port_ < 0 || port_ > 0xFFFF) return kWsaEInval;
  auto port = static_cast<std::uint16_t>(port_);
  std::error_code error;
  *peer = platform::MakeTcpEndpoint(host_, port, error);
  if (!error) return S_OK;
  // Reached when the host is not a plain address. The name lookup blocks this thread, and a failed
  // or empty answer gives the same cause as a bad port.
  asio::ip::tcp::resolver resolver(loop().context());
  auto answers = resolver.resolve(asio::ip::tcp::v4(), host_, "", error);
  if (error || answers.empty()) return kWsaEInval;
  *peer = asio::ip::tcp::endpoint(answers.begin()->endpoint().address(), port);
  return S_OK;
}

void CCstaTcpThread::SendOnThread(std::vector<std::uint8_t> frame) {
  if (!connection_ || !connection_->IsOpen()) return;
  // Copied only for a tracer, and before the move below empties the frame; OnSent traces this
  // copy.
  if (tracer_ != nullptr) output_ = frame;
  connection_->Write(std::move(frame));
}

void CCstaTcpThread::CloseDeviceOnThread() {
  EndBurst();
  if (connector_) connector_->Cancel();
  if (connection_) connection_->Close();
}

void CCstaTcpThread::Abort() {
  // Posted so that the connection state is changed on the worker thread, whichever thread calls.
  PostToWorker([this] { ConnectionError(kWsaEConnAborted); });
}

void CCstaTcpThread::HoldReceive(bool hold) {
  holdWanted_.store(hold);
  // The handler rereads the flag instead of capturing hold. After a quick true then false, both
  // handlers may see false, so the latest call wins.
  PostToWorker([this] { ApplyHold(); });
}

void CCstaTcpThread::ApplyHold() {
  // A hold asked for before the connection exists is not lost: OnConnect calls this again.
  if (!connection_) return;
  if (holdWanted_.load()) {
    connection_->SuspendReading();
  } else if (connection_->IsReadingSuspended()) {
    connection_->ResumeReading();
  }
}

void CCstaTcpThread::ConnectionError(HRESULT cause) {
  EndBurst();
  if (failed_) return;
  // Set before closing, so a disconnect that follows from our own close is not reported as a
  // second one.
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
  connection_.emplace(loop(), std::move(socket), static_cast<platform::StreamHandler&>(*this));
  ApplyHold();
  // Freed before the notice, so the sink can send from inside OnConnect.
  SetSlotFree(true);
  if (sink_ != nullptr && running_) sink_->OnConnect();
}

// One frame per call, straight from the connection's bytes, which it holds until a frame
// is whole; it offers the rest again, unless the receive is held: then the rest waits.
// The frames of one offer are one burst for the sink.
platform::DataResult CCstaTcpThread::OnData(std::span<const std::uint8_t> bytes) {
  if (!running_ || failed_) {
    EndBurst();
    // After a failure or a stop, the remaining bytes are consumed and dropped.
    return platform::DataResult::Used(bytes.size());
  }
  // The flag may be set before the posted ApplyHold has run, so it is tested before a frame is
  // taken; using 0 bytes leaves them with the connection.
  if (holdWanted_.load(std::memory_order_relaxed)) {
    EndBurst();
    connection_->SuspendReading();
    return platform::DataResult::Used(0);
  }
  CCstaFrameReader::Result result = CCstaFrameReader::Measure(strategy_, bytes);
  if (result.status == CCstaFrameReader::Status::kFrame) {
    long length = static_cast<long>(result.used);
    if (!inBurst_ && sink_ != nullptr) {
      inBurst_ = true;
      sink_->OnReceiveBegin();
    }
    if (tracer_ != nullptr) tracer_->TraceRxBuffer(bytes.data(), length);
    if (sink_ != nullptr) sink_->OnReceive(bytes.data(), length);
    // With 250 bytes and frames of 100, the first two calls each return 100 and keep the burst
    // open; the third finds only 50, no whole frame, and ends it. If the sink closed the
    // connection, the burst ends here too.
    if (result.used < bytes.size() && connection_->IsOpen()) {
      return platform::DataResult::Used(result.used);  // the next frame follows at once
    }
  } else if (result.status == CCstaFrameReader::Status::kBad) {
    // The next frame cannot be found: report the frame and drop the connection.
    EndBurst();
    // The sink hears of the bad stream before ConnectionError sends OnDisconnect.
    if (sink_ != nullptr) sink_->OnBadStream(E_ASN1_BAD_FRAME);
    ConnectionError(kWsaEConnAborted);
  }
  EndBurst();
  return platform::DataResult::Used(result.used);
}

void CCstaTcpThread::EndBurst() {
  if (!inBurst_) return;
  // Cleared before the call, so a close made from inside OnReceiveEnd does not end the burst
  // twice.
  inBurst_ = false;
  if (sink_ != nullptr) sink_->OnReceiveEnd();
}

void CCstaTcpThread::OnSent(std::size_t /*octets*/) {
  // Traced before the slot is freed, because the next frame replaces output_. The slot in turn is
  // freed before OnSendComplete, so the sink can send from inside that notice.
  if (tracer_ != nullptr) tracer_->TraceTxBuffer(output_.data(), static_cast<long>(output_.size()));
  SetSlotFree(true);
  if (sink_ != nullptr && running_) sink_->OnSendComplete();
}

void CCstaTcpThread::OnDisconnect(std::error_code error) {
  ConnectionError(platform::WinsockCauseOf(error));
}

}  // namespace korvane::link
