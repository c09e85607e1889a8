// The provider module as the telephony server runs it: the TAPI host loads
// libkorvane-xelt3rd.so from its build path, the provider installs itself through the
// tapi32 stand-in, and its configuration comes from a real database file: node type 3 with
// one node, the simulated PBX node on loopback TCP, establish mode 3 (a line open waits for
// its link) or 2 (it does not; the phone is suspended while its queries run). The real link
// server carries the link; the node's script answers the monitor start and the snapshot
// that follows it, and the phone's queries and requests. One scenario per process: CTest
// runs each case in a process of its own, as the provider has one start per load.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "korvane/configdb/configdb.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/registry.h"
#include "korvane/provider_testing/device_event_reports.h"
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
constexpr std::int64_t kChangeMonitorFilterOperation = 72;
constexpr std::int64_t kGetButtonInformationOperation = 262;
constexpr std::int64_t kGetHookswitchStatusOperation = 264;
constexpr std::int64_t kGetMicrophoneMuteOperation = 269;
constexpr std::int64_t kSetSpeakerVolumeOperation = 282;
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
void WriteDatabase(std::uint16_t nodePort, int establishMode = 3) {
  configdb::CDatabase db;
  db.OpenEx(configdb::DefaultConnectString());
  db.Execute(
      "INSERT INTO TSP (cntTSP, biTSPIPAddress, iSystem, byLink, bTrace, iEstablishCSTAMode, "
      "iEstablishCSTATimeOut) VALUES (1, ?, 3, 9, 1, ?, 5)",
      {static_cast<double>(kOwnAddress), establishMode});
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

// The phone's queries answered: the handset on hook, the microphone muted, no buttons.
codec::CSTAMsg HandsetOnHook(std::int32_t invokeId) {
  auto* result = new GetHookswitchStatusResult;
  HookswitchStatusListSeq* item = result->hookswitchStatusList.Append();
  item->hookswitch = asn1::AsnOcts("\x00", 1);
  item->hookswitchOnHook = true;
  return testing::ResultOf(invokeId, kGetHookswitchStatusOperation, result);
}
codec::CSTAMsg MicrophoneMuted(std::int32_t invokeId) {
  auto* result = new GetMicrophoneMuteResult;
  MicrophoneMuteListSeq* item = result->microphoneMuteList.Append();
  item->auditoryApparatus = asn1::AsnOcts("\x01", 1);
  item->microphoneMuteOn = true;
  return testing::ResultOf(invokeId, kGetMicrophoneMuteOperation, result);
}
codec::CSTAMsg NoButtons(std::int32_t invokeId) {
  return testing::ResultOf(invokeId, kGetButtonInformationOperation,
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
void RegisterLinkServer() {
  void* linkServer = LoadModule(KORVANE_ASN1_MODULE_PATH);
  ASSERT_NE(linkServer, nullptr);
  ASSERT_EQ(ExportOf<platform::HRESULT (*)()>(linkServer, "DllRegisterServer")(), platform::S_OK);
}

// The provider module installed through the tapi32 stand-in the host names.
void* InstallProvider() {
  platform::RegKey telephony;
  EXPECT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Telephony",
                                     &telephony),
            platform::ERROR_SUCCESS);
  EXPECT_EQ(telephony.SetString("Tapi32Library", KORVANE_TAPI32_LIBRARY), platform::ERROR_SUCCESS);
  void* module = LoadModule(KORVANE_XELT3RD_MODULE);
  if (module != nullptr) {
    EXPECT_EQ(ExportOf<LONG (*)()>(module, "DllInstallServer")(), 0);
  }
  return module;
}

tapi::host::TapiHost::StartResult StartHost() {
  tapi::host::TapiHost::Options options;
  options.provider = KORVANE_XELT3RD_MODULE;
  options.lineDeviceIdBase = 10;
  options.phoneDeviceIdBase = 20;
  options.serveLocalSocket = false;
  return tapi::host::TapiHost::Start(options);
}

TEST(ProviderHost, InstallsStartsOpensALineOverItsLinkAndShutsDownAndUninstalls) {
  ASSERT_NO_FATAL_FAILURE(RegisterLinkServer());
  OwnHost host;
  platform::ScopedHostAddressesForTest useHost(host);

  sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
  settings.logins.push_back(sim::ProviderDirectLogin(settings.logins.at(0)));
  testing::PbxScript script;
  script.Add(testing::AnswerInvokes(kMonitorStartOperation, [](std::int32_t id) {
    return sim::MakeMonitorStartResult(id, kCrossRef);
  }));
  script.Add(testing::AnswerInvokes(kSnapshotDeviceOperation, &OneEstablishedCall));
  sim::PbxNode node(settings, std::vector<sim::HandlerFactory>{script.Handler()});
  ASSERT_FALSE(node.Start());
  WriteDatabase(node.port());

  // Install, through the stand-in the host names.
  void* module = InstallProvider();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(ProviderFiles(), std::vector<std::string>{"libkorvane-xelt3rd.so"});
  EXPECT_TRUE(EventSourceRegistered());

  // Enumerate and initialise: two stations, then the free neutral line TAPI numbers.
  auto started = StartHost();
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

// Establish mode 2: the line opens at once and is monitored when the link comes up; its phone
// asks for the handset's hookswitch and the buttons, is suspended while the queries run,
// follows the PBX's hookswitch, sets a volume, and is suspended and queried again when its
// device comes back into service.
TEST(ProviderHost, APhoneFollowsItsDeviceAndSetsItsVolumeInModeTwo) {
  ASSERT_NO_FATAL_FAILURE(RegisterLinkServer());
  OwnHost host;
  platform::ScopedHostAddressesForTest useHost(host);
  sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
  settings.logins.push_back(sim::ProviderDirectLogin(settings.logins.at(0)));
  testing::PbxScript script;
  script.Add(testing::AnswerInvokes(kMonitorStartOperation, [](std::int32_t id) {
    return sim::MakeMonitorStartResult(id, kCrossRef);
  }));
  script.Add(testing::AnswerInvokes(kSnapshotDeviceOperation, &OneEstablishedCall));
  for (const std::int64_t operation : {kChangeMonitorFilterOperation, kSetSpeakerVolumeOperation}) {
    script.Add(testing::AnswerInvokes(operation, [operation](std::int32_t id) {
      return sim::MakeNoDataResult(id, static_cast<int>(operation));
    }));
  }
  script.Add(testing::AnswerInvokes(kGetHookswitchStatusOperation, &HandsetOnHook));
  script.Add(testing::AnswerInvokes(kGetMicrophoneMuteOperation, &MicrophoneMuted));
  script.Add(testing::AnswerInvokes(kGetButtonInformationOperation, &NoButtons));
  sim::PbxNode node(settings, std::vector<sim::HandlerFactory>{script.Handler()});
  ASSERT_FALSE(node.Start());
  WriteDatabase(node.port(), 2);
  ASSERT_NE(InstallProvider(), nullptr);
  auto started = StartHost();
  ASSERT_TRUE(started.host) << started.detail;
  tapi::host::TapiHost& tapiHost = *started.host;
  tapiHost.SyncWithLoop();

  // The line opens without waiting; the link's coming up monitors it and reports it in
  // service. Then the phone opens connected.
  ASSERT_EQ(tapiHost.OpenLine(10), 0);
  ASSERT_TRUE(node.WaitForUnit(sim::Invoke(kMonitorStartOperation), kWait));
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
       {kChangeMonitorFilterOperation, kGetHookswitchStatusOperation, kGetMicrophoneMuteOperation,
        kGetButtonInformationOperation}) {
    EXPECT_TRUE(node.WaitForUnit(sim::Invoke(static_cast<int>(operation)), kWait)) << operation;
  }
  const auto suspended = tapiHost.WaitForEvent(IsPhoneState(tapi::PHONESTATE_SUSPEND), kWait);
  const auto resumed = tapiHost.WaitForEvent(IsPhoneState(tapi::PHONESTATE_RESUME), kWait);
  ASSERT_TRUE(suspended && resumed);
  EXPECT_LT(suspended->sequence, resumed->sequence);

  // The PBX's hookswitch: off hook, the mode and the gain.
  ASSERT_TRUE(node.Send(testing::HookswitchReport(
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
  EXPECT_EQ(InvokesOf(node, static_cast<int>(kSetSpeakerVolumeOperation)), 2u);
  tapiHost.SyncWithLoop();
  std::size_t completions = 0;
  for (const tapi::host::HostEvent& event : tapiHost.Events())
    completions += event.name == "ASYNC_COMPLETION" && event.request == volume.id ? 1 : 0;
  EXPECT_EQ(completions, 1u);

  // Out of service: the line stays, the phone is suspended; back in service: queried again.
  const std::string_view crossRef(reinterpret_cast<const char*>(kCrossRef), sizeof kCrossRef);
  ASSERT_TRUE(node.Send(testing::ServiceStateReport(crossRef, false)));
  ASSERT_TRUE(tapiHost.WaitForEvent(IsDevState(10, tapi::LINEDEVSTATE_OUTOFSERVICE), kWait));
  const auto again =
      tapiHost.WaitForEvent(IsPhoneState(tapi::PHONESTATE_SUSPEND, resumed->sequence), kWait);
  ASSERT_TRUE(again.has_value());
  ASSERT_TRUE(node.Send(testing::ServiceStateReport(crossRef, true)));
  EXPECT_TRUE(tapiHost.WaitForEvent(IsPhoneState(tapi::PHONESTATE_RESUME, again->sequence), kWait));
  EXPECT_EQ(InvokesOf(node, static_cast<int>(kGetHookswitchStatusOperation)), 2u);
  EXPECT_EQ(InvokesOf(node, static_cast<int>(kGetButtonInformationOperation)), 2u);

  EXPECT_EQ(tapiHost.ClosePhone(20), 0);
  tapiHost.Shutdown();
  EXPECT_TRUE(node.WaitForOpenLinks(0, kWait));
}

}  // namespace
}  // namespace korvane::provider
