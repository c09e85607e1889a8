// Client messages into a connection of a node object whose link is a fake: the node's
// units are collected, and every invoke the node got is answered (monitorStart with a
// result, anything else with an error) so the answers travel back. The first byte says
// whether the client logs in first (bit 0); the rest is the client's byte stream of
// frames. No crash, no leak, and every unit the dispatcher sends must encode.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/gen/operations.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/event_loop.h"

namespace {

using namespace korvane;
using Octets = std::vector<std::uint8_t>;

constexpr char kUser[] = "fuzz";
constexpr char kPassword[] = "secret";

Octets Encoded(const CSTA3V6::CSTAMsg& unit) {
  Octets octets(codec::kEncodeBlockSize);
  octets.resize(codec::EncodeMessage(unit, octets.data(), octets.size()));
  if (octets.empty()) __builtin_trap();
  return octets;
}

Octets Framed(const Octets& message) {
  Octets frame(3 + message.size());
  frame[0] = 0x26;
  frame[1] = static_cast<std::uint8_t>(0x80 | (message.size() >> 8));
  frame[2] = static_cast<std::uint8_t>(message.size() & 0xFF);
  std::copy(message.begin(), message.end(), frame.begin() + 3);
  return frame;
}

// The node's answer to one of its units: a monitorStart result, an error for any other
// invoke, nothing for the rest.
std::unique_ptr<CSTA3V6::CSTAMsg> AnswerTo(const Octets& unit) {
  CSTA3V6::CSTAMsg message;
  if (!codec::DecodeMessage(message, unit.data(), unit.size()) ||
      message.choiceId != CSTA3V6::CSTAMsg::rOSECid ||
      message.rOSE->choiceId != CSTA3V6::ROSEapdus::roiv_apduCid) {
    return nullptr;
  }
  const std::int32_t invokeId = message.rOSE->roiv_apdu->invokeID;
  const Octets crossRef = {0x0A, 0x0B};
  return std::make_unique<CSTA3V6::CSTAMsg>(
      message.rOSE->roiv_apdu->operation_value == CSTA3V6::kMonitorStart
          ? codec::units::MonitorStartResult(invokeId, crossRef)
          : codec::units::UniversalError(invokeId, CSTA3V6::UniversalFailure::operationCid, 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  platform::EventLogCaptureForTest events;
  configdb::CQVRConfig config;
  config.loginTSP.sUser = kUser;
  config.loginTSP.sPassword = kPassword;
  config.bLoaded = true;
  dispatcher::CQVRProxy proxy([] { return nullptr; }, [&config] { return &config; });
  platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
  std::vector<Octets> toNode;
  {
    dispatcher::CProtoService node(loop);
    node.SetTraceFlag(false);
    node.SetDispatcher(&proxy);
    node.SetNodeSinkForTest(
        [&](std::span<const std::uint8_t> unit) { toNode.emplace_back(unit.begin(), unit.end()); });
    const Octets aare = Encoded(codec::units::Aare(true, "FUZZ", "fuzz node"));
    node.OnNodeData(static_cast<std::uint32_t>(aare.size()), aare.data());
    const Octets status = Encoded(codec::units::SystemStatusInvoke(1));
    node.OnNodeData(static_cast<std::uint32_t>(status.size()), status.data());

    dispatcher::CXSocket* client = node.AcceptWithoutSocketForTest(
        asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 40000),
        [](std::span<const std::uint8_t>) {});
    loop.Poll();
    if ((data[0] & 1) != 0) {
      client->ReceiveForTest(Framed(Encoded(codec::units::Aarq(kUser, kPassword))));
      loop.Poll();
    }
    // The connection is destroyed by a posted task once it ended.
    if (node.ClientCountForTest() == 1) {
      client->ReceiveForTest(std::span<const std::uint8_t>(data + 1, size - 1));
      loop.Poll();
    }
    const std::vector<Octets> asked = toNode;
    for (const Octets& unit : asked) {
      if (auto answer = AnswerTo(unit)) {
        const Octets octets = Encoded(*answer);
        node.OnNodeData(static_cast<std::uint32_t>(octets.size()), octets.data());
      }
    }
    loop.Poll();
    node.StopNode();
    loop.Poll();
  }
  loop.Poll();
  for (const platform::EventRecord& record : events.Records()) {
    for (const std::string& text : record.strings) {
      if (text.find("Encode") != std::string::npos) __builtin_trap();
    }
  }
  return 0;
}
