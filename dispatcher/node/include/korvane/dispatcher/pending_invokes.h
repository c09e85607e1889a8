// CPendingInvokes: the client requests a node object forwarded to its PBX node and still
// waits for, in forwarding order (CInvokeConnector records), and the node invoke ids the
// node object gives its units. The node's answer finds its
// record by the node invoke id without a walk; each client's count is kept so that one
// client cannot fill the node link with requests.
//
// Node invoke ids wrap at 32767, so more records than that may share an id: the oldest
// one answers first, as a walk in forwarding order would find it.
//
// Plain bookkeeping; it belongs to its node's loop thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

#include "korvane/dispatcher/invoke_connector.h"

namespace korvane::dispatcher {

class CPendingInvokes {
 public:
  using List = std::list<CInvokeConnector>;
  // Node invoke ids end at this value, then start at 1.
  static constexpr std::int32_t kMaxInvokeId = 32767;

  // 1 to kMaxInvokeId, then 1 again.
  std::int32_t NextInvokeId();
  // The next invoke id is 1 again.
  void RestartInvokeIds() { invokeIdCounter_ = 1; }

  void Add(std::int32_t clientInvokeId, std::int32_t nodeInvokeId, std::int32_t connection);
  // The oldest record with that node invoke id; null when none.
  const CInvokeConnector* Find(std::int32_t nodeInvokeId) const;
  // Removes and returns the oldest record with that node invoke id.
  std::optional<CInvokeConnector> Take(std::int32_t nodeInvokeId);
  // Removes the connection's oldest record with that node invoke id; false when none.
  bool TakeOwn(std::int32_t nodeInvokeId, std::int32_t connection);
  // Removes the connection's first record; false when none.
  bool DropFirstOf(std::int32_t connection);
  // Removes and returns, in forwarding order, every record older than `timeoutMs` at
  // tick count `now` (unsigned: a wrap of the tick counter in between changes nothing).
  std::vector<CInvokeConnector> TakeOverdue(std::uint32_t now, std::uint32_t timeoutMs);
  std::size_t CountOf(std::int32_t connection) const;
  void Clear();

  const List& Records() const { return records_; }
  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }

 private:
  void Erase(List::iterator record);

  List records_;
  // Per node invoke id its records, oldest first (one, but after a wrap of the ids).
  std::unordered_map<std::int32_t, std::vector<List::iterator>> byNodeInvokeId_;
  std::unordered_map<std::int32_t, std::size_t> countByConnection_;
  std::int32_t invokeIdCounter_ = 1;
};

}  // namespace korvane::dispatcher
