/*
 * Holds the node's behaviour, link counts and received units under one mutex, and serialises the
 * output with a second. The loop thread counts links and records units, while controlling threads
 * change the behaviour or wait. Changes to the counts and units notify the condition variable on
 * which WaitUntil and Take sleep; a change of behaviour does not, as neither count wait depends on
 * it.
 */
#include "node_state.h"

#include <iostream>
#include <utility>

namespace korvane::pbx_node_sim {

// The verbose and hex flags are fixed here for the object's life, so they are read without the
// lock.
NodeState::NodeState(const PbxNodeSettings& settings, std::size_t maxKeptUnits)
    : maxKeptUnits_(maxKeptUnits),
      verbose_(settings.verbose),
      hex_(settings.hex),
      output_(settings.output) {
  behaviour_.logins = settings.logins;
  behaviour_.readLogins = settings.readLogins;
  behaviour_.apsStamp = settings.apsStamp;
  behaviour_.systemVersion = settings.systemVersion;
  behaviour_.calls = settings.calls;
  behaviour_.undecodableUnits = settings.undecodableUnits;
  behaviour_.undecodableOctets = settings.undecodableOctets;
}

NodeBehaviour NodeState::Behaviour() const {
  std::lock_guard guard(mutex_);
  // Returns a copy, so the caller works on one consistent snapshot while other threads change the
  // behaviour.
  return behaviour_;
}

void NodeState::ChangeBehaviour(const std::function<void(NodeBehaviour&)>& change) {
  std::lock_guard guard(mutex_);
  // Runs under the lock, which is not recursive, so `change` must not call back into this object.
  change(behaviour_);
}

void NodeState::LinkAccepted() {
  {
    std::lock_guard guard(mutex_);
    ++accepted_;
    ++open_;
  }
  changed_.notify_all();
}

void NodeState::LinkEnded() {
  {
    std::lock_guard guard(mutex_);
    // Needs an earlier LinkAccepted for the same link, because the count is unsigned and would
    // wrap below zero.
    --open_;
  }
  changed_.notify_all();
}

std::size_t NodeState::LinksAccepted() const {
  std::lock_guard guard(mutex_);
  return accepted_;
}

std::size_t NodeState::OpenLinks() const {
  std::lock_guard guard(mutex_);
  return open_;
}

bool NodeState::WaitForLinks(std::size_t accepted, std::chrono::milliseconds limit) const {
  // The accepted count never falls, so links that have ended since still count.
  return WaitUntil(limit, [&] { return accepted_ >= accepted; });
}

bool NodeState::WaitForOpenLinks(std::size_t open, std::chrono::milliseconds limit) const {
  // Waits for the count to fall to `open` or less. With 0 it also succeeds at once when no link
  // has been accepted yet.
  return WaitUntil(limit, [&] { return open_ <= open; });
}

bool NodeState::WaitUntil(std::chrono::milliseconds limit,
                          const std::function<bool()>& done) const {
  std::unique_lock guard(mutex_);
  // The condition is tested before sleeping, so a limit of zero is a plain check.
  return changed_.wait_for(guard, limit, done);
}

void NodeState::Record(ReceivedUnit unit) {
  {
    std::lock_guard guard(mutex_);
    // At the limit the oldest unit makes room, whether or not it was taken.
    if (units_.size() == maxKeptUnits_) units_.pop_front();
    units_.push_back({std::move(unit)});
  }
  changed_.notify_all();
}

std::optional<ReceivedUnit> NodeState::Take(const UnitMatch& match,
                                            std::chrono::milliseconds limit) {
  std::unique_lock guard(mutex_);
  std::optional<ReceivedUnit> found;
  // Each wake scans again from the oldest unit. Marking a unit as taken gives it to one Take only,
  // while it stays in the list for Units. On timeout `found` is still empty.
  changed_.wait_for(guard, limit, [&] {
    for (Kept& kept : units_) {
      if (!kept.taken && match(kept.unit)) {
        kept.taken = true;
        found = kept.unit;
        return true;
      }
    }
    return false;
  });
  return found;
}

std::vector<ReceivedUnit> NodeState::Units() const {
  std::lock_guard guard(mutex_);
  std::vector<ReceivedUnit> units;
  units.reserve(units_.size());
  for (const Kept& kept : units_) units.push_back(kept.unit);
  return units;
}

void NodeState::Report(std::string_view text) const {
  if (verbose_) Log(text);
}

void NodeState::Log(std::string_view text) const {
  // A lock of its own keeps lines whole without holding up the state during slow output. The
  // output function must not log through this object, as it runs under this lock.
  std::lock_guard guard(outputMutex_);
  if (output_) {
    output_(text);
  } else {
    std::cout << text << std::flush;
  }
}

}  // namespace korvane::pbx_node_sim
