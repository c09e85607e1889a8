// The provider module as the telephony server runs it: the TAPI host loads
// libkorvane-xelt3rd.so from its build path, the provider installs itself through the
// tapi32 stand-in, and its configuration comes from a real database file: node type 3 with
// one node, the simulated PBX node on loopback TCP, establish mode 3 (a line open waits for
// its link) or 2 (it does not; the phone is suspended while its queries run). The real link
// server carries the link; the node's script answers the monitor start and the snapshot
// that follows it, and the phone's queries and requests. One scenario per process, as the
// provider has one start per load: run whole, the case-per-process main runs each in a child.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvane/configdb/configdb.h"
#include "korvane/csta/dialing_number.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/registry.h"
#include "korvane/provider_testing/call_event_reports.h"
#include "korvane/provider_testing/device_event_reports.h"
#include "korvane/provider_testing/event_reports.h"
#include "korvane/provider_testing/pbx_script.h"
#include "korvane/provider_testing/snapshot_results.h"
#include "korvane/tapi/host/tapi_host.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
namespace sim = pbx_node_sim;
using tapi::DWORD;
using tapi::LONG;

constexpr std::uint32_t kOwnAddress = 0xC0A8011E;  // 192.168.1.30
constexpr std::chrono::milliseconds kWait{10000};
const std::uint8_t kCrossRef[] = {0x0C, 0x07};

void* LoadModule(const char* path) {
  void* module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(module, nullptr) << ::dlerror();
  return module;
}

template <typename Function>
Function ExportOf(void* module, const char* name) {
  return reinterpret_cast<Function>(::dlsym(module, name));
}

// The provider's row and its node (the simulated PBX node).
void WriteProviderAndNode(configdb::CDatabase& db, std::uint16_t nodePort, int establishMode = 3) {
  db.Execute(
      "INSERT INTO TSP (cntTSP, biTSPIPAddress, iSystem, byLink, bTrace, iEstablishCSTAMode, "
      "iEstablishCSTATimeOut) VALUES (1, ?, 3, 9, 1, ?, 5)",
      {static_cast<double>(kOwnAddress), establishMode});
  db.Execute("INSERT INTO Box (cntBox, iVNode, sIP, iIPPort) VALUES (1, 1, '127.0.0.1', ?)",
             {static_cast<int>(nodePort)});
}

void AddExtension(configdb::CDatabase& db, int cntExtension, const std::string& number) {
  db.Execute(
      "INSERT INTO Extension (cntExtension, cntBox, sExtensionId, sName, bFlagDelete) "
      "VALUES (?, 1, ?, ?, 0)",
      {cntExtension, number, "Extension " + number});
}

// An assignment of the object to the provider (0 an extension, 3 a group).
void AssignToProvider(configdb::CDatabase& db, int cntLink, int type) {
  db.Execute(
      "INSERT INTO TSPLink (cntTsp, cntLink, iType, iFlag, bFlagDelete) VALUES (1, ?, ?, 0, 0)",
      {cntLink, type});
}

// Two assigned extensions, "200" and "201".
void WriteTwoExtensions(std::uint16_t nodePort, int establishMode = 3) {
  configdb::CDatabase db;
  db.OpenEx(configdb::DefaultConnectString());
  WriteProviderAndNode(db, nodePort, establishMode);
  for (int i = 0; i < 2; ++i) {
    AddExtension(db, i + 1, std::to_string(200 + i));
    AssignToProvider(db, i + 1, 0);
  }
}

// The assigned extension "200" and the assigned virtual group "300", whose virtual member is
// the extension "201" (not assigned itself).
void WriteExtensionAndVirtualGroup(std::uint16_t nodePort) {
  configdb::CDatabase db;
  db.OpenEx(configdb::DefaultConnectString());
  WriteProviderAndNode(db, nodePort);
  AddExtension(db, 1, "200");
  AssignToProvider(db, 1, 0);
  AddExtension(db, 2, "201");
  db.Execute(
      "INSERT INTO ExtensionGroup (cntExtensionGroup, cntBox, sExtensionId, sName, bFlagDelete) "
      "VALUES (1, 1, '300', 'Group 300', 0)");
  db.Execute(
      "INSERT INTO ExtensionGroupMember (cntExtensionGroup, cntExtension, cntBox, sType, "
      "bFlagDelete) VALUES (1, 2, 1, '1', 0)");
  AssignToProvider(db, 1, 3);
}

