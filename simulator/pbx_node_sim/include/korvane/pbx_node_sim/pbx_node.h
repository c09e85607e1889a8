// PbxNode: a simulated PBX node, the peer of the link server's TCP link in tests, in
// benchmarks and in the demo. It listens for links, reads the frames the link server
// writes and writes the header the dispatcher writes (client_frame.h), and answers with
// the project's codec:
// - an AARQ with an accepting AARE (aps-stamp included) when it presents an accepted
//   login, followed at once by the node's first systemStatus invoke; otherwise with a
//   refusing AARE (rejected-transient, authentication-failure) on a link that stays open
//   (the link server drops what arrived before its link went down);
// - a systemStatus invoke with its noData result (or a return error when told);
// - an RLRQ with an RLRE (reason normal); an ABRT ends the link.
// More answers plug in as unit handlers (unit_handler.h).
//
// Control: tests send any unit, wait for the units they expect, and make the node go
// silent, refuse logins, answer heartbeats with an error or drop its links. Sends go to
// the latest link still open.
//
// Thread rules: the node runs every link on a thread and event loop of its own; every
// member is safe from any thread, including from inside a unit handler. Waits are bounded
// by their limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "korvane/codec/entry_points.h"
#include "korvane/pbx_node_sim/settings.h"
#include "korvane/pbx_node_sim/unit_handler.h"
#include "korvane/pbx_node_sim/unit_match.h"

namespace korvane::pbx_node_sim {

inline constexpr std::chrono::milliseconds kDefaultWait{5000};

class PbxNode {
 public:
  // Starts the node's thread; nothing listens before Start. `handlers` are made for every
  // link and run after the node's own.
  explicit PbxNode(PbxNodeSettings settings, std::vector<HandlerFactory> handlers = {});
  // Ends every link at once and stops the thread.
  ~PbxNode();
  PbxNode(const PbxNode&) = delete;
  PbxNode& operator=(const PbxNode&) = delete;

  // Listens on the settings' address and port; the error when it cannot.
  std::error_code Start();
  // The port listened on; 0 before Start.
  std::uint16_t port() const;

  // ---- links
  std::size_t LinksAccepted() const;
  std::size_t OpenLinks() const;
  // True once `count` links have been accepted since the start.
  bool WaitForLinks(std::size_t count, std::chrono::milliseconds limit = kDefaultWait) const;
  // True once no more than `count` links are open.
  bool WaitForOpenLinks(std::size_t count, std::chrono::milliseconds limit = kDefaultWait) const;

  // ---- units
  // To the latest open link; false when it does not encode or no link is open.
  bool Send(const codec::CSTAMsg& unit);
  bool SendOctets(std::span<const std::uint8_t> octets);
  // The unit `count` times, queued at once as one write (the stream of the benchmarks, whose
  // node side should cost little); false when it does not encode or no link is open.
  bool SendRepeated(const codec::CSTAMsg& unit, std::size_t count);
  // The frames SendRepeated writes, built ahead: a benchmark builds its stream before it
  // starts its clock, as the frames of a node across the network are no work of ours.
  // Empty when the unit does not encode.
  static std::vector<std::uint8_t> RepeatedFrames(const codec::CSTAMsg& unit, std::size_t count);
  // Writes such frames to the latest open link without waiting for the node's thread, so
  // that the caller's own loop runs on meanwhile. `writing` runs on the node's thread
  // right before the write: where a benchmark's clock starts, as the baseline's starts at
  // its first write.
  void PostFrames(std::vector<std::uint8_t> frames, std::function<void()> writing = {});
  // The first unit received (on any link) that matches and was not returned before; it is
  // returned once. None when none arrived within `limit`.
  std::optional<ReceivedUnit> WaitForUnit(const UnitMatch& match,
                                          std::chrono::milliseconds limit = kDefaultWait);
  // Every unit received so far, oldest first (the latest kMaxKeptUnits).
  std::vector<ReceivedUnit> ReceivedUnits() const;
  static constexpr std::size_t kMaxKeptUnits = 4096;

  // ---- behaviour
  // Nothing received is answered (units are still recorded); sends still go out.
  void SetSilent(bool silent);
  // Units that match are recorded and not answered (a lost answer, a node that keeps
  // silent on one kind of request); an empty match answers everything again.
  void LeaveUnanswered(UnitMatch match);
  void RefuseLogins(bool refuse);
  void AnswerHeartbeatWithError(bool error);
  void SetLogins(std::vector<CstaLogin> logins);
  // How calls placed from now on are played.
  void SetCallBehaviour(CallBehaviour calls);
  // Ends every open link at once.
  void DropLinks();

 private:
  class Core;
  std::unique_ptr<Core> core_;
};

}  // namespace korvane::pbx_node_sim
