// CNodeClients: a node's client connections (CXSocket), newest first, found by their
// number; the walks over them and the retire of those that end.
//
// No connection is destroyed inside its own notification or inside a walk over the node's
// lists: one that ends leaves the list at once and is destroyed by a task posted to the
// loop. A client whose send fails while a walk is open (a unit from the node, a client's
// request, the per-second step) is closed when the outermost walk ends, so its clean-up
// never removes the records the walk stands on.
//
// Thread rules: the node's loop thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace korvane::platform {
class MessageTarget;
}  // namespace korvane::platform

namespace korvane::dispatcher {

class CXSocket;

class CNodeClients {
 public:
  using List = std::list<std::unique_ptr<CXSocket>>;
  // Connection numbers end at this value, then start at 1.
  static constexpr std::int32_t kMaxConnectionIndex = 0x7FFFFFFF;

  // The retired connections are destroyed by a task posted to `tasks`, which must outlive
  // this object or be destroyed first.
  explicit CNodeClients(platform::MessageTarget& tasks);
  ~CNodeClients();
  CNodeClients(const CNodeClients&) = delete;
  CNodeClients& operator=(const CNodeClients&) = delete;

  // While one lives, a failed send closes its client only when the outermost one ends.
  class Walk {
   public:
    explicit Walk(CNodeClients& clients) : clients_(clients) { ++clients_.walkDepth_; }
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

   private:
    CNodeClients& clients_;
  };

  // The new connection goes first in the list under the next connection number, not yet
  // found by it: Index makes it found, PopNewest takes it back (it never ran).
  CXSocket& PushNewest(std::unique_ptr<CXSocket> client);
  void PopNewest();
  // The newest of equal numbers is the one found; the next number advances.
  void Index(CXSocket& client);
  // The connection with that number; null when none is listed.
  CXSocket* Find(std::int32_t connection) const {
    const auto found = byNumber_.find(connection);
    return found != byNumber_.end() ? found->second : nullptr;
  }

  // Connections in list order.
  std::vector<CXSocket*> Snapshot() const;
  // Visits the connections in list order; one that left the list meanwhile is skipped.
  // The visit may end connections.
  void ForEach(const std::function<void(CXSocket&)>& visit);
  std::size_t size() const { return listed_.size(); }
  std::size_t UnauthenticatedCount() const;
  void SetTraceSwitch(bool on);

  // Out of the list; destroyed by the posted task.
  void Retire(List::iterator position);
  // Every connection leaves the list; they stay alive until the posted task.
  std::vector<CXSocket*> TakeAll();
  // The close path of each (cause 0).
  static void CloseAll(const std::vector<CXSocket*>& clients);
  // A client whose send failed: closed at once, or when the open walk ends.
  void CloseAfterFailedSend(CXSocket& client);

  // The first connection of a started node is number 1.
  void RestartNumbers() { nextNumber_ = 1; }
  void SetNextNumberForTest(std::int32_t number) { nextNumber_ = number; }

 private:
  platform::MessageTarget& tasks_;
  // The connections, newest first; those that ended, until the posted task destroys them.
  List listed_;
  std::unordered_map<std::int32_t, CXSocket*> byNumber_;
  List retired_;
  bool sweepPosted_ = false;
  std::int32_t nextNumber_ = 1;
  // Open walks and the clients to close when the last one ends.
  int walkDepth_ = 0;
  std::vector<CXSocket*> closeAfterWalk_;
};

}  // namespace korvane::dispatcher