// The snapshot of the first station: one established call.
codec::CSTAMsg OneEstablishedCall(std::int32_t invokeId) {
  return testing::SnapshotDeviceResultOf(
      invokeId,
      {{.callId = "\x05\x01", .device = "200", .simple = SimpleCallState::callEstablished}});
}

// The snapshot of a station without calls.
codec::CSTAMsg NoCalls(std::int32_t invokeId) { return testing::SnapshotDeviceResultOf(invokeId); }

// The phone's queries answered: the handset on hook, the microphone muted, no buttons.
codec::CSTAMsg HandsetOnHook(std::int32_t invokeId) {
  auto* result = new GetHookswitchStatusResult;
  HookswitchStatusListSeq* item = result->hookswitchStatusList.Append();
  item->hookswitch = asn1::AsnOcts("\x00", 1);
  item->hookswitchOnHook = true;
  return testing::ResultOf(invokeId, CSTA3V6::kGetHookswitchStatus, result);
}
codec::CSTAMsg MicrophoneMuted(std::int32_t invokeId) {
  auto* result = new GetMicrophoneMuteResult;
  MicrophoneMuteListSeq* item = result->microphoneMuteList.Append();
  item->auditoryApparatus = asn1::AsnOcts("\x01", 1);
  item->microphoneMuteOn = true;
  return testing::ResultOf(invokeId, CSTA3V6::kGetMicrophoneMute, result);
}
codec::CSTAMsg NoButtons(std::int32_t invokeId) {
  return testing::ResultOf(invokeId, CSTA3V6::kGetButtonInformation,
                           new GetButtonInformationResult);
}

std::function<bool(const tapi::host::HostEvent&)> IsPhoneState(DWORD state,
                                                               std::uint64_t after = 0) {
  return [state, after](const tapi::host::HostEvent& event) {
    return event.name == "PHONE_STATE" && event.phone == 20u && event.param1 == state &&
           event.sequence > after;
  };
}

