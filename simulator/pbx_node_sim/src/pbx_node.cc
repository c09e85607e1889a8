/*
 * Runs the simulated node on a thread of its own. Core owns the event loop, the listener and one
 * session for each accepted link, and PbxNode forwards its calls to it. Work on links or the
 * listener is handed to the loop thread, while behaviour changes, waits and the received units go
 * straight to NodeState, which does its own locking. An accepted socket gets a number, a chain of
 * handlers and a LinkSession; when the session ends, its removal from the map is posted to the
 * loop. Links can arrive only after Start has succeeded.
 */
#include "korvane/pbx_node_sim/pbx_node.h"

#include <atomic>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "association_handler.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/event_loop.h"
#include "korvane/platform/tcp_acceptor.h"
#include "korvane/platform/tcp_endpoint.h"
#include "link_session.h"
#include "node_state.h"
#include "system_status_handler.h"

namespace korvane::pbx_node_sim {

// The node's thread and loop, its listener and its links. Links and listener are touched
// on the loop thread only; the control calls get there through RunOnLoop.
class PbxNode::Core final : private platform::AcceptHandler {
 public:
  // The members depend on their declared order: state_ reads settings_, not the parameter that was
  // moved from, and the thread starts once the loop exists.
  Core(PbxNodeSettings settings, std::vector<HandlerFactory> factories)
      : settings_(std::move(settings)),
        factories_(std::move(factories)),
        state_(settings_, kMaxKeptUnits),
        thread_([this] { loop_.Run(); }) {}

  ~Core() {
    // The listener and the links go first, on the loop thread they belong to, and RunOnLoop waits
    // for that before the loop is told to quit. The destructor must run on another thread, as the
    // loop thread cannot join itself.
    RunOnLoop([this] {
      acceptor_.reset();
      links_.clear();
    });
    loop_.Quit();
    thread_.join();
  }

  std::error_code Start() {
    return RunOnLoop([this] {
      std::error_code error;
      asio::ip::tcp::endpoint endpoint =
          platform::MakeTcpEndpoint(settings_.address, settings_.port, error);
      if (error) return error;
      platform::AcceptHandler& handler = *this;
      acceptor_ = std::make_unique<platform::TcpAcceptor>(loop_, handler);
      error = acceptor_->Listen(endpoint);
      if (error) {
        // After a failed Listen no listener is left behind and port() still returns 0.
        acceptor_.reset();
      } else {
        // Read back from the listener because the system chooses the port when none was asked for.
        // It is atomic since port() is read from other threads.
        port_ = acceptor_->port();
      }
      return error;
    });
  }

  std::uint16_t port() const { return port_; }
  NodeState& state() { return state_; }

  bool SendOctets(std::span<const std::uint8_t> octets) {
    return RunOnLoop([&] {
      // Numbers grow with each accept, so the reverse order finds the newest link first. Ended
      // links may still be in the map until their posted removal runs: with links 1 to 3 and 3
      // ended, link 2 is used.
      for (auto it = links_.rbegin(); it != links_.rend(); ++it) {
        if (it->second->IsOpen()) return it->second->SendOctets(octets);
      }
      return false;
    });
  }
  bool Send(const codec::CSTAMsg& unit) {
    return RunOnLoop([&] {
      for (auto it = links_.rbegin(); it != links_.rend(); ++it) {
        if (it->second->IsOpen()) return it->second->Send(unit);
      }
      return false;
    });
  }

  bool SendFrames(Octets frames) {
    return RunOnLoop([&] { return SendFramesOnLoop(std::move(frames)); });
  }
  void PostFrames(Octets frames, std::function<void()> writing) {
    // The caller does not wait, so the task owns the frames and the callback; `mutable` lets it
    // move the frames out again. `writing` runs on the loop thread just before the write, even
    // when no link is open, and the result of the write is dropped.
    loop_.Post([this, frames = std::move(frames), writing = std::move(writing)]() mutable {
      if (writing) writing();
      SendFramesOnLoop(std::move(frames));
    });
  }

  void DropLinks() {
    RunOnLoop([this] {
      // Close only posts the removal of the link, so the map does not change during this loop.
      for (auto& [number, link] : links_) link->Close();
    });
  }

 private:
  // AcceptHandler
  void OnAccept(asio::ip::tcp::socket socket) override {
    int number = ++lastLink_;
    std::error_code ignored;
    // The peer may be gone already. The error is ignored because the address serves only the
    // report below.
    asio::ip::tcp::endpoint peer = socket.remote_endpoint(ignored);
    std::vector<std::unique_ptr<IUnitHandler>> handlers;
    // The order is the order in which a unit is offered: association and system status come before
    // the configured handlers, which do not see what those two take.
    handlers.push_back(std::make_unique<AssociationHandler>());
    handlers.push_back(std::make_unique<SystemStatusHandler>());
    for (const HandlerFactory& factory : factories_) handlers.push_back(factory());
    // Counted before the session exists, so that the matching LinkEnded cannot come first.
    state_.LinkAccepted();
    state_.Report("link " + std::to_string(number) + " accepted from " +
                  peer.address().to_string() + ":" + std::to_string(peer.port()) + "\n");
    // The callback runs inside the session's own End, so erasing there would destroy an object
    // still in use. Posting the erase lets that call return first.
    links_[number] = std::make_unique<LinkSession>(
        loop_, std::move(socket), number, state_, std::move(handlers),
        [this](int ended) { loop_.Post([this, ended] { links_.erase(ended); }); });
  }

