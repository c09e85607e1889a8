// The provider module as the telephony server runs it: the TAPI host loads
// libkorvane-xelt3rd.so from its build path, the provider installs itself through the
// tapi32 stand-in, and its configuration comes from a real database file: node type 3 with
// one node, the simulated PBX node on loopback TCP, establish mode 3 (a line open waits for
// its link). The real link server carries the link; the node's script answers the
// monitor start and the snapshot that follows it. One scenario per process: CTest runs each
// case in a process of its own, as the provider has one start per load.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "korvane/configdb/configdb.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/registry.h"
#include "korvane/provider_testing/call_event_reports.h"
#include "korvane/provider_testing/event_reports.h"
#include "korvane/provider_testing/pbx_script.h"
#include "korvane/tapi/host/tapi_host.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
namespace sim = pbx_node_sim;
using tapi::DWORD;
using tapi::LONG;

constexpr std::uint32_t kOwnAddress = 0xC0A8011E;  // 192.168.1.30
constexpr std::chrono::milliseconds kWait{10000};
constexpr std::int64_t kMonitorStartOperation = 71;
constexpr std::int64_t kMonitorStopOperation = 73;
constexpr std::int64_t kSnapshotDeviceOperation = 74;
const std::uint8_t kCrossRef[] = {0x0C, 0x07};

class OwnHost : public platform::HostAddresses {
 public:
  std::string HostName() override { return "provider-pc"; }
  std::vector<std::uint32_t> IPv4Addresses() override { return {kOwnAddress}; }
};

void* LoadModule(const char* path) {
  void* module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(module, nullptr) << ::dlerror();
  return module;
}

template <typename Function>
Function ExportOf(void* module, const char* name) {
  return reinterpret_cast<Function>(::dlsym(module, name));
}

// The provider's row, its node (the simulated PBX node) and two assigned extensions.
void WriteDatabase(std::uint16_t nodePort) {
  configdb::CDatabase db;
  db.OpenEx(configdb::DefaultConnectString());
  db.Execute(
      "INSERT INTO TSP (cntTSP, biTSPIPAddress, iSystem, byLink, bTrace, iEstablishCSTAMode, "
      "iEstablishCSTATimeOut) VALUES (1, ?, 3, 9, 1, 3, 5)",
      {static_cast<double>(kOwnAddress)});
  db.Execute("INSERT INTO Box (cntBox, iVNode, sIP, iIPPort) VALUES (1, 1, '127.0.0.1', ?)",
             {static_cast<int>(nodePort)});
  for (int i = 0; i < 2; ++i) {
    db.Execute(
        "INSERT INTO Extension (cntExtension, cntBox, sExtensionId, sName, bFlagDelete) "
        "VALUES (?, 1, ?, ?, 0)",
        {i + 1, std::to_string(200 + i), "Extension " + std::to_string(i)});
    db.Execute(
        "INSERT INTO TSPLink (cntTsp, cntLink, iType, iFlag, bFlagDelete) VALUES (1, ?, 0, 0, 0)",
        {i + 1});
  }
}

// The snapshot of the first station: one established call.
codec::CSTAMsg OneEstablishedCall(std::int32_t invokeId) {
  auto* result = new SnapshotDeviceResult;
  result->crossRefIDorSnapshotData = new SnapshotDeviceResultChoice;
  result->crossRefIDorSnapshotData->choiceId = SnapshotDeviceResultChoice::snapshotDataCid;
  result->crossRefIDorSnapshotData->snapshotData = new asn1::AsnList<SnapshotDeviceResponseInfo>;
  SnapshotDeviceResponseInfo* item = result->crossRefIDorSnapshotData->snapshotData->Append();
  auto* connection = new ConnectionID;
  connection->choiceId = ConnectionID::bothCid;
  connection->both = new ConnectionIDSeq;
  connection->both->callID = asn1::AsnOcts("\x05\x01", 2);
  connection->both->deviceID = new LocalDeviceID;
  connection->both->deviceID->choiceId = LocalDeviceID::staticIDCid;
  connection->both->deviceID->staticID = sim::MakeDialingNumber("200");
  item->connectionIdentifier = connection;
  item->localCallState = new CallState;
  item->localCallState->choiceId = CallState::simpleCallStateCid;
  item->localCallState->simpleCallState = new SimpleCallState(SimpleCallState::callEstablished);
  return testing::ResultOf(invokeId, kSnapshotDeviceOperation, result);
}

