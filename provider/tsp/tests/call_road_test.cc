// The whole road of a call, as the telephony server runs the provider: the TAPI host loads
// the module in this process (one scenario per process), its two stations' lines open
// against the simulated PBX node, and TAPI requests go out as CSTA invokes and come back as
// completions and call states from the node's results and events. Once with node type 3
// straight to the node, once with node type 5 through the dispatcher (qvrservice, a child
// process) configured as the demo configures it. Run whole, each case runs in a process of
// its own (the case-per-process test main). Every wait is bounded and ends as soon as
// what it waits for has come.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "korvane/configdb/configdb.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/call_control_handler.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/registry.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/tapi/host/names.h"
#include "korvane/tapi/host/tapi_host.h"
#include "korvane/testing/temp_root.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
namespace sim = pbx_node_sim;
namespace host = tapi::host;
using tapi::DWORD;
using tapi::LONG;

constexpr std::chrono::milliseconds kWait{10000};
constexpr DWORD kLineBase = 10;
constexpr DWORD kLine200 = kLineBase;
constexpr DWORD kLine201 = kLineBase + 1;
constexpr std::uint32_t kOwnAddress = 0xC0A8011E;  // 192.168.1.30

std::string DialingNumberOf(const DeviceID* device) {
  if (device == nullptr || device->deviceIdentifier == nullptr ||
      device->deviceIdentifier->dialingNumber == nullptr) {
    return {};
  }
  return std::string(device->deviceIdentifier->dialingNumber->View());
}

const asn1::AsnType* ArgumentOf(const sim::ReceivedUnit& unit) {
  return unit.unit->rOSE->roiv_apdu->argument;
}

// The device of the connection a call-control invoke names.
template <class Argument>
std::string ConnectionDevice(const sim::ReceivedUnit& unit, ConnectionID* Argument::*member) {
  const auto* argument = dynamic_cast<const Argument*>(ArgumentOf(unit));
  if (argument == nullptr) return "not a " + std::string(typeid(Argument).name());
  const ConnectionID* connection = argument->*member;
  if (connection == nullptr || connection->choiceId != ConnectionID::bothCid ||
      connection->both->deviceID == nullptr) {
    return "no device";
  }
  return DialingNumberOf(connection->both->deviceID->staticID);
}

class CallRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    linkServer_ = ::dlopen(KORVANE_ASN1_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(linkServer_, nullptr) << ::dlerror();
    auto registerServer =
        reinterpret_cast<platform::HRESULT (*)()>(::dlsym(linkServer_, "DllRegisterServer"));
    ASSERT_EQ(registerServer(), platform::S_OK);
  }

  // Node type 3: the provider's row with the node and the two stations on it.
  void WriteDirectConfiguration() {
    configdb::CDatabase db;
    db.OpenEx(configdb::DefaultConnectString());
    db.Execute(
        "INSERT INTO TSP (cntTSP, biTSPIPAddress, iSystem, byLink, bTrace, iEstablishCSTAMode, "
        "iEstablishCSTATimeOut) VALUES (1, ?, 3, 9, 1, 3, 10)",
        {static_cast<double>(kOwnAddress)});
    db.Execute("INSERT INTO Box (cntBox, iVNode, sIP, iIPPort) VALUES (1, 1, '127.0.0.1', ?)",
               {static_cast<int>(node_.port())});
    for (int i = 0; i < 2; ++i) {
      db.Execute(
          "INSERT INTO Extension (cntExtension, cntBox, sExtensionId, sName, bFlagDelete) "
          "VALUES (?, 1, ?, 'Station', 0)",
          {i + 1, std::to_string(200 + i)});
      db.Execute(
          "INSERT INTO TSPLink (cntTsp, cntLink, iType, iFlag, bFlagDelete) "
          "VALUES (1, ?, 0, 0, 0)",
          {i + 1});
    }
  }

  // Node type 5: the demo's configuration, then the dispatcher in the foreground.
  void StartDispatcher() {
    const std::string listener = std::to_string(FreePort());
    const testing::ProgramRun registered = testing::RunProgram({KORVANE_QVRSERVICE, "-RegServer"});
    ASSERT_EQ(registered.status, 0) << registered.err;
    const testing::ProgramRun configured =
        testing::RunProgram({KORVANE_DEMO_CLIENT, "--configure", "--pbx-port",
                             std::to_string(node_.port()), "--port", listener});
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    dispatcherLog_ = testing::CurrentTestRoot() / "dispatcher.log";
    dispatcher_ = std::make_unique<testing::ChildProcess>(
        std::vector<std::string>{KORVANE_QVRSERVICE}, dispatcherLog_);
    ASSERT_TRUE(testing::WaitForText(dispatcherLog_, "Create Listen-Port OK", kWait))
        << testing::ReadWholeFile(dispatcherLog_);
  }

  static std::uint16_t FreePort() {
    sim::PbxNode probe(sim::DefaultPbxNodeSettings());
    EXPECT_FALSE(probe.Start());
    return probe.port();
  }

  void StartHost() {
    host::TapiHost::Options options;
    options.provider = KORVANE_XELT3RD_MODULE;
    options.lineDeviceIdBase = kLineBase;
    options.serveLocalSocket = false;
    options.keepIdleCalls = true;  // the scenario closes its calls itself
    options.tapi32Library = KORVANE_TAPI32_LIBRARY;
    auto started = host::TapiHost::Start(options);
    ASSERT_TRUE(started.host) << started.detail;
    host_ = std::move(started.host);
    host_->SyncWithLoop();
    ASSERT_GE(host_->Lines().size(), 2u);
  }

  // The call state `state` of `call`, after the event `after` (a sequence number).
  std::uint64_t CallStateAfter(host::CallId call, DWORD state, std::uint64_t after) {
    const auto event = host_->WaitForEvent(
        [&](const host::HostEvent& e) {
          return e.sequence > after && e.name == "LINE_CALLSTATE" && e.call == call &&
                 e.param1 == state;
        },
        kWait);
    EXPECT_TRUE(event) << "call " << call << " never reached state 0x" << std::hex << state
                       << " after event " << std::dec << after << "\n"
                       << EventText();
    return event ? event->sequence : after;
  }

  // The request completes with 0; its invoke is the next one of `operation` on the wire.
  sim::ReceivedUnit Completed(const host::Request& request, int operation) {
    EXPECT_TRUE(request.started()) << host::ResultName(request.returned);
    requests_.push_back(request.id);
    EXPECT_EQ(host_->WaitForCompletion(request.id, kWait), std::optional<LONG>(0)) << EventText();
    auto unit = node_.WaitForUnit(sim::Invoke(operation), kWait);
    EXPECT_TRUE(unit.has_value()) << "no invoke of operation " << operation;
    return unit.value_or(sim::ReceivedUnit{});
  }

  std::string EventText() const {
    std::string text;
    for (const host::HostEvent& event : host_->Events()) text += host::FormatEvent(event) + "\n";
    return text;
  }

  void RunTheRoad() {
    ASSERT_EQ(host_->OpenLine(kLine200), 0);
    ASSERT_EQ(host_->OpenLine(kLine201), 0);

    // An outgoing call to an outside number: the far party answers.
    const host::Request make = host_->MakeCall(kLine200, "0123");
    const sim::ReceivedUnit placed = Completed(make, CSTA3V6::kMakeCall);
    ASSERT_TRUE(placed.unit);
    const auto* makeCall = dynamic_cast<const MakeCallArgument*>(ArgumentOf(placed));
    ASSERT_NE(makeCall, nullptr);
    EXPECT_EQ(DialingNumberOf(makeCall->callingDevice), "200");
    EXPECT_EQ(DialingNumberOf(makeCall->calledDirectoryNumber), "0123");
    const host::CallId call = make.call;
    std::uint64_t at = 0;
    for (DWORD state : {tapi::LINECALLSTATE_DIALTONE, tapi::LINECALLSTATE_PROCEEDING,
                        tapi::LINECALLSTATE_RINGBACK, tapi::LINECALLSTATE_CONNECTED}) {
      at = CallStateAfter(call, state, at);
    }

    const sim::ReceivedUnit held = Completed(host_->Hold(call), CSTA3V6::kHoldCall);
    EXPECT_EQ(ConnectionDevice(held, &HoldCallArgument::callToBeHeld), "200");
    at = CallStateAfter(call, tapi::LINECALLSTATE_ONHOLD, at);
    const sim::ReceivedUnit retrieved = Completed(host_->Unhold(call), CSTA3V6::kRetrieveCall);
    EXPECT_EQ(ConnectionDevice(retrieved, &RetrieveCallArgument::callToBeRetrieved), "200");
    at = CallStateAfter(call, tapi::LINECALLSTATE_CONNECTED, at);
    const sim::ReceivedUnit cleared = Completed(host_->Drop(call), CSTA3V6::kClearConnection);
    EXPECT_EQ(ConnectionDevice(cleared, &ClearConnectionArgument::connectionToBeCleared), "200");
    at = CallStateAfter(call, tapi::LINECALLSTATE_IDLE, at);
    // Closing frees the slot: the line reports its number of calls.
    const std::uint64_t beforeClose = host_->Events().back().sequence;
    ASSERT_EQ(host_->CloseCall(call), 0);
    EXPECT_TRUE(host_->WaitForEvent(
        [&](const host::HostEvent& e) {
          return e.sequence > beforeClose && e.name == "LINE_LINEDEVSTATE" && e.line == kLine200 &&
                 e.param1 == tapi::LINEDEVSTATE_NUMCALLS;
        },
        kWait));

    // An incoming call: station 201 calls 200, which answers.
    const host::Request caller = host_->MakeCall(kLine201, "200");
    Completed(caller, CSTA3V6::kMakeCall);
    const auto offered = host_->WaitForEvent(
        [&](const host::HostEvent& e) {
          return e.name == "LINE_CALLSTATE" && e.line == kLine200 && e.call != caller.call &&
                 e.param1 == tapi::LINECALLSTATE_OFFERING;
        },
        kWait);
    ASSERT_TRUE(offered) << EventText();
    const host::CallId incoming = *offered->call;
    const sim::ReceivedUnit answered = Completed(host_->Answer(incoming), CSTA3V6::kAnswerCall);
    EXPECT_EQ(ConnectionDevice(answered, &AnswerCallArgument::callToBeAnswered), "200");
    at = CallStateAfter(incoming, tapi::LINECALLSTATE_CONNECTED, offered->sequence);
    CallStateAfter(caller.call, tapi::LINECALLSTATE_CONNECTED, 0);
    Completed(host_->Drop(incoming), CSTA3V6::kClearConnection);
    CallStateAfter(incoming, tapi::LINECALLSTATE_IDLE, at);

    // Every request completed exactly once, and the host saw nothing amiss.
    host_->SyncWithLoop();
    std::map<tapi::DRV_REQUESTID, int> completions;
    for (const host::HostEvent& event : host_->Events()) {
      EXPECT_NE(event.name, "FAULT") << host::FormatEvent(event);
      if (event.name == "ASYNC_COMPLETION") ++completions[event.request];
    }
    for (tapi::DRV_REQUESTID id : requests_) EXPECT_EQ(completions[id], 1) << "request " << id;
  }

  void TearDown() override {
    if (host_) host_->Shutdown();
    if (dispatcher_) {
      dispatcher_->Signal(SIGTERM);
      EXPECT_EQ(dispatcher_->Wait(), 0) << testing::ReadWholeFile(dispatcherLog_);
    }
  }

  void* linkServer_ = nullptr;
  sim::PbxNode node_{[] {
                       sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
                       settings.logins.push_back(sim::ProviderDirectLogin(settings.logins.at(0)));
                       return settings;
                     }(),
                     {sim::CallControlHandler::Factory()}};
  std::unique_ptr<testing::ChildProcess> dispatcher_;
  std::filesystem::path dispatcherLog_;
  std::unique_ptr<host::TapiHost> host_;
  std::vector<tapi::DRV_REQUESTID> requests_;
};

TEST_F(CallRoadTest, NodeType3PlacesHoldsRetrievesDropsAndAnswersCallsAtThePbx) {
  platform::FakeHostAddresses own{"provider-pc", {kOwnAddress}};
  platform::ScopedHostAddressesForTest useHost(own);
  ASSERT_FALSE(node_.Start());
  WriteDirectConfiguration();
  ASSERT_NO_FATAL_FAILURE(StartHost());
  ASSERT_NO_FATAL_FAILURE(RunTheRoad());
}

TEST_F(CallRoadTest, NodeType5DoesTheSameThroughTheDispatcher) {
  ASSERT_FALSE(node_.Start());
  ASSERT_NO_FATAL_FAILURE(StartDispatcher());
  ASSERT_NO_FATAL_FAILURE(StartHost());
  ASSERT_NO_FATAL_FAILURE(RunTheRoad());
}

}  // namespace
}  // namespace korvane::provider
