// What a simulated PBX node shares between its loop thread and the threads that control
// it: the behaviour it has been told, the links counted, the units received, and the
// verbose output. Every member is safe from any thread; the waits wake on every change.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/settings.h"
#include "korvane/pbx_node_sim/unit_match.h"

namespace korvane::pbx_node_sim {

class NodeState {
 public:
  NodeState(const PbxNodeSettings& settings, std::size_t maxKeptUnits);

  NodeBehaviour Behaviour() const;
  void ChangeBehaviour(const std::function<void(NodeBehaviour&)>& change);

  void LinkAccepted();
  void LinkEnded();
  std::size_t LinksAccepted() const;
  std::size_t OpenLinks() const;
  bool WaitForLinks(std::size_t accepted, std::chrono::milliseconds limit) const;
  bool WaitForOpenLinks(std::size_t open, std::chrono::milliseconds limit) const;

  void Record(ReceivedUnit unit);
  // `match` runs under the state's lock: it must not call the node.
  std::optional<ReceivedUnit> Take(const UnitMatch& match, std::chrono::milliseconds limit);
  std::vector<ReceivedUnit> Units() const;

  bool verbose() const { return verbose_; }
  bool hex() const { return hex_; }  // each unit's octets and text after its line
  // One verbose report (a unit, a link's start or end); nothing unless verbose.
  void Report(std::string_view text) const;
  // One line of the node's own log, verbose or not.
  void Log(std::string_view text) const;

 private:
  struct Kept {
    ReceivedUnit unit;
    bool taken = false;
  };

  bool WaitUntil(std::chrono::milliseconds limit, const std::function<bool()>& done) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  NodeBehaviour behaviour_;
  std::size_t accepted_ = 0;
  std::size_t open_ = 0;
  std::deque<Kept> units_;
  const std::size_t maxKeptUnits_;

  const bool verbose_;
  const bool hex_;
  const std::function<void(std::string_view)> output_;
  mutable std::mutex outputMutex_;
};

}  // namespace korvane::pbx_node_sim
