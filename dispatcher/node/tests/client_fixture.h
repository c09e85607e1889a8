// The node object of the client tests: clients attached without sockets, the recording
// link class in place of the link server, a real configuration database and registry.
// Every frame the dispatcher writes to a client is collected; the node's link events are
// fired as the link object would fire them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "korvane/codec.h"
#include "korvane/codec_testing/hex.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/dispatcher_config_testing/dispatcher_database.h"
#include "korvane/dispatcher_testing/captured_output.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/event_loop.h"
#include "korvane/platform/trace.h"
#include "korvane/testing/case_name.h"
#include "recording_link_fixture.h"

namespace korvane::dispatcher {
namespace {

using namespace CSTA3V6;
using korvane::testing::Hex;
using korvane::testing::ToHex;
using Octets = std::vector<std::uint8_t>;

constexpr const char* kAbortFrame = "26 80 08 64 06 80 01 01 81 01 01";
constexpr const char* kRefusedResult = "A2 03 02 01 02";
constexpr const char* kAuthenticationFailure = "A3 05 A1 03 02 01 0D";
constexpr const char* kAcceptedResult = "A2 03 02 01 00";

inline bool Contains(const Octets& octets, const std::string& hex) {
  return ToHex(octets).find(testing::NormalHex(hex)) != std::string::npos;
}

// An OCTET STRING of the text, as hex.
inline std::string OctetString(std::string_view text) {
  Octets octets(2 + text.size());
  octets[0] = 0x04;
  octets[1] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), octets.begin() + 2);
  return ToHex(octets);
}

// The hex of the text as the traces write it.
inline std::string TraceHex(std::string_view text) {
  std::string hex;
  CProtoService::AppendHex(hex, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return hex;
}

inline Octets Frame(const Octets& message) {
  Octets frame(3 + message.size());
  frame[0] = 0x26;
  frame[1] = static_cast<std::uint8_t>(0x80 | (message.size() >> 8));
  frame[2] = static_cast<std::uint8_t>(message.size() & 0xFF);
  std::copy(message.begin(), message.end(), frame.begin() + 3);
  return frame;
}

inline Octets Encode(const CSTAMsg& unit) { return pbx_node_sim::EncodeUnit(unit); }

inline bool IsInvoke(const Octets& body, int operation) {
  auto unit = pbx_node_sim::DecodeUnit(body);
  return unit && unit->choiceId == CSTAMsg::rOSECid &&
         unit->rOSE->choiceId == ROSEapdus::roiv_apduCid &&
         unit->rOSE->roiv_apdu->operation_value == operation;
}

// One connection and the frames the dispatcher wrote to it.
struct Peer {
  CXSocket* connection = nullptr;  // valid while the node lists it
  std::vector<Octets> frames;

  Octets Body(std::size_t index) const {
    return Octets(frames.at(index).begin() + 3, frames.at(index).end());
  }
};

class ClientConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(link.Register());
    database.SetSetting("iSystem", std::int64_t{2});
    ASSERT_EQ(proxy.Start(), 1);
    tsp = testing::LoadOnFirstUse(config)->loginTSP;
    node.SetNodeNumber(7);
    node.SetNodeName("Alpha");
    node.SetInvokeTimeout(5);
    node.SetReestablishPeriod(2);
    node.SetHeartbeatPeriod(15);
    node.SetHeartbeatTimeout(10);
    node.SetLinkType(9);
    node.SetNodeAddress(testing::Ipv4(127, 0, 0, 1));
    node.SetNodeIpPort(7001);
    node.SetCstaUser(config.sCSTAUser);
    node.SetCstaPassword(config.sCSTAPassword);
    node.SetDispatcher(&proxy);
    ASSERT_EQ(node.StartNode(), 1);
  }
  void TearDown() override { node.StopNode(); }

  Peer& Connect(const char* address = "127.0.0.1", bool runConnect = true) {
    Peer& peer = peers.emplace_back();
    const asio::ip::tcp::endpoint from(asio::ip::make_address(address),
                                       static_cast<std::uint16_t>(40000 + peers.size()));
    peer.connection = node.AcceptWithoutSocketForTest(
        from,
        [&peer](std::span<const std::uint8_t> f) { peer.frames.emplace_back(f.begin(), f.end()); });
    if (runConnect) loop.Poll();
    return peer;
  }
  void Receive(Peer& peer, const Octets& octets) {
    peer.connection->ReceiveForTest(octets);
    loop.Poll();
  }
  void Send(Peer& peer, const CSTAMsg& unit) { Receive(peer, Frame(Encode(unit))); }
  void LogIn(Peer& peer) { Send(peer, pbx_node_sim::MakeAarq(tsp.sUser, tsp.sPassword)); }
  void FromNode(const CSTAMsg& unit) {
    ASSERT_TRUE(link.Receive(Encode(unit)));
    loop.Poll();
  }
  // A client, the link up and the node's association accepted; established on request.
  Peer& Associated(bool established) {
    Peer& peer = Connect();
    EXPECT_TRUE(link.Connect());
    FromNode(pbx_node_sim::MakeAare(true, "PBXSIM", "node version"));
    if (established) FromNode(pbx_node_sim::MakeSystemStatusInvoke(1));
    return peer;
  }

  // A logged-in client on an established link; its association and poll are cleared from
  // its frames, and the node's units so far from `link.sent()`.
  Peer& Client(const configdb::CApplicationLogin* login = nullptr) {
    Peer& peer = Connect();
    if (!node.IsEstablished()) {
      EXPECT_TRUE(link.Connect());
      FromNode(pbx_node_sim::MakeAare(true, "PBXSIM", "node version"));
      FromNode(pbx_node_sim::MakeSystemStatusInvoke(1));
    }
    const configdb::CApplicationLogin& use = login != nullptr ? *login : tsp;
    Send(peer, pbx_node_sim::MakeAarq(use.sUser, use.sPassword));
    peer.frames.clear();
    link.state().sent.clear();
    return peer;
  }
  // The units the node got and a client got, decoded.
  std::unique_ptr<CSTAMsg> NodeUnit(std::size_t index) const {
    return pbx_node_sim::DecodeUnit(link.sent().at(index));
  }
  static std::unique_ptr<CSTAMsg> ClientUnit(const Peer& peer, std::size_t index) {
    return pbx_node_sim::DecodeUnit(peer.Body(index));
  }

  bool Listed(const Peer& peer) const {
    for (CXSocket* client : node.ClientsForTest()) {
      if (client == peer.connection) return true;
    }
    return false;
  }
  std::vector<std::string> Texts(std::uint32_t id) const { return testing::EventTexts(events, id); }
  bool Traced(const std::string& text) const { return testing::Traced(trace, text); }
  int CountCalls(const std::string& prefix) const {
    int count = 0;
    for (const std::string& call : link.calls()) count += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }

  testing::RecordingLink link;
  testing::DispatcherDatabase database;
  platform::EventLogCaptureForTest events;
  platform::TraceCaptureForTest trace;
  configdb::CQVRConfig config;
  CQVRProxy proxy{[] { return nullptr; }, [this] { return testing::LoadOnFirstUse(config); }};
  platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
  CProtoService node{loop};
  configdb::CApplicationLogin tsp;
  std::deque<Peer> peers;
};

}  // namespace
}  // namespace korvane::dispatcher