std::size_t InvokesOf(const sim::PbxNode& node, int operation) {
  std::size_t count = 0;
  const sim::UnitMatch isInvoke = sim::Invoke(operation);
  for (const sim::ReceivedUnit& unit : node.ReceivedUnits()) count += isInvoke(unit) ? 1 : 0;
  return count;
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

// The device a monitorStart names; empty when it names none by its dialling number.
std::string MonitoredDevice(const codec::CSTAMsg& unit) {
  const auto* argument = dynamic_cast<const MonitorStartArgument*>(unit.rOSE->roiv_apdu->argument);
  if (argument == nullptr || argument->monitorObject == nullptr ||
      argument->monitorObject->choiceId != CSTAObject::deviceObjectCid) {
    return {};
  }
  const DeviceID* device = argument->monitorObject->deviceObject;
  if (device == nullptr || device->deviceIdentifier == nullptr ||
      device->deviceIdentifier->choiceId != DeviceIDChoice::dialingNumberCid ||
      device->deviceIdentifier->dialingNumber == nullptr) {
    return {};
  }
  return std::string(device->deviceIdentifier->dialingNumber->View());
}

std::string EventsText(tapi::host::TapiHost& tapiHost) {
  std::string text;
  for (const tapi::host::HostEvent& event : tapiHost.Events()) {
    text += tapi::host::FormatEvent(event) + "\n";
  }
  return text;
}

// The link server registered in the case's root, this PC's addresses, the simulated node with
// the case's script (rules added before the node starts), the provider installed through the
// stand-in and the TAPI host over it.
class ProviderHost : public ::testing::Test {
 protected:
  ~ProviderHost() override {
    if (tapiHost_) tapiHost_->Shutdown();
  }

  void StartLinkServerAndNode() {
    ASSERT_TRUE(RegisterLinkServer());
    node_ = std::make_unique<sim::PbxNode>(ProviderNodeSettings(),
                                           std::vector<sim::HandlerFactory>{script_.Handler()});
    ASSERT_FALSE(node_->Start());
  }

  void Install() {
    platform::RegKey telephony;
    ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Telephony",
                                       &telephony),
              platform::ERROR_SUCCESS);
    ASSERT_EQ(telephony.SetString("Tapi32Library", KORVANE_TAPI32_LIBRARY),
              platform::ERROR_SUCCESS);
    module_ = LoadModule(KORVANE_XELT3RD_MODULE);
    ASSERT_NE(module_, nullptr);
    ASSERT_EQ(ExportOf<LONG (*)()>(module_, "DllInstallServer")(), 0);
  }

  // Enumerate and initialise: the stations, then the free neutral line TAPI numbers, lines
  // from 10 on.
  void StartHost(std::size_t lineCount) {
    tapi::host::TapiHost::Options options;
    options.provider = KORVANE_XELT3RD_MODULE;
    options.lineDeviceIdBase = 10;
    options.phoneDeviceIdBase = 20;
    options.serveLocalSocket = false;
    auto started = tapi::host::TapiHost::Start(options);
    ASSERT_TRUE(started.host) << started.detail;
    tapiHost_ = std::move(started.host);
    tapiHost_->SyncWithLoop();
    ASSERT_TRUE(tapiHost_->WaitForEvent(tapi::host::IsNamed("LINE_CREATED"), kWait) ||
                tapiHost_->Lines().size() == lineCount);
    ASSERT_EQ(tapiHost_->Lines().size(), lineCount) << EventsText(*tapiHost_);
  }

  // The first open starts the threads and the link and waits for it; the link set-up's own
  // wait runs on the timer thread while the open waits with the lock released, so the link
  // comes up within the open. Then the station is monitored: the monitor start it sent.
  std::optional<sim::ReceivedUnit> OpenFirstLine(DWORD line) {
    EXPECT_EQ(tapiHost_->OpenLine(line), 0);
    EXPECT_TRUE(node_->WaitForUnit(sim::Acse(sim::AcseKind::kAarq), kWait));
    return node_->WaitForUnit(sim::Invoke(CSTA3V6::kMonitorStart), kWait);
  }

  platform::FakeHostAddresses ownHost_{"provider-pc", {kOwnAddress}};
  platform::ScopedHostAddressesForTest useHost_{ownHost_};
  testing::PbxScript script_;
  std::unique_ptr<sim::PbxNode> node_;
  void* module_ = nullptr;
  std::unique_ptr<tapi::host::TapiHost> tapiHost_;
};

TEST_F(ProviderHost, InstallsStartsOpensALineOverItsLinkAndShutsDownAndUninstalls) {
  script_.Add(testing::AnswerInvokes(CSTA3V6::kMonitorStart, [](std::int32_t id) {
    return sim::MakeMonitorStartResult(id, kCrossRef);
  }));
  script_.Add(testing::AnswerInvokes(CSTA3V6::kSnapshotDevice, &OneEstablishedCall));
  script_.Add(testing::AnswerInvokes(CSTA3V6::kHoldCall, &sim::MakeGenericError));
  ASSERT_NO_FATAL_FAILURE(StartLinkServerAndNode());
  WriteTwoExtensions(node_->port());

  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_EQ(ProviderFiles(), std::vector<std::string>{"libkorvane-xelt3rd.so"});
  EXPECT_TRUE(EventSourceRegistered());

  ASSERT_NO_FATAL_FAILURE(StartHost(3));
  tapi::host::TapiHost& tapiHost = *tapiHost_;
  const std::vector<tapi::host::LineState> lines = tapiHost.Lines();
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

  const auto monitor = OpenFirstLine(10);
  ASSERT_TRUE(monitor.has_value());
  EXPECT_EQ(MonitoredDevice(*monitor->unit), "200");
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
  EXPECT_EQ(script_.Answered(), 2u);

  // A later request that the node answers with an error fails with LINEERR_OPERATIONFAILED.
  const std::vector<tapi::host::CallState> calls = tapiHost.Calls();
  ASSERT_EQ(calls.size(), 1u);
  const tapi::host::Request hold = tapiHost.Hold(calls[0].id);
  ASSERT_TRUE(hold.started()) << hold.returned;
  EXPECT_TRUE(node_->WaitForUnit(sim::Invoke(CSTA3V6::kHoldCall), kWait));
  EXPECT_EQ(tapiHost.WaitForCompletion(hold.id, kWait), tapi::LINEERR_OPERATIONFAILED);
  EXPECT_EQ(script_.Answered(), 3u);

  // Closing stops the monitor under its cross reference.
  EXPECT_EQ(tapiHost.CloseLine(10), 0);
  EXPECT_TRUE(node_->WaitForUnit(sim::Invoke(CSTA3V6::kMonitorStop), kWait));

  // Shutdown aborts the association and closes the link.
  tapiHost.Shutdown();
  EXPECT_TRUE(node_->WaitForUnit(sim::Acse(sim::AcseKind::kAbrt), kWait));
  EXPECT_TRUE(node_->WaitForOpenLinks(0, kWait));

  ASSERT_EQ(ExportOf<LONG (*)()>(module_, "DllUninstallServer")(), 0);
  EXPECT_TRUE(ProviderFiles().empty());
  EXPECT_FALSE(EventSourceRegistered());
}

