// The node's client list: walks, removal, sending to a client, reload and login.
#include <algorithm>

#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/platform/event_log.h"

namespace korvane::dispatcher {

std::vector<CXSocket*> CProtoService::Snapshot() const {
  std::vector<CXSocket*> clients;
  clients.reserve(clients_.size());
  for (const auto& client : clients_) clients.push_back(client.get());
  return clients;
}

// A connection that leaves the list during the walk is still alive (it is destroyed by a
// posted task), so the snapshot's pointers stay good.
void CProtoService::ForEachClient(const std::function<void(CXSocket&)>& visit) {
  Walk walk(*this);
  for (CXSocket* client : Snapshot()) {
    if (client->listed_) visit(*client);
  }
}

CProtoService::Walk::~Walk() {
  if (--node_.walkDepth_ > 0) return;
  // Their clean-up may fail further sends: those wait for this round's end.
  while (!node_.closeAfterWalk_.empty()) {
    const std::vector<CXSocket*> closing = std::move(node_.closeAfterWalk_);
    node_.closeAfterWalk_.clear();
    ++node_.walkDepth_;
    for (CXSocket* client : closing) client->Disconnect(CXSocket::kSendFailedCause);
    --node_.walkDepth_;
  }
}

void CProtoService::CloseAfterFailedSend(CXSocket& client) {
  if (walkDepth_ == 0) {
    client.Disconnect(CXSocket::kSendFailedCause);
    return;
  }
  if (client.closeDeferred_) return;
  // Still alive when the walk ends: a connection is destroyed only by a posted task.
  client.closeDeferred_ = true;
  closeAfterWalk_.push_back(&client);
}

CXSocket* CProtoService::FindClient(std::int32_t connection) const {
  const auto found = clientsByNumber_.find(connection);
  return found != clientsByNumber_.end() ? found->second : nullptr;
}

void CProtoService::Retire(ClientList::iterator position) {
  CXSocket& client = **position;
  client.listed_ = false;
  const auto indexed = clientsByNumber_.find(client.connectionNumber_);
  if (indexed != clientsByNumber_.end() && indexed->second == &client) {
    clientsByNumber_.erase(indexed);
  }
  retiredClients_.splice(retiredClients_.end(), clients_, position);
  if (sweepPosted_) return;
  sweepPosted_ = tasks_.Post([this] {
    sweepPosted_ = false;
    retiredClients_.clear();
  });
}

std::vector<CXSocket*> CProtoService::TakeClients() {
  std::vector<CXSocket*> clients = Snapshot();
  for (CXSocket* client : clients) Retire(client->position_);
  return clients;
}

void CProtoService::CloseClients(const std::vector<CXSocket*>& clients) {
  for (CXSocket* client : clients) client->Disconnect(0);
}

void CProtoService::RemoveClient(ClientList::iterator position) {
  if (!(*position)->listed_) return;
  const bool last = clients_.size() == 1;
  const std::int32_t connection = (*position)->connectionNumber_;
  Retire(position);
  RemoveClientRegistrations(connection);
  if (!last) return;
  ClearLists(/*keepMonitorStops=*/true);
  LogServiceEvent(platform::EVENTLOG_INFORMATION_TYPE, kCategoryActivity,
                  kEventAllClientsDisconnected, NodePrefix());
}

// Monitors first: their stops and the node's filter take node invoke ids before the
// call-detail stop does, and the dropped pending request frees the client's count.
void CProtoService::RemoveClientRegistrations(std::int32_t connection) {
  monitors_.RemoveClient(connection);
  pending_.DropFirstOf(connection);
  registrations_.RemoveClient(connection);
}

bool CProtoService::SendToClient(std::int32_t connection, const CSTA3V6::CSTAMsg& message) {
  CXSocket* client = FindClient(connection);
  if (client == nullptr) return false;
  client->SendCsta(message);
  return true;
}

void CProtoService::ReloadFromClient() {
  if (reloadPosted_) return;
  reloadPosted_ = tasks_.Post([this] {
    if (dispatcher_ != nullptr) dispatcher_->ReloadConfiguration();
    reloadPosted_ = false;
    for (const auto& client : clients_) client->SetTraceSwitch(traceFlag_);
  });
}

std::size_t CProtoService::UnauthenticatedCount() const {
  return static_cast<std::size_t>(std::count_if(
      clients_.begin(), clients_.end(), [](const auto& client) { return !client->IsLoggedIn(); }));
}

std::int32_t CProtoService::LoginClient(const std::string& address, std::string_view name,
                                        std::string_view password) {
  if (dispatcher_ == nullptr) {
    CQVRProxy::ReportWrongLogin(address);
    return 0;
  }
  return dispatcher_->CheckLogin(address, std::string(name), std::string(password));
}

}  // namespace korvane::dispatcher