std::function<bool(const tapi::host::HostEvent&)> IsDevState(DWORD line, DWORD state) {
  return [line, state](const tapi::host::HostEvent& event) {
    return event.name == "LINE_LINEDEVSTATE" && event.line == line && event.param1 == state;
  };
}

std::vector<std::string> ProviderFiles() {
  platform::RegKey key;
  std::vector<std::string> files;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE,
                             "Software\\Korvane\\Telephony\\Providers", platform::RegAccess::Read,
                             &key) != platform::ERROR_SUCCESS) {
    return files;
  }
  std::uint32_t count = 0;
  key.QueryDword("NumProviders", &count);
  for (std::uint32_t n = 0; n < count; ++n) {
    std::string file;
    if (key.QueryString("ProviderFilename" + std::to_string(n), &file) == platform::ERROR_SUCCESS) {
      files.push_back(file);
    }
  }
  return files;
}

bool EventSourceRegistered() {
  platform::RegKey key;
  return platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE,
                                std::string(platform::kEventLogApplicationKey) + "\\Xelt_3rd.TSP",
                                platform::RegAccess::Read, &key) == platform::ERROR_SUCCESS;
}

// The link server, registered in this case's root.
bool RegisterLinkServer() {
  void* linkServer = LoadModule(KORVANE_ASN1_MODULE_PATH);
  return linkServer != nullptr &&
         ExportOf<platform::HRESULT (*)()>(linkServer, "DllRegisterServer")() == platform::S_OK;
}

// The simulated node, which also takes the provider's direct login.
sim::PbxNodeSettings ProviderNodeSettings() {
  sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
  settings.logins.push_back(sim::ProviderDirectLogin(settings.logins.at(0)));
  return settings;
}

TEST(ProviderHost, InstallsStartsOpensALineOverItsLinkAndShutsDownAndUninstalls) {
  ASSERT_TRUE(RegisterLinkServer());
  OwnHost host;
  platform::ScopedHostAddressesForTest useHost(host);

  const sim::PbxNodeSettings settings = ProviderNodeSettings();
  testing::PbxScript script;
  script.Add(testing::AnswerInvokes(kMonitorStartOperation, [](std::int32_t id) {
    return sim::MakeMonitorStartResult(id, kCrossRef);
  }));
  script.Add(testing::AnswerInvokes(kSnapshotDeviceOperation, &OneEstablishedCall));
  sim::PbxNode node(settings, std::vector<sim::HandlerFactory>{script.Handler()});
  ASSERT_FALSE(node.Start());
  WriteDatabase(node.port());

  // Install, through the stand-in the host names.
  platform::RegKey telephony;
  ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Telephony",
                                     &telephony),
            platform::ERROR_SUCCESS);
  ASSERT_EQ(telephony.SetString("Tapi32Library", KORVANE_TAPI32_LIBRARY), platform::ERROR_SUCCESS);
  void* module = LoadModule(KORVANE_XELT3RD_MODULE);
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(ExportOf<LONG (*)()>(module, "DllInstallServer")(), 0);
  EXPECT_EQ(ProviderFiles(), std::vector<std::string>{"libkorvane-xelt3rd.so"});
  EXPECT_TRUE(EventSourceRegistered());

  // Enumerate and initialise: two stations, then the free neutral line TAPI numbers.
  tapi::host::TapiHost::Options options;
  options.provider = KORVANE_XELT3RD_MODULE;
  options.lineDeviceIdBase = 10;
  options.phoneDeviceIdBase = 20;
  options.serveLocalSocket = false;
  auto started = tapi::host::TapiHost::Start(options);
  ASSERT_TRUE(started.host) << started.detail;
  tapi::host::TapiHost& tapiHost = *started.host;
  tapiHost.SyncWithLoop();
  ASSERT_TRUE(tapiHost.WaitForEvent(tapi::host::IsNamed("LINE_CREATED"), kWait) ||
              tapiHost.Lines().size() == 3);
  const std::vector<tapi::host::LineState> lines = tapiHost.Lines();
  ASSERT_EQ(lines.size(), 3u) << [&] {
    std::string text;
    for (const tapi::host::HostEvent& event : tapiHost.Events()) {
      text += tapi::host::FormatEvent(event) + "\n";
    }
    return text;
  }();
  EXPECT_EQ(lines[0].id, 10u);
  EXPECT_EQ(lines[2].id, 12u);
  EXPECT_EQ(lines[0].tspiVersion, 0x20002u);
  EXPECT_EQ(tapiHost.UiLibraryName(), u"libkorvane-xelt3rd-ui.so");
  // TAPI's id of the created device reached the free neutral line.
  std::vector<unsigned char> config(100);
  reinterpret_cast<tapi::VARSTRING*>(config.data())->dwTotalSize = 100;
  ASSERT_EQ(tapiHost.tspi().lineGetDevConfig(12, reinterpret_cast<tapi::VARSTRING*>(config.data()),
                                             u"tapi/line/neutral/free"),
            0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&config[24]), "---");

  // The first open starts the threads and the link and waits for it; the link set-up's own
  // wait runs on the timer thread while the open waits with the lock released, so the link
  // comes up within the open. Then the station is monitored.
  ASSERT_EQ(tapiHost.OpenLine(10), 0);
  ASSERT_TRUE(node.WaitForUnit(sim::Acse(sim::AcseKind::kAarq), kWait));
  const auto monitor = node.WaitForUnit(sim::Invoke(kMonitorStartOperation), kWait);
  ASSERT_TRUE(monitor.has_value());
  // The monitor's result: the line is connected, then in service.
  const auto connected = tapiHost.WaitForEvent(IsDevState(10, tapi::LINEDEVSTATE_CONNECTED), kWait);
  const auto inService = tapiHost.WaitForEvent(IsDevState(10, tapi::LINEDEVSTATE_INSERVICE), kWait);
  ASSERT_TRUE(connected && inService);
  EXPECT_LT(connected->sequence, inService->sequence);
  // The snapshot's established call is a new call on the line, connected.
  ASSERT_TRUE(tapiHost.WaitForEvent(tapi::host::IsNamed("LINE_NEWCALL"), kWait));
  const auto callState = tapiHost.WaitForEvent(
      [](const tapi::host::HostEvent& event) {
        return event.name == "LINE_CALLSTATE" && event.line == 10u &&
               event.param1 == tapi::LINECALLSTATE_CONNECTED;
      },
      kWait);
  ASSERT_TRUE(callState.has_value());
  EXPECT_EQ(script.Answered(), 2u);

  // Closing stops the monitor under its cross reference.
  EXPECT_EQ(tapiHost.CloseLine(10), 0);
  EXPECT_TRUE(node.WaitForUnit(sim::Invoke(kMonitorStopOperation), kWait));

  // Shutdown aborts the association and closes the link.
  tapiHost.Shutdown();
  EXPECT_TRUE(node.WaitForUnit(sim::Acse(sim::AcseKind::kAbrt), kWait));
  EXPECT_TRUE(node.WaitForOpenLinks(0, kWait));

  ASSERT_EQ(ExportOf<LONG (*)()>(module, "DllUninstallServer")(), 0);
  EXPECT_TRUE(ProviderFiles().empty());
  EXPECT_FALSE(EventSourceRegistered());
}

