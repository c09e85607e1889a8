// LinkSession: one accepted link of a simulated PBX node. It reads the link server's
// frames with the client frame reader, records and reports every unit, runs the link's
// handler chain, and frames what it sends with the dispatcher's header.
//
// Thread rules: the node's loop thread only. The owner learns of the end through
// `onEnded` (once) and destroys the session later, never from inside its callbacks.
#pragma once

#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "korvane/link_framing/client_frame_reader.h"
#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/unit_handler.h"
#include "korvane/platform/stream_connection.h"
#include "node_state.h"

namespace korvane::pbx_node_sim {

// The frame of `octets`, `count` times in a row, in one buffer: a burst costs the node side
// one copy, not a buffer per frame. Empty when `octets` is too long for a frame.
std::vector<std::uint8_t> FramesOf(std::span<const std::uint8_t> octets, std::size_t count);

class LinkSession final : public PbxLink, private platform::StreamHandler {
 public:
  LinkSession(platform::EventLoop& loop, asio::ip::tcp::socket socket, int number, NodeState& state,
              std::vector<std::unique_ptr<IUnitHandler>> handlers,
              std::function<void(int number)> onEnded);
  ~LinkSession() override;

  // PbxLink
  int number() const override { return number_; }
  NodeBehaviour behaviour() const override { return state_.Behaviour(); }
  bool Send(const codec::CSTAMsg& unit) override;
  bool SendOctets(std::span<const std::uint8_t> octets) override;
  // Frames already built (FramesOf), in one write.
  bool SendFrames(std::vector<std::uint8_t>&& frames);
  void Close() override;
  void CloseAfterSending() override;
  bool IsOpen() const override { return !ended_; }
  std::int32_t NextInvokeId() override;
  void Log(std::string_view line) override;

 private:
  // StreamHandler
  platform::DataResult OnData(std::span<const std::uint8_t> bytes) override;
  void OnDisconnect(std::error_code error) override;

  void OnMessage(std::span<const std::uint8_t> octets);
  // The unit's line of the verbose output, built only when it is on.
  void ReportUnit(const char* direction, std::span<const std::uint8_t> octets,
                  const codec::CSTAMsg* unit);
  void End(const char* how);

  const int number_;
  NodeState& state_;
  std::vector<std::unique_ptr<IUnitHandler>> handlers_;
  std::function<void(int)> onEnded_;
  link::ClientFrameReader reader_;
  std::int32_t nextInvokeId_ = 1;
  bool ended_ = false;
  std::unique_ptr<platform::StreamConnection> connection_;
};

}  // namespace korvane::pbx_node_sim
