/*
 * Limits how many client units are in the link at once and holds the others in one line per
 * connection. A sender first tries TakeSlot and calls Hold when that fails; each OnWritten frees a
 * slot, and NextToHand then fills it from the connections in turn. A connection stands in turns_
 * exactly once while its line has units, and held_ is the sum of all lines, so whatever removes a
 * unit must keep both right.
 */
#include "korvane/dispatcher/node_request_queue.h"

#include <algorithm>

namespace korvane::dispatcher {

bool CNodeRequestQueue::TakeSlot() {
  // While anything is held, no new unit may go straight to the link, or it would overtake those
  // waiting.
  if (held_ != 0 || inLink_ >= kMaxInLink) return false;
  ++inLink_;
  return true;
}

void CNodeRequestQueue::Hold(std::int32_t connection, std::int32_t nodeInvokeId, NodeUnitKind kind,
                             std::span<const std::uint8_t> octets) {
  std::deque<Unit>& line = lines_[connection];
  if (line.empty()) turns_.push_back(connection);
  Unit& unit =
      line.emplace_back(Unit{connection, nodeInvokeId, kind, {octets.begin(), octets.end()}});
  Count(unit, +1);
  ++held_;
}

void CNodeRequestQueue::OnWritten() {
  // A completion can still arrive after Clear has reset the count, which must not fall below 0.
  if (inLink_ > 0) --inLink_;
}

std::optional<CNodeRequestQueue::Unit> CNodeRequestQueue::NextToHand() {
  if (turns_.empty() || inLink_ >= kMaxInLink) return std::nullopt;
  const std::int32_t connection = turns_.front();
  turns_.pop_front();
  const auto line = lines_.find(connection);
  Unit next = std::move(line->second.front());
  line->second.pop_front();
  if (line->second.empty()) {
    lines_.erase(line);
  } else {
    // The connection goes to the back, so a long line cannot starve the others: with a and b held
    // for one connection and c for another, the order is a, c, b.
    turns_.push_back(connection);
  }
  Count(next, -1);
  --held_;
  ++inLink_;
  return next;
}

bool CNodeRequestQueue::TakeBack(std::int32_t connection, std::int32_t nodeInvokeId,
                                 NodeUnitKind kind) {
  const auto line = lines_.find(connection);
  if (line == lines_.end()) return false;
  const auto unit = std::find_if(line->second.begin(), line->second.end(), [&](const Unit& u) {
    return u.nodeInvokeId == nodeInvokeId && u.kind == kind;
  });
  if (unit == line->second.end()) return false;
  Drop(line->second, unit);
  if (line->second.empty()) {
    lines_.erase(line);
    std::erase(turns_, connection);
  }
  return true;
}

void CNodeRequestQueue::Clear() {
  lines_.clear();
  turns_.clear();
  unansweredByConnection_.clear();
  held_ = 0;
  inLink_ = 0;
}

// The count of units in the link stays, since the link is still writing those.
void CNodeRequestQueue::KeepOnlyMonitorStops() {
  for (auto line = lines_.begin(); line != lines_.end();) {
    std::deque<Unit>& units = line->second;
    for (auto unit = units.begin(); unit != units.end();) {
      unit = unit->kind == NodeUnitKind::kMonitorStop ? std::next(unit) : Drop(units, unit);
    }
    if (units.empty()) {
      // The turn is removed first, because the key is read from the line about to be erased.
      std::erase(turns_, line->first);
      line = lines_.erase(line);
    } else {
      ++line;
    }
  }
}

std::size_t CNodeRequestQueue::UnansweredCountOf(std::int32_t connection) const {
  const auto found = unansweredByConnection_.find(connection);
  return found != unansweredByConnection_.end() ? found->second : 0;
}

std::deque<CNodeRequestQueue::Unit>::iterator CNodeRequestQueue::Drop(
    std::deque<Unit>& line, std::deque<Unit>::iterator unit) {
  Count(*unit, -1);
  --held_;
  return line.erase(unit);
}

void CNodeRequestQueue::Count(const Unit& unit, int by) {
  // Monitor stops and other kinds do not count towards a connection's unanswered requests.
  if (unit.kind != NodeUnitKind::kUnanswered) return;
  std::size_t& count = unansweredByConnection_[unit.connection];
  count = by > 0 ? count + 1 : count - 1;
  if (count == 0) unansweredByConnection_.erase(unit.connection);
}

}  // namespace korvane::dispatcher