  bool SendFramesOnLoop(Octets&& frames) {
    for (auto it = links_.rbegin(); it != links_.rend(); ++it) {
      if (it->second->IsOpen()) return it->second->SendFrames(std::move(frames));
    }
    return false;
  }

  // Runs `work` on the loop thread and returns its result; at once when called there.
  template <class Work>
  auto RunOnLoop(Work&& work) -> decltype(work()) {
    // Posting and then waiting on the loop thread itself would block forever, as the task could
    // not run.
    if (loop_.IsInLoopThread()) return work();
    std::packaged_task<decltype(work())()> task(std::forward<Work>(work));
    auto result = task.get_future();
    loop_.Post([&task] { task(); });
    // Blocks until the work has run, which is why the callers' lambdas may capture locals by
    // reference. An exception thrown by the work comes out here.
    return result.get();
  }

  const PbxNodeSettings settings_;
  const std::vector<HandlerFactory> factories_;
  NodeState state_;
  platform::EventLoop loop_;
  std::unique_ptr<platform::TcpAcceptor> acceptor_;
  std::map<int, std::unique_ptr<LinkSession>> links_;
  int lastLink_ = 0;
  std::atomic<std::uint16_t> port_{0};
  std::thread thread_;  // last: it runs the loop the members above belong to
};

PbxNode::PbxNode(PbxNodeSettings settings, std::vector<HandlerFactory> handlers)
    : core_(std::make_unique<Core>(std::move(settings), std::move(handlers))) {}

// Defined here because Core is a complete type only in this file, and unique_ptr needs that to
// delete it.
PbxNode::~PbxNode() = default;

std::error_code PbxNode::Start() { return core_->Start(); }

std::uint16_t PbxNode::port() const { return core_->port(); }

std::size_t PbxNode::LinksAccepted() const { return core_->state().LinksAccepted(); }

std::size_t PbxNode::OpenLinks() const { return core_->state().OpenLinks(); }

bool PbxNode::WaitForLinks(std::size_t count, std::chrono::milliseconds limit) const {
  return core_->state().WaitForLinks(count, limit);
}

bool PbxNode::WaitForOpenLinks(std::size_t count, std::chrono::milliseconds limit) const {
  return core_->state().WaitForOpenLinks(count, limit);
}

bool PbxNode::Send(const codec::CSTAMsg& unit) { return core_->Send(unit); }

bool PbxNode::SendOctets(std::span<const std::uint8_t> octets) { return core_->SendOctets(octets); }

// Touches no link, so it runs on the calling thread. Empty when the unit cannot be encoded, when
// it is too long for a frame, or when count is 0.
Octets PbxNode::RepeatedFrames(const codec::CSTAMsg& unit, std::size_t count) {
  const Octets octets = EncodeUnit(unit);
  return octets.empty() ? Octets{} : FramesOf(octets, count);
}

bool PbxNode::SendRepeated(const codec::CSTAMsg& unit, std::size_t count) {
  Octets frames = RepeatedFrames(unit, count);
  // All copies go out in one write, past LinkSession::Send, so they are not reported as sent
  // units.
  return !frames.empty() && core_->SendFrames(std::move(frames));
}

void PbxNode::PostFrames(std::vector<std::uint8_t> frames, std::function<void()> writing) {
  core_->PostFrames(std::move(frames), std::move(writing));
}

std::optional<ReceivedUnit> PbxNode::WaitForUnit(const UnitMatch& match,
                                                 std::chrono::milliseconds limit) {
  // Takes the unit: a later wait does not get the same one again, though ReceivedUnits still lists
  // it.
  return core_->state().Take(match, limit);
}

std::vector<ReceivedUnit> PbxNode::ReceivedUnits() const { return core_->state().Units(); }

void PbxNode::SetSilent(bool silent) {
  // Applies from the next unit read. A silent node still records what arrives and can still send.
  core_->state().ChangeBehaviour([&](NodeBehaviour& b) { b.silent = silent; });
}

void PbxNode::LeaveUnanswered(UnitMatch match) {
  // Replaces any earlier match. The loop thread calls it for arriving units, on a copy of the
  // behaviour and outside the state's lock, unless the node is silent.
  core_->state().ChangeBehaviour([&](NodeBehaviour& b) { b.unanswered = std::move(match); });
}

void PbxNode::RefuseLogins(bool refuse) {
  core_->state().ChangeBehaviour([&](NodeBehaviour& b) { b.refuseLogins = refuse; });
}

void PbxNode::AnswerHeartbeatWithError(bool error) {
  core_->state().ChangeBehaviour([&](NodeBehaviour& b) { b.heartbeatError = error; });
}

void PbxNode::SetLogins(std::vector<CstaLogin> logins) {
  core_->state().ChangeBehaviour([&](NodeBehaviour& b) { b.logins = std::move(logins); });
}

void PbxNode::SetCallBehaviour(CallBehaviour calls) {
  core_->state().ChangeBehaviour([&](NodeBehaviour& b) { b.calls = std::move(calls); });
}

void PbxNode::DropLinks() { core_->DropLinks(); }

}  // namespace korvane::pbx_node_sim
