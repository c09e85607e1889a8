// CProtoService, of node_object.h: "clients" (RemoveClient, SendToClient, ReloadFromClient,
// LoginClient) and "client requests" (RemoveClientRegistrations): a connection's end,
// sending to a client, the reload and the login a client asks for.
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/platform/event_log.h"

namespace korvane::dispatcher {

void CProtoService::RemoveClient(CNodeClients::List::iterator position) {
  if (!(*position)->listed_) return;
  const bool last = clients_.size() == 1;
  const std::int32_t connection = (*position)->connectionNumber_;
  clients_.Retire(position);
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
  CXSocket* client = clients_.Find(connection);
  if (client == nullptr) return false;
  client->SendCsta(message);
  return true;
}

void CProtoService::ReloadFromClient() {
  if (reloadPosted_) return;
  reloadPosted_ = tasks_.Post([this] {
    if (dispatcher_ != nullptr) dispatcher_->ReloadConfiguration();
    reloadPosted_ = false;
    clients_.SetTraceSwitch(settings_.traceFlag);
  });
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
