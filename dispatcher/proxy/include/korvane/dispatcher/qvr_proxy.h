// CQVRProxy: the one dispatcher object of the process. Start reads the configuration and
// creates, fills and starts the node objects that the PBX system type and the link type
// call for; OnTimer fans the 1-second tick out to them; CheckLogin decides on the login
// of a client association; ReloadConfiguration applies a reload that a client asked for
// and reports what needs a restart; Stop stops and deletes the nodes.
//
// Every outcome is an event of the "QVRService" log (LogServiceEvent, which the
// constructor also installs as the configuration's event writer) or a debugger line.
//
// Thread rules: everything runs on the dispatcher's loop thread; CheckLogin holds the
// object's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/dispatcher/peer_event_limit.h"
#include "korvane/dispatcher/proto_service.h"

namespace korvane::platform {
class EventLoop;
}
namespace korvane::configdb {
class CQVRConfig;
struct CNodeInfo;
}  // namespace korvane::configdb

namespace korvane::dispatcher {

class CQVRProxy {
 public:
  // The configuration, loaded; null when there is none.
  using ConfigurationSource = std::function<configdb::CQVRConfig*()>;

  // `configuration` defaults to the process's CQVRConfig::GetInstance().
  explicit CQVRProxy(ProtoServiceFactory factory, ConfigurationSource configuration = {});
  ~CQVRProxy();
  CQVRProxy(const CQVRProxy&) = delete;
  CQVRProxy& operator=(const CQVRProxy&) = delete;

  // 1 when the nodes were set up (also when the link type calls for none), 0 when the
  // configuration cannot be read or the system type is refused. Runs once.
  int Start();
  // After Start: why the process cannot serve, as a result code (0 when it can). A
  // configuration that cannot be read, and a node that could not be started (its client
  // port taken, say), are such; a refused system type leaves the process idle.
  std::uint32_t StartFailure() const { return startFailure_; }
  static constexpr std::uint32_t kConfigurationUnreadable = 13;  // ERROR_INVALID_DATA
  static constexpr std::uint32_t kNodeNotStarted = 1;
  // Stops and deletes every node and kills the timer: 1.
  int Stop();
  // The 1-second timer: every node's step, in list order.
  void OnTimer(std::uint32_t tick);
  // The timer that ticks this object: killed by Stop. `loop` must outlive the timer.
  void AttachTimer(platform::EventLoop& loop, std::uint32_t timerId);

  // -1: application login accepted; 1: default login accepted; 0: refused. The address is
  // the client's, in dotted decimal form; user and password are compared as octets.
  std::int32_t CheckLogin(std::string_view address, std::string_view user,
                          std::string_view password);
  // A client with the default login may monitor the device: the single-line list has an
  // entry of that address with exactly this device text. False without a configuration.
  bool IsTSP1LineDevice(std::string_view device, std::uint32_t address);
  // The warning CheckLogin writes for a wrong login (those of one address limited), for an
  // association request that carries no login to check (the caller limits those).
  static void ReportWrongLogin(std::string_view address);

  // Loads the configuration again, reports every change that needs a restart and gives
  // the nodes the values that take effect at once. Never creates or deletes nodes.
  void ReloadConfiguration();

 private:
  // A node and the index of the node-list entry it was made from.
  struct NodeSlot {
    std::unique_ptr<IProtoService> node;
    std::size_t entry;
  };

  configdb::CQVRConfig* Configuration();
  void CreateNodes(const configdb::CQVRConfig& config,
                   const std::vector<configdb::CNodeInfo>& entries);
  void CreateNode(const configdb::CQVRConfig& config,
                  const std::vector<configdb::CNodeInfo>& entries, std::size_t entry);
  void ReloadFirstNode(const configdb::CQVRConfig& config,
                       const std::vector<configdb::CNodeInfo>& entries, bool serial);
  void ReloadTcpNodes(const configdb::CQVRConfig& config,
                      const std::vector<configdb::CNodeInfo>& entries);

  ProtoServiceFactory factory_;
  ConfigurationSource configuration_;
  std::vector<NodeSlot> nodes_;
  std::mutex loginLock_;
  PeerEventLimit loginRecords_;
  platform::EventLoop* timerLoop_ = nullptr;
  std::uint32_t timerId_ = 0;
  std::uint32_t nodeCount_ = 0;  // node-list entries at start, entry 0 included
  std::int32_t systemType_ = 0;  // iSystem at start
  std::int32_t lineUsage_ = -1;  // iLineUsage at start: the link type of every node
  std::string versionText_;
  std::uint32_t startFailure_ = 0;
};

}  // namespace korvane::dispatcher