// ---- line status, forwarding, call information and call data

constexpr std::int64_t kChangeMonitorFilterOperation = 72;
constexpr std::int64_t kGetMessageWaitingOperation = 267;
constexpr std::int64_t kGetDoNotDisturbOperation = 308;
constexpr std::int64_t kGetForwardingOperation = 309;
constexpr std::int64_t kSetForwardingOperation = 317;
constexpr std::int64_t kPlayMessageOperation = 502;
// The monitors of the two lines, in the order of their starts.
const std::string kLineMonitors[] = {std::string("\x0C\x07", 2), std::string("\x0C\x08", 2)};

codec::CSTAMsg NoCallsSnapshot(std::int32_t invokeId) {
  auto* result = new SnapshotDeviceResult;
  result->crossRefIDorSnapshotData = new SnapshotDeviceResultChoice;
  result->crossRefIDorSnapshotData->choiceId = SnapshotDeviceResultChoice::snapshotDataCid;
  result->crossRefIDorSnapshotData->snapshotData = new asn1::AsnList<SnapshotDeviceResponseInfo>;
  return testing::ResultOf(invokeId, kSnapshotDeviceOperation, result);
}

// Forwarded to 1234 at once.
codec::CSTAMsg ForwardedTo1234(std::int32_t invokeId) {
  auto* result = new GetForwardingResult;
  ForwardListSeq* entry = result->forwardingList.Append();
  entry->forwardingType = new ForwardingType(ForwardingType::forwardImmediate);
  entry->forwardStatus = true;
  entry->forwardDN = sim::MakeDialingNumber("1234");
  return testing::ResultOf(invokeId, kGetForwardingOperation, result);
}

