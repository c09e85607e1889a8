// CProtoService, of node_object.h: its making and end, "IProtoService: filling and
// reload" (the setters not inline), "IProtoService: life" (StartNode, StopNode),
// "traces", "tests" (ListenPortForTest) and the private ClearLists and texts.
// The node object's start and stop, its settings, counters and traces.
#include "korvane/dispatcher/node_object.h"

#include <vector>

#include "korvane/codec/password_mask.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/platform/event_log.h"
#include "listen_socket.h"
#include "trace_output.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

constexpr const char* kSystemVersion = "per QVR-Service";

}  // namespace

CProtoService::CProtoService(platform::EventLoop& loop)
    : loop_(loop),
      supervision_(outlet_, loop),
      listener_(std::make_unique<XListenSocket>(*this, loop)),
      tasks_(loop) {}

// The posted tasks capture this object, so their target goes first. The link client is then
// detached before its connection is released, so that the release reports nothing to a node that
// is being destroyed.
CProtoService::~CProtoService() {
  tasks_.Destroy();
  linkClient_.SetNode(nullptr);
  linkClient_.ReleaseConnection();
  listener_->Close();
}

std::unique_ptr<IProtoService> MakeNodeObject() { return std::make_unique<CProtoService>(); }

// --- settings ---------------------------------------------------------------------------

void CProtoService::SetInvokeTimeout(std::int32_t seconds) {
  // A value that is too small is raised to the minimum, not refused. The setting is kept in
  // milliseconds: 30 seconds become 30000.
  if (seconds < kMinInvokeTimeoutSeconds) {
    NodeTrace(": ERROR: CSTA-Timeout < 5 sec");
    seconds = kMinInvokeTimeoutSeconds;
  }
  settings_.invokeTimeoutMs = seconds * 1000;
}

void CProtoService::SetSerialPort(std::int32_t n) {
  // A number outside 1 to 8 leaves the earlier port name in place; 3 gives "COM3".
  if (n >= 1 && n <= 8) settings_.serialPortName = "COM" + std::to_string(n);
}

// --- life -------------------------------------------------------------------------------

int CProtoService::StartNode() {
  // Numbers and link state are reset before the listening port opens, so the first client meets a
  // fresh node. The result is that of CreateListPort.
  clients_.RestartNumbers();
  pending_.RestartInvokeIds();
  monitors_.RestartCrossRefs();
  supervision_.Stop();
  linkState_.associationUp = false;
  // With no attempts left over, the next OpenNodeLink starts a full series.
  linkState_.retriesLeft = 0;
  linkState_.reestablishing = false;
  // This stands in until an accepted association brings the node's own stamp in OnNodeAare.
  linkState_.apsStamp = "default";
  linkState_.systemVersion = kSystemVersion;
  return CreateListPort(settings_.listenPort);
}

int CProtoService::StopNode() {
  // Listening ends first, so no client can join while the others are being closed.
  listener_->Close();
  CNodeClients::CloseAll(clients_.TakeAll());
  // Released at once, the link would drop the abort from its queue.
  supervision_.AbortBeforeRelease();
  linkClient_.ReleaseConnection();
  ClearLists();
  return 1;
}

// The stops are kept when the last client leaves but the link lives on: the node must still be
// told to end those monitors. When the link or the node itself goes, they are dropped too.
void CProtoService::ClearLists(bool keepMonitorStops) {
  pending_.Clear();
  if (keepMonitorStops) {
    clientRequests_.KeepOnlyMonitorStops();
    monitors_.ClearKeepingStops();
  } else {
    clientRequests_.Clear();
    monitors_.Clear();
  }
  registrations_.Clear();
}

// --- traces -----------------------------------------------------------------------------

void CProtoService::NodeTrace(std::string_view text) const {
  // The caller has built its text by now, so costly texts such as hex dumps are put behind the
  // caller's own test of the flag.
  if (!settings_.traceFlag) return;
  WriteTraceLine({"\nQVR.Node: ", std::to_string(settings_.nodeNumber), " ", settings_.nodeName,
                  ": ", text, "\n"});
}

// Each octet takes three characters, the last a space: 0x3F 0x0A gives "3f 0a ".
void CProtoService::AppendHex(std::string& text, const std::uint8_t* bytes, std::size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  text.reserve(text.size() + 3 * length);
  for (std::size_t i = 0; i < length; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
    text += ' ';
  }
}

std::string CProtoService::MaskedHex(const std::uint8_t* data, std::size_t length) {
  // Masking overwrites the octets in place, and the caller may still have to decode its unit, so
  // it works on a copy.
  std::vector<std::uint8_t> copy(data, data + length);
  codec::MaskAuthenticationPasswords(copy.data(), copy.size());
  std::string text;
  AppendHex(text, copy.data(), copy.size());
  return text;
}

// The text follows the name directly, so callers start theirs with a space. With an empty text the
// result serves as the node's key in nodeRecords_.
std::string CProtoService::LinkText(std::string_view text) const {
  std::string line = "Node " + std::to_string(settings_.nodeNumber) + " " + settings_.nodeName;
  line += text;
  return line;
}

std::string CProtoService::NodePrefix() const {
  return "Node: " + std::to_string(settings_.nodeNumber) + " " + settings_.nodeName + ": ";
}

// The trace depends on the trace flag; the event log entry is written either way.
void CProtoService::LinkEvent(std::uint16_t type, std::uint32_t id, const std::string& text) const {
  NodeTrace(text);
  LogServiceEvent(type, kCategoryLink, id, text);
}

// --- tests ------------------------------------------------------------------------------

std::uint16_t CProtoService::ListenPortForTest() const { return listener_->port(); }

}  // namespace korvane::dispatcher
