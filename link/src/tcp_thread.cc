#include "tcp_thread.h"

#include <utility>

#include "korvane/link/asn1_errors.h"
#include "korvane/platform/tcp_endpoint.h"
#include "winsock_cause.h"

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
    : CCstaLoopWorker(sink, tracer), reader_(strategy) {}

HRESULT CCstaTcpThread::OpenOnThread() {
  RaiseThreadPriority();
  asio::ip::tcp::endpoint peer;
  HRESULT hr = ResolvePeer(&peer);
  if (hr != S_OK) return hr;
  connector_.emplace(loop(), static_cast<platform::ConnectHandler&>(*this));
  std::error_code error = connector_->Connect(peer);
  return error ? WinsockCauseOf(error) : S_OK;
}

HRESULT CCstaTcpThread::ResolvePeer(asio::ip::tcp::endpoint* peer) {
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
  if (tracer_ != nullptr) output_ = frame;
  connection_->Write(std::move(frame));
}

void CCstaTcpThread::CloseDeviceOnThread() {
  if (connector_) connector_->Cancel();
  if (connection_) connection_->Close();
}

void CCstaTcpThread::Abort() {
  PostToWorker([this] { ConnectionError(kWsaEConnAborted); });
}

void CCstaTcpThread::ConnectionError(HRESULT cause) {
  if (failed_) return;
  failed_ = true;
  SetSlotFree(false);
  CloseDeviceOnThread();
  if (sink_ != nullptr && running_) sink_->OnDisconnect(cause);
}

void CCstaTcpThread::OnConnect(std::error_code error, asio::ip::tcp::socket socket) {
  if (error) {
    ConnectionError(WinsockCauseOf(error));
    return;
  }
  connection_.emplace(loop(), std::move(socket), static_cast<platform::StreamHandler&>(*this));
  SetSlotFree(true);
  if (sink_ != nullptr && running_) sink_->OnConnect();
}

// One frame per call; the connection offers the rest again.
platform::DataResult CCstaTcpThread::OnData(std::span<const std::uint8_t> bytes) {
  if (!running_ || failed_) return platform::DataResult::Used(bytes.size());
  CCstaFrameReader::Result result = reader_.Feed(bytes.data(), bytes.size());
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
  return platform::DataResult::Used(result.used);
}

void CCstaTcpThread::OnSent(std::size_t /*octets*/) {
  if (tracer_ != nullptr) tracer_->TraceTxBuffer(output_.data(), static_cast<long>(output_.size()));
  SetSlotFree(true);
  if (sink_ != nullptr && running_) sink_->OnSendComplete();
}

void CCstaTcpThread::OnDisconnect(std::error_code error) { ConnectionError(WinsockCauseOf(error)); }

}  // namespace korvane::link