// A forward list with one unconditional entry to dest.
std::vector<DWORD> ForwardListTo(std::u16string_view dest) {
  const std::size_t fixed = sizeof(tapi::LINEFORWARDLIST);
  std::vector<DWORD> storage((fixed + (dest.size() + 1) * 2 + 3) / 4, 0);
  auto* list = reinterpret_cast<tapi::LINEFORWARDLIST*>(storage.data());
  list->dwTotalSize = static_cast<DWORD>(storage.size() * 4);
  list->dwNumEntries = 1;
  list->ForwardList[0].dwForwardMode = tapi::LINEFORWARDMODE_UNCOND;
  list->ForwardList[0].dwDestAddressSize = static_cast<DWORD>((dest.size() + 1) * 2);
  list->ForwardList[0].dwDestAddressOffset = static_cast<DWORD>(fixed);
  std::memcpy(reinterpret_cast<char*>(storage.data()) + fixed, dest.data(), dest.size() * 2);
  return storage;
}

std::function<bool(const tapi::host::HostEvent&)> IsCallInfo(DWORD line, DWORD state) {
  return [line, state](const tapi::host::HostEvent& event) {
    return event.name == "LINE_CALLINFO" && event.line == line && (event.param1 & state) != 0;
  };
}

TEST(ProviderHost, ReportsLineAndCallStatusForwardsAndSharesCallData) {
  ASSERT_TRUE(RegisterLinkServer());
  OwnHost host;
  platform::ScopedHostAddressesForTest useHost(host);

  const sim::PbxNodeSettings settings = ProviderNodeSettings();
  testing::PbxScript script;
  std::atomic<int> monitors{0};
  script.Add(testing::AnswerInvokes(kMonitorStartOperation, [&monitors](std::int32_t id) {
    const std::string& crossRef = kLineMonitors[monitors++ % 2];
    return sim::MakeMonitorStartResult(
        id, std::span(reinterpret_cast<const std::uint8_t*>(crossRef.data()), crossRef.size()));
  }));
  script.Add(testing::AnswerInvokes(kSnapshotDeviceOperation, &NoCallsSnapshot));
  script.Add(testing::AnswerInvokes(kGetForwardingOperation, &ForwardedTo1234));
  for (std::int64_t operation :
       {kChangeMonitorFilterOperation, kGetMessageWaitingOperation, kGetDoNotDisturbOperation,
        kSetForwardingOperation, kPlayMessageOperation}) {
    script.Add(testing::AnswerInvokes(operation, [operation](std::int32_t id) {
      return sim::MakeNoDataResult(id, static_cast<int>(operation));
    }));
  }
  sim::PbxNode node(settings, std::vector<sim::HandlerFactory>{script.Handler()});
  ASSERT_FALSE(node.Start());
  WriteDatabase(node.port());

  tapi::host::TapiHost::Options options;
  options.provider = KORVANE_XELT3RD_MODULE;
  options.lineDeviceIdBase = 10;
  options.phoneDeviceIdBase = 20;
  options.serveLocalSocket = false;
  options.keepIdleCalls = true;
  auto started = tapi::host::TapiHost::Start(options);
  ASSERT_TRUE(started.host) << started.detail;
  tapi::host::TapiHost& tapiHost = *started.host;
  const tapi::host::TspiTable& tspi = tapiHost.tspi();
  for (DWORD line : {10u, 11u}) {
    ASSERT_EQ(tapiHost.OpenLine(line), 0);
    ASSERT_TRUE(tapiHost.WaitForEvent(IsDevState(line, tapi::LINEDEVSTATE_INSERVICE), kWait));
  }

  // Message waiting and forwarding: the filter opens and the three states are asked for.
  ASSERT_EQ(tspi.lineSetStatusMessages(tapiHost.LineHandle(10),
                                       tapi::LINEDEVSTATE_MSGWAITON | tapi::LINEDEVSTATE_MSGWAITOFF,
                                       tapi::LINEADDRESSSTATE_FORWARD),
            0);
  for (std::int64_t operation : {kChangeMonitorFilterOperation, kGetDoNotDisturbOperation,
                                 kGetForwardingOperation, kGetMessageWaitingOperation}) {
    EXPECT_TRUE(node.WaitForUnit(sim::Invoke(operation), kWait)) << operation;
  }
  ASSERT_TRUE(tapiHost.WaitForEvent(
      [](const tapi::host::HostEvent& event) {
        return event.name == "LINE_ADDRESSSTATE" && event.line == 10u &&
               event.param2 == tapi::LINEADDRESSSTATE_FORWARD;
      },
      kWait));
  tapi::host::Bytes status;
  ASSERT_EQ(tapiHost.QueryVarStruct(
                sizeof(tapi::LINEADDRESSSTATUS),
                [&](void* buffer) {
                  return tspi.lineGetAddressStatus(tapiHost.LineHandle(10), 0,
                                                   static_cast<tapi::LINEADDRESSSTATUS*>(buffer));
                },
                &status),
            0);
  const auto* address = reinterpret_cast<const tapi::LINEADDRESSSTATUS*>(status.data());
  EXPECT_EQ(address->dwForwardNumEntries, 1u);
  EXPECT_EQ(address->dwForwardSize, 34u);

  // Forwarding to 1234 completes on the switch's result.
  std::vector<DWORD> list = ForwardListTo(u"1234");
  const tapi::host::Request forward = tapiHost.Async("lineForward", [&](tapi::DRV_REQUESTID id) {
    tapi::HDRVCALL consult = nullptr;
    return tspi.lineForward(id, tapiHost.LineHandle(10), 1, 0,
                            reinterpret_cast<tapi::LINEFORWARDLIST*>(list.data()), 0, nullptr,
                            &consult, nullptr);
  });
  ASSERT_TRUE(forward.started());
  EXPECT_TRUE(node.WaitForUnit(sim::Invoke(kSetForwardingOperation), kWait));
  EXPECT_EQ(tapiHost.WaitForCompletion(forward.id, kWait), std::optional<LONG>(0));

  // A call from 4711 offered to both stations, answered at 200 and charged.
  const testing::CallEventFields offered{
      .callId = "\x07\x01", .device = "200", .subject = "200", .calling = "4711", .called = "200"};
  ASSERT_TRUE(node.Send(
      testing::CallControlReport(kLineMonitors[0], CallControlEvents1::deliveredCid, offered)));
  testing::CallEventFields atOther = offered;
  atOther.device = "201";
  atOther.subject = "201";
  ASSERT_TRUE(node.Send(
      testing::CallControlReport(kLineMonitors[1], CallControlEvents1::deliveredCid, atOther)));
  ASSERT_TRUE(node.Send(
      testing::CallControlReport(kLineMonitors[0], CallControlEvents1::establishedCid, offered)));
  ASSERT_TRUE(node.Send(testing::ChargingEventReport(kLineMonitors[0], "\x07\x01", 7,
                                                     NumberOfCurrencyUnitsEnum::oneHundredth)));
  ASSERT_TRUE(tapiHost.WaitForEvent(IsCallInfo(10, tapi::LINECALLINFOSTATE_CHARGINGINFO), kWait));
  ASSERT_TRUE(tapiHost.WaitForEvent(tapi::host::IsNamed("LINE_NEWCALL"), kWait));
  std::optional<tapi::host::CallId> atStation;
  std::optional<tapi::host::CallId> elsewhere;
  for (const tapi::host::CallState& call : tapiHost.Calls()) {
    (call.line == 10 ? atStation : elsewhere) = call.id;
  }
  ASSERT_TRUE(atStation && elsewhere);
  tapi::host::LineCallInfoView info;
  ASSERT_EQ(tapiHost.CallInfo(*atStation, &info), 0);
  EXPECT_EQ(info.callerId, "4711");
  EXPECT_EQ(info.calledId, "200");
  EXPECT_EQ(info.connectedId, "4711");
  EXPECT_EQ(info.chargingInfo, "007");
  EXPECT_EQ(info.reason, tapi::LINECALLREASON_DIRECT);
  EXPECT_NE(info.origin, 0u);
  EXPECT_EQ(info.callId, 0x0701u);

  // Call data set on the station's call is the other line's too.
  std::string data = "abc";
  const tapi::host::Request setData =
      tapiHost.Async("lineSetCallData", [&](tapi::DRV_REQUESTID id) {
        return tspi.lineSetCallData(id, tapiHost.CallHandle(*atStation), data.data(), 3);
      });
  ASSERT_TRUE(setData.started());
  EXPECT_EQ(tapiHost.WaitForCompletion(setData.id, kWait), std::optional<LONG>(0));
  EXPECT_TRUE(tapiHost.WaitForEvent(IsCallInfo(11, tapi::LINECALLINFOSTATE_CALLDATA), kWait));
  ASSERT_EQ(tapiHost.CallInfo(*elsewhere, &info), 0);
  EXPECT_EQ(std::string(info.callData.begin(), info.callData.end()), "abc");

  tapiHost.Shutdown();
  EXPECT_TRUE(node.WaitForUnit(sim::Acse(sim::AcseKind::kAbrt), kWait));
}

}  // namespace
}  // namespace korvane::provider
