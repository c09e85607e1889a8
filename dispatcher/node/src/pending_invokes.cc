// The forwarded requests of a node object and their indexes.
#include "korvane/dispatcher/pending_invokes.h"

#include <algorithm>

namespace korvane::dispatcher {

// Hands out the counter's value and then moves it on. After kMaxInvokeId comes 1 and not 0,
// because the shared monitors use 0 to mark that no request is under way.
std::int32_t CPendingInvokes::NextInvokeId() {
  const std::int32_t id = invokeIdCounter_;
  invokeIdCounter_ = id >= kMaxInvokeId ? 1 : id + 1;
  return id;
}

// The list, the index by node invoke id and the count per connection must change together; Erase
// relies on finding all three. Records under the same node invoke id are kept oldest first.
void CPendingInvokes::Add(std::int32_t clientInvokeId, std::int32_t nodeInvokeId,
                          std::int32_t connection) {
  records_.emplace_back(clientInvokeId, nodeInvokeId, connection);
  byNodeInvokeId_[nodeInvokeId].push_back(std::prev(records_.end()));
  ++countByConnection_[connection];
}

// The pointer holds only until the record is taken, dropped or cleared.
const CInvokeConnector* CPendingInvokes::Find(std::int32_t nodeInvokeId) const {
  const auto found = byNodeInvokeId_.find(nodeInvokeId);
  return found != byNodeInvokeId_.end() ? &*found->second.front() : nullptr;
}

std::optional<CInvokeConnector> CPendingInvokes::Take(std::int32_t nodeInvokeId) {
  const auto found = byNodeInvokeId_.find(nodeInvokeId);
  if (found == byNodeInvokeId_.end()) return std::nullopt;
  const List::iterator record = found->second.front();
  // Copied first, because Erase destroys the record.
  const CInvokeConnector taken = *record;
  Erase(record);
  return taken;
}

bool CPendingInvokes::TakeOwn(std::int32_t nodeInvokeId, std::int32_t connection) {
  const auto found = byNodeInvokeId_.find(nodeInvokeId);
  if (found == byNodeInvokeId_.end()) return false;
  for (const List::iterator record : found->second) {
    if (record->m_iConnection != connection) continue;
    Erase(record);
    // Erase changes the very vector this loop walks, so the loop must not go on after it.
    return true;
  }
  return false;
}

bool CPendingInvokes::DropFirstOf(std::int32_t connection) {
  // A count above 0 guarantees that the search below finds a record.
  if (CountOf(connection) == 0) return false;
  const auto record =
      std::find_if(records_.begin(), records_.end(),
                   [&](const CInvokeConnector& r) { return r.m_iConnection == connection; });
  Erase(record);
  return true;
}

std::vector<CInvokeConnector> CPendingInvokes::TakeOverdue(std::uint32_t now,
                                                           std::uint32_t timeoutMs) {
  std::vector<CInvokeConnector> overdue;
  for (auto record = records_.begin(); record != records_.end();) {
    const auto next = std::next(record);
    // Unsigned subtraction stays right when the tick counter wraps. With a time-out of 5000, a
    // wait of exactly 5000 stays and 5001 is taken.
    if (now - record->m_dwTickCount > timeoutMs) {
      overdue.push_back(*record);
      Erase(record);
    }
    record = next;
  }
  return overdue;
}

std::size_t CPendingInvokes::CountOf(std::int32_t connection) const {
  const auto found = countByConnection_.find(connection);
  return found != countByConnection_.end() ? found->second : 0;
}

void CPendingInvokes::Clear() {
  records_.clear();
  byNodeInvokeId_.clear();
  countByConnection_.clear();
}

void CPendingInvokes::Erase(List::iterator record) {
  const auto ids = byNodeInvokeId_.find(record->m_oNodeInvokeID);
  std::erase(ids->second, record);
  // Empty entries are removed, since Find and Take read the front of an entry without testing it.
  if (ids->second.empty()) byNodeInvokeId_.erase(ids);
  const auto count = countByConnection_.find(record->m_iConnection);
  if (--count->second == 0) countByConnection_.erase(count);
  // Last, because the lines above still read the record's ids.
  records_.erase(record);
}

}  // namespace korvane::dispatcher
