// Start, tick and stop of the dispatcher object.
#include "korvane/dispatcher/qvr_proxy.h"

#include "korvane/dispatcher/codec_version.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/dispatcher_config/service_event_writer.h"
#include "korvane/platform/event_loop.h"
#include "korvane/platform/trace.h"
#include "node_filling.h"
#include "proxy_events.h"

namespace korvane::dispatcher {

namespace {

using platform::OutputDebugString;

// Carries the dispatcher through its life: Start reads the configuration, writes its findings to
// the event log and builds the nodes, OnTimer passes ticks on to them, and Stop ends them in the
// order they were created. Start also keeps the entry count, system type and link type, which a
// later reload compares with the new configuration. Each node sits in a slot next to the index of
// its configuration entry, so a reload can find that entry again.
constexpr const char* kDispatcherFile = "QVRService.exe";

// "QVRService Version: " and the version right-aligned in 15 places; empty without one.
std::string VersionText() {
  const std::string version = configdb::CQVRConfig::GetFileVersion(kDispatcherFile);
  // Start still writes its file-version entry in this case, with an empty text.
  if (version.empty()) return {};
  constexpr std::size_t kWidth = 15;
  const std::size_t padding = version.size() < kWidth ? kWidth - version.size() : 0;
  return "QVRService Version: " + std::string(padding, ' ') + version;
}

bool IsRefusedSystem(std::int32_t system) { return system == 1 || system == 4; }

}  // namespace

CQVRProxy::CQVRProxy(ProtoServiceFactory factory, ConfigurationSource configuration)
    : factory_(std::move(factory)), configuration_(std::move(configuration)) {
  // The configuration's own entries take the same road as the dispatcher's.
  configdb::SetServiceEventWriter(&LogServiceEvent);
}

CQVRProxy::~CQVRProxy() = default;

// The result can be null, so Start and ReloadConfiguration both check it before use.
configdb::CQVRConfig* CQVRProxy::Configuration() {
  return configuration_ ? configuration_() : configdb::CQVRConfig::GetInstance();
}

int CQVRProxy::Start() {
  versionText_ = VersionText();
  LogServiceEvent(platform::EVENTLOG_INFORMATION_TYPE, kCategoryConfiguration, kEventFileVersion,
                  versionText_);

  configdb::CQVRConfig* config = Configuration();
  if (config != nullptr) {
    // These two values need the configuration object but not the database, so they are written
    // before bDatabaseRead is checked.
    config->WriteRegistryString("LIB2", "not used");
    config->WriteRegistryString("LIB3", GetCodecVersionText());
  }
  if (config == nullptr || !config->bDatabaseRead) {
    ReportConfigurationUnreadable();
    startFailure_ = kConfigurationUnreadable;
    return 0;
  }

  const std::vector<configdb::CNodeInfo> entries = config->GetNodes();
  // The count includes entry 0, so under TCP/IP it is one higher than the number of nodes to
  // create.
  nodeCount_ = static_cast<std::uint32_t>(entries.size());
  systemType_ = config->iSystem;
  lineUsage_ = config->iLineUsage;
  OutputDebugString("configured switch: " + std::to_string(systemType_) + "\n");
  if (IsRefusedSystem(systemType_)) {
    ReportNeedsRestart("QVR does not support this System");
    return 0;
  }
  CreateNodes(*config, entries);
  // The result is 1 even if no node was created or a node failed to start; a failed node shows in
  // the event log and in startFailure_.
  return 1;
}

void CQVRProxy::CreateNodes(const configdb::CQVRConfig& config,
                            const std::vector<configdb::CNodeInfo>& entries) {
  switch (LinkKindOf(config.iLineUsage)) {
    case LinkKind::kIsdn:
      OutputDebugString("Configured CTI-Link ISDN\n");
      // ISDN and serial run a single node on entry 0, however many entries follow it.
      if (!entries.empty()) CreateNode(config, entries, 0);
      break;
    case LinkKind::kSerial:
      OutputDebugString("Configured CTI-Link RS232/V.24\n");
      if (!entries.empty()) CreateNode(config, entries, 0);
      break;
    case LinkKind::kTcp:
      OutputDebugString("Configured CTI-Link TCP/IP\n");
      OutputDebugString("Count configured nodes: " + std::to_string(entries.size()) + "\n");
      // Entry 0 is the dispatcher's own box: it gets no node.
      for (std::size_t entry = 1; entry < entries.size(); ++entry)
        CreateNode(config, entries, entry);
      break;
    case LinkKind::kNone:
      break;
  }
}

void CQVRProxy::CreateNode(const configdb::CQVRConfig& config,
                           const std::vector<configdb::CNodeInfo>& entries, std::size_t entry) {
  const configdb::CNodeInfo& info = entries[entry];
  bool started = false;
  // Without a factory, or when it returns null, no slot is added and the entry is reported below
  // as not started.
  if (std::unique_ptr<IProtoService> node = factory_ ? factory_() : nullptr) {
    // The values must be in place before StartNode, because the node starts with them.
    FillNode(*node, config, info, LinkKindOf(config.iLineUsage), this);
    // The node joins the list before it is started and stays there if the start fails, so it still
    // receives ticks, reloads and the final StopNode.
    IProtoService& appended = *nodes_.emplace_back(NodeSlot{std::move(node), entry}).node;
    started = appended.StartNode() != 0;
  }
  const std::string text =
      "QVR for Node: " + std::to_string(info.iVNode) + " " + info.sBoxName + ": ";
  if (started) {
    LogServiceEvent(platform::EVENTLOG_SUCCESS, kCategoryService, kEventText,
                    text + "Start has been successfully");
  } else {
    LogServiceEvent(platform::EVENTLOG_ERROR_TYPE, kCategoryService, kEventNeedsRestart,
                    text + "could not be started successfully");
    // CreateNodes carries on with the next entry after a failure, so one bad node does not hold
    // back the others.
    startFailure_ = kNodeNotStarted;
  }
}

int CQVRProxy::Stop() {
  for (NodeSlot& slot : nodes_) {
    slot.node->StopNode();
    LogServiceEvent(platform::EVENTLOG_SUCCESS, kCategoryService, kEventStopped,
                    "QVR for one node has been stopped");
    slot.node.reset();
  }
  // The slots hold null pointers by now, and OnTimer dereferences each slot's node without a
  // check, so the list must be emptied.
  nodes_.clear();
  if (timerLoop_ != nullptr) {
    timerLoop_->KillTimer(platform::EventLoop::kThreadTimers, timerId_);
    // Clearing the pointer makes a second Stop skip the timer; with the node list empty as well,
    // it just returns 1.
    timerLoop_ = nullptr;
  }
  return 1;
}

void CQVRProxy::OnTimer(std::uint32_t tick) {
  for (NodeSlot& slot : nodes_) slot.node->OnTimer(tick);
  loginRecords_.ReportLeftOut();
}

void CQVRProxy::AttachTimer(platform::EventLoop& loop, std::uint32_t timerId) {
  // The loop is borrowed, not owned, and has to live until Stop has removed the timer.
  timerLoop_ = &loop;
  timerId_ = timerId;
}

}  // namespace korvane::dispatcher
