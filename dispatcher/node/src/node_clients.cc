// The node's client list: the walks, the retire and the close after a walk.
#include "korvane/dispatcher/node_clients.h"

#include <algorithm>

#include "korvane/dispatcher/x_socket.h"
#include "korvane/platform/message_target.h"

namespace korvane::dispatcher {

CNodeClients::CNodeClients(platform::MessageTarget& tasks) : tasks_(tasks) {}

CNodeClients::~CNodeClients() = default;

CXSocket& CNodeClients::PushNewest(std::unique_ptr<CXSocket> client) {
  listed_.push_front(std::move(client));
  CXSocket& newest = *listed_.front();
  newest.position_ = listed_.begin();
  newest.listed_ = true;
  newest.connectionNumber_ = nextNumber_;
  return newest;
}

void CNodeClients::PopNewest() { listed_.pop_front(); }

void CNodeClients::Index(CXSocket& client) {
  byNumber_[client.connectionNumber_] = &client;
  nextNumber_ = nextNumber_ >= kMaxConnectionIndex ? 1 : nextNumber_ + 1;
}

std::vector<CXSocket*> CNodeClients::Snapshot() const {
  std::vector<CXSocket*> clients;
  clients.reserve(listed_.size());
  for (const auto& client : listed_) clients.push_back(client.get());
  return clients;
}

// A connection that leaves the list during the walk is still alive (it is destroyed by a
// posted task), so the snapshot's pointers stay good.
void CNodeClients::ForEach(const std::function<void(CXSocket&)>& visit) {
  Walk walk(*this);
  for (CXSocket* client : Snapshot()) {
    if (client->listed_) visit(*client);
  }
}

std::size_t CNodeClients::UnauthenticatedCount() const {
  return static_cast<std::size_t>(std::count_if(
      listed_.begin(), listed_.end(), [](const auto& client) { return !client->IsLoggedIn(); }));
}

void CNodeClients::SetTraceSwitch(bool on) {
  for (const auto& client : listed_) client->SetTraceSwitch(on);
}

CNodeClients::Walk::~Walk() {
  if (--clients_.walkDepth_ > 0) return;
  // Their clean-up may fail further sends: those wait for this round's end.
  while (!clients_.closeAfterWalk_.empty()) {
    const std::vector<CXSocket*> closing = std::move(clients_.closeAfterWalk_);
    clients_.closeAfterWalk_.clear();
    ++clients_.walkDepth_;
    for (CXSocket* client : closing) client->Disconnect(CXSocket::kSendFailedCause);
    --clients_.walkDepth_;
  }
}

void CNodeClients::CloseAfterFailedSend(CXSocket& client) {
  if (walkDepth_ == 0) {
    client.Disconnect(CXSocket::kSendFailedCause);
    return;
  }
  if (client.closeDeferred_) return;
  // Still alive when the walk ends: a connection is destroyed only by a posted task.
  client.closeDeferred_ = true;
  closeAfterWalk_.push_back(&client);
}

void CNodeClients::Retire(List::iterator position) {
  CXSocket& client = **position;
  client.listed_ = false;
  const auto indexed = byNumber_.find(client.connectionNumber_);
  if (indexed != byNumber_.end() && indexed->second == &client) byNumber_.erase(indexed);
  retired_.splice(retired_.end(), listed_, position);
  if (sweepPosted_) return;
  sweepPosted_ = tasks_.Post([this] {
    sweepPosted_ = false;
    retired_.clear();
  });
}

std::vector<CXSocket*> CNodeClients::TakeAll() {
  std::vector<CXSocket*> clients = Snapshot();
  for (CXSocket* client : clients) Retire(client->position_);
  return clients;
}

void CNodeClients::CloseAll(const std::vector<CXSocket*>& clients) {
  for (CXSocket* client : clients) client->Disconnect(0);
}

}  // namespace korvane::dispatcher
