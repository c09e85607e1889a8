/*
 * Tells a running dispatcher that the configuration has changed, by sending a fixed frame to its
 * listener port on the loopback address. NotifyDispatcher takes the port from the node list and
 * tries to send. If nothing answers there but the service is reported as running, it offers to
 * restart the service. In the remaining cases the user is told that the change was not delivered.
 */
#include "korvane/applet/reload_request.h"

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <chrono>

#include "korvane/applet/applet_strings.h"
#include "korvane/applet/service_manager.h"
#include "korvane/applet/service_restart.h"
#include "korvane/link_framing/reload_frame.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/trace.h"
#include "korvane/widgets/message_boxes.h"

namespace korvane::applet {
namespace {

using widgets::AppMessageBox;
using widgets::LoadString;

// A failure at any step, such as a missing service or a failed query, counts as not running.
bool ServiceRunning(ServiceManager& scm) {
  if (!scm.Connect() || !scm.Exists(kDispatcherService)) return false;
  platform::ServiceStatus status;
  return scm.QueryStatus(kDispatcherService, &status) == platform::ERROR_SUCCESS &&
         status.dwCurrentState == platform::SERVICE_RUNNING;
}

// False when the service could not be stopped or started again.
bool RestartService(ServiceManager& scm) {
  if (!scm.Exists(kDispatcherService)) return false;
  if (StopServiceAndDependents(scm, kDispatcherService, true, kServiceStopTimeoutMs) !=
      platform::ERROR_SUCCESS) {
    return false;
  }
  platform::Sleep(std::chrono::milliseconds(500));
  return scm.Start(kDispatcherService) == platform::ERROR_SUCCESS;
}

// Saying No, or having no service manager, ends this quietly. Only a restart that was tried and
// failed is reported.
void OfferRestart(ServiceManager& scm) {
  platform::OutputDebugString("CConfig:    Notify changes: could not contact QVR.\n");
  if (AppMessageBox(LoadString(kStrRestartService), widgets::MB_YESNO) != widgets::IDYES) return;
  if (!scm.Connect()) return;  // no manager, no message
  if (!RestartService(scm)) AppMessageBox(LoadString(kStrRestartFailed));
}

}  // namespace

// Connecting and sending fail with different results, because NotifyDispatcher offers a restart
// only when no connection was made. kSent means that the whole frame was handed to the socket; no
// reply is awaited.
ReloadSend SendConfigChangeCode(std::uint16_t port) {
  asio::io_context context;
  asio::ip::tcp::socket socket(context);
  std::error_code error;
  socket.connect({asio::ip::address_v4::loopback(), port}, error);
  if (error) return ReloadSend::kNotConnected;
  asio::write(socket, asio::buffer(link::reload_frame::kFrame), error);
  // Kept before the clean-up, because shutdown and close overwrite `error`.
  const bool sent = !error;
  socket.shutdown(asio::ip::tcp::socket::shutdown_both, error);
  socket.close(error);
  return sent ? ReloadSend::kSent : ReloadSend::kNotSent;
}

std::uint16_t ReloadPort(const configdb::CQVRConfig& config) {
  const std::vector<configdb::CNodeInfo> nodes = config.GetNodes();
  if (nodes.empty()) return 0;
  // The second node's port is used when there are several, otherwise that of the only one: ports
  // 7001 and 7002 give 7002, and 7001 alone gives 7001. A value outside 1 to 65535, such as 70000,
  // becomes 0, which stands for no port.
  const std::int32_t port = nodes[nodes.size() <= 1 ? 0 : 1].iQVRListenerPort;
  return port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
}

bool NotifyDispatcher(const configdb::CQVRConfig& config) {
  // A dispatcher started in the foreground or by a unit of the init system has no service
  // status of ours: its answering port is what tells that it runs.
  const std::uint16_t port = ReloadPort(config);
  const ReloadSend result = port != 0 ? SendConfigChangeCode(port) : ReloadSend::kNotConnected;
  if (result == ReloadSend::kSent) return true;

  ServiceManager& scm = CurrentServiceManager();
  // After kNotSent something did accept the connection, so no restart is offered even if the
  // service runs.
  if (result == ReloadSend::kNotConnected && ServiceRunning(scm)) {
    OfferRestart(scm);
  } else {
    AppMessageBox(LoadString(kStrReloadNotDelivered), widgets::MB_OK | widgets::MB_ICONINFORMATION);
  }
  // True is returned only for a delivered frame, so the result is false after a successful restart
  // too.
  return false;
}

}  // namespace korvane::applet