// ---- line status, forwarding, call information and call data
// The monitors of the two lines, in the order of their starts.
const std::string kLineMonitors[] = {std::string("\x0C\x07", 2), std::string("\x0C\x08", 2)};

// Forwarded to 1234 at once.
codec::CSTAMsg ForwardedTo1234(std::int32_t invokeId) {
  auto* result = new GetForwardingResult;
  ForwardListSeq* entry = result->forwardingList.Append();
  entry->forwardingType = new ForwardingType(ForwardingType::forwardImmediate);
  entry->forwardStatus = true;
  entry->forwardDN = csta::NewDialingNumber("1234");
  return testing::ResultOf(invokeId, CSTA3V6::kGetForwarding, result);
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

TEST(ProviderHostStatus, ReportsLineAndCallStatusForwardsAndSharesCallData) {
  ASSERT_TRUE(RegisterLinkServer());
  platform::FakeHostAddresses host{"provider-pc", {kOwnAddress}};
  platform::ScopedHostAddressesForTest useHost(host);

  const sim::PbxNodeSettings settings = ProviderNodeSettings();
  testing::PbxScript script;
  std::atomic<int> monitors{0};
  script.Add(testing::AnswerInvokes(CSTA3V6::kMonitorStart, [&monitors](std::int32_t id) {
    const std::string& crossRef = kLineMonitors[monitors++ % 2];
    return sim::MakeMonitorStartResult(
        id, std::span(reinterpret_cast<const std::uint8_t*>(crossRef.data()), crossRef.size()));
  }));
  script.Add(testing::AnswerInvokes(CSTA3V6::kSnapshotDevice, &NoCalls));
  script.Add(testing::AnswerInvokes(CSTA3V6::kGetForwarding, &ForwardedTo1234));
  for (std::int64_t operation :
       {CSTA3V6::kChangeMonitorFilter, CSTA3V6::kGetMessageWaitingIndicator,
        CSTA3V6::kGetDoNotDisturb, CSTA3V6::kSetForwarding, CSTA3V6::kPlayMessage}) {
    script.Add(testing::AnswerInvokes(operation, [operation](std::int32_t id) {
      return sim::MakeNoDataResult(id, static_cast<int>(operation));
    }));
  }
  sim::PbxNode node(settings, std::vector<sim::HandlerFactory>{script.Handler()});
  ASSERT_FALSE(node.Start());
  WriteTwoExtensions(node.port());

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
  for (std::int64_t operation : {CSTA3V6::kChangeMonitorFilter, CSTA3V6::kGetDoNotDisturb,
                                 CSTA3V6::kGetForwarding, CSTA3V6::kGetMessageWaitingIndicator}) {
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
  EXPECT_TRUE(node.WaitForUnit(sim::Invoke(CSTA3V6::kSetForwarding), kWait));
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

// A virtual group is made and monitored under its virtual member: the group's line is the
// member's station, from the group and member rows of the database.
TEST_F(ProviderHost, AVirtualGroupsLineIsOpenedUnderItsMembersNumber) {
  script_.Add(testing::AnswerInvokes(CSTA3V6::kMonitorStart, [](std::int32_t id) {
    return sim::MakeMonitorStartResult(id, kCrossRef);
  }));
  script_.Add(testing::AnswerInvokes(CSTA3V6::kSnapshotDevice, &NoCalls));
  ASSERT_NO_FATAL_FAILURE(StartLinkServerAndNode());
  WriteExtensionAndVirtualGroup(node_->port());
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(StartHost(3));

  const auto monitor = OpenFirstLine(11);
  ASSERT_TRUE(monitor.has_value());
  EXPECT_EQ(MonitoredDevice(*monitor->unit), "201");
  EXPECT_TRUE(tapiHost_->WaitForEvent(IsDevState(11, tapi::LINEDEVSTATE_INSERVICE), kWait));
  EXPECT_EQ(tapiHost_->CloseLine(11), 0);
  EXPECT_TRUE(node_->WaitForUnit(sim::Invoke(CSTA3V6::kMonitorStop), kWait));
}

// Establish mode 2: the line opens at once and is monitored when the link comes up; its phone
// asks for the handset's hookswitch and the buttons, is suspended while the queries run,
// follows the PBX's hookswitch, sets a volume, and is suspended and queried again when its
// device comes back into service.
TEST_F(ProviderHost, APhoneFollowsItsDeviceAndSetsItsVolumeInModeTwo) {
  script_.Add(testing::AnswerInvokes(CSTA3V6::kMonitorStart, [](std::int32_t id) {
    return sim::MakeMonitorStartResult(id, kCrossRef);
  }));
  script_.Add(testing::AnswerInvokes(CSTA3V6::kSnapshotDevice, &OneEstablishedCall));
  for (const std::int64_t operation : {CSTA3V6::kChangeMonitorFilter, CSTA3V6::kSetSpeakerVolume}) {
    script_.Add(testing::AnswerInvokes(operation, [operation](std::int32_t id) {
      return sim::MakeNoDataResult(id, static_cast<int>(operation));
    }));
  }
  script_.Add(testing::AnswerInvokes(CSTA3V6::kGetHookswitchStatus, &HandsetOnHook));
  script_.Add(testing::AnswerInvokes(CSTA3V6::kGetMicrophoneMute, &MicrophoneMuted));
  script_.Add(testing::AnswerInvokes(CSTA3V6::kGetButtonInformation, &NoButtons));
  ASSERT_NO_FATAL_FAILURE(StartLinkServerAndNode());
  WriteTwoExtensions(node_->port(), 2);
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(StartHost(3));
  tapi::host::TapiHost& tapiHost = *tapiHost_;

  // The line opens without waiting; the link's coming up monitors it and reports it in
  // service. Then the phone opens connected.
  ASSERT_EQ(tapiHost.OpenLine(10), 0);
  ASSERT_TRUE(node_->WaitForUnit(sim::Invoke(CSTA3V6::kMonitorStart), kWait));
  ASSERT_TRUE(tapiHost.WaitForEvent(IsDevState(10, tapi::LINEDEVSTATE_INSERVICE), kWait));
  ASSERT_TRUE(tapiHost.WaitForEvent(tapi::host::IsNamed("LINE_NEWCALL"), kWait));
  ASSERT_EQ(tapiHost.OpenPhone(20), 0);
  ASSERT_TRUE(tapiHost.WaitForEvent(IsPhoneState(tapi::PHONESTATE_CONNECTED), kWait));
  const tapi::HDRVPHONE hdPhone = tapiHost.PhoneHandle(20);

  // Status messages: the filter change and the three queries, suspended until answered.
  ASSERT_EQ(tapiHost.tspi().phoneSetStatusMessages(hdPhone, tapi::PHONESTATE_HANDSETHOOKSWITCH,
                                                   tapi::PHONEBUTTONMODE_FEATURE, 0),
            0);
  for (const std::int64_t operation :
       {CSTA3V6::kChangeMonitorFilter, CSTA3V6::kGetHookswitchStatus, CSTA3V6::kGetMicrophoneMute,
        CSTA3V6::kGetButtonInformation}) {
    EXPECT_TRUE(node_->WaitForUnit(sim::Invoke(static_cast<int>(operation)), kWait)) << operation;
  }
  const auto suspended = tapiHost.WaitForEvent(IsPhoneState(tapi::PHONESTATE_SUSPEND), kWait);
  const auto resumed = tapiHost.WaitForEvent(IsPhoneState(tapi::PHONESTATE_RESUME), kWait);
  ASSERT_TRUE(suspended && resumed);
  EXPECT_LT(suspended->sequence, resumed->sequence);

  // The PBX's hookswitch: off hook, the mode and the gain.
  ASSERT_TRUE(node_->Send(testing::HookswitchReport(
      std::string_view(reinterpret_cast<const char*>(kCrossRef), sizeof kCrossRef), false)));
  const auto mode = tapiHost.WaitForEvent(
      IsPhoneState(tapi::PHONESTATE_HANDSETHOOKSWITCH, resumed->sequence), kWait);
  ASSERT_TRUE(mode.has_value());
  EXPECT_EQ(mode->param2, tapi::PHONEHOOKSWITCHMODE_MICSPEAKER);
  EXPECT_TRUE(
      tapiHost.WaitForEvent(IsPhoneState(tapi::PHONESTATE_HANDSETGAIN, mode->sequence), kWait));

  // A volume: two invokes, one completion.
  const tapi::host::Request volume =
      tapiHost.Async("TSPI_phoneSetVolume", [&](tapi::DRV_REQUESTID id) {
        return tapiHost.tspi().phoneSetVolume(id, hdPhone, tapi::PHONEHOOKSWITCHDEV_HANDSET,
                                              0x8000);
      });
  ASSERT_TRUE(volume.started());
  EXPECT_EQ(tapiHost.WaitForCompletion(volume.id, kWait), 0);
  EXPECT_EQ(InvokesOf(*node_, static_cast<int>(CSTA3V6::kSetSpeakerVolume)), 2u);
  tapiHost.SyncWithLoop();
  std::size_t completions = 0;
  for (const tapi::host::HostEvent& event : tapiHost.Events())
    completions += event.name == "ASYNC_COMPLETION" && event.request == volume.id ? 1 : 0;
  EXPECT_EQ(completions, 1u);

  // Out of service: the line stays, the phone is suspended; back in service: queried again.
  const std::string_view crossRef(reinterpret_cast<const char*>(kCrossRef), sizeof kCrossRef);
  ASSERT_TRUE(node_->Send(testing::ServiceStateReport(crossRef, false)));
  ASSERT_TRUE(tapiHost.WaitForEvent(IsDevState(10, tapi::LINEDEVSTATE_OUTOFSERVICE), kWait));
  const auto again =
      tapiHost.WaitForEvent(IsPhoneState(tapi::PHONESTATE_SUSPEND, resumed->sequence), kWait);
  ASSERT_TRUE(again.has_value());
  ASSERT_TRUE(node_->Send(testing::ServiceStateReport(crossRef, true)));
  EXPECT_TRUE(tapiHost.WaitForEvent(IsPhoneState(tapi::PHONESTATE_RESUME, again->sequence), kWait));
  EXPECT_EQ(InvokesOf(*node_, static_cast<int>(CSTA3V6::kGetHookswitchStatus)), 2u);
  EXPECT_EQ(InvokesOf(*node_, static_cast<int>(CSTA3V6::kGetButtonInformation)), 2u);

  EXPECT_EQ(tapiHost.ClosePhone(20), 0);
  tapiHost.Shutdown();
  EXPECT_TRUE(node_->WaitForOpenLinks(0, kWait));
}

}  // namespace
}  // namespace korvane::provider
