// A consultation transfer and a conference as a TAPI application makes them, and the
// requests whose call waits in a reserved slot for the switch's first event: the TAPI host
// runs the provider module from a real database file (node type 3, one node, establish mode
// 3), the real link server carries the link to the simulated PBX node on loopback TCP, and
// the node's script answers the requests with the events and results a switch sends. What
// TAPI is told, call states and completions, is checked in order. One scenario per process.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "korvane/configdb/configdb.h"
#include "korvane/csta/dialing_number.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/registry.h"
#include "korvane/provider_testing/call_event_reports.h"
#include "korvane/provider_testing/event_reports.h"
#include "korvane/provider_testing/party_change_reports.h"
#include "korvane/provider_testing/pbx_script.h"
#include "korvane/tapi/host/tapi_host.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
namespace sim = pbx_node_sim;
namespace host = tapi::host;
using tapi::DRV_REQUESTID;
using tapi::DWORD;
using Told = std::vector<std::string>;

// Used twice, in the fake host's address list and in the TSP row of the database, so that the
// provider's configuration row and the address of its PC agree.
constexpr std::uint32_t kPcAddress = 0xC0A8011F;  // 192.168.1.31
// Upper bound for every wait in this fixture, whether for a unit at the node, a host event or a
// completion.
constexpr std::chrono::milliseconds kWait{10000};
constexpr DWORD kLine = 10;  // TAPI's id of station 200
// The node hands out this cross reference in its monitor start result, and Event() puts the same
// one in its reports. That is what ties the reports to station 200's monitor.
const std::string kCrossRef("\x0C\x08", 2);
// The call ids differ from one another so that a report can belong to one call alone. The names
// follow the transfer tests; the make call tests reuse the first two for the first and second made
// call.
const std::string kHeldCall("\x05\x01", 2);
const std::string kConsultCall("\x05\x02", 2);
const std::string kConferenceCall("\x05\x09", 2);
const std::string kIdleCall("\x05\x07", 2);
const std::string kPickedCall("\x05\x08", 2);

constexpr auto kHeld = CallControlEvents1::heldCid;
constexpr auto kServiceInitiated = CallControlEvents1::serviceInitiatedCid;
constexpr auto kDelivered = CallControlEvents1::deliveredCid;
constexpr auto kEstablished = CallControlEvents1::establishedCid;
constexpr auto kCleared = CallControlEvents1::connectionClearedCid;

// Builds a connection that names both the call and the device, the device as a static dialing
// number. Everything is allocated with new and handed to the caller, who hangs it in a result that
// then goes into a unit.
ConnectionID* Connection(const std::string& callId, std::string_view device) {
  auto* connection = new ConnectionID;
  connection->choiceId = ConnectionID::bothCid;
  connection->both = new ConnectionIDSeq;
  connection->both->callID = asn1::AsnOcts(callId.data(), callId.size());
  connection->both->deviceID = new LocalDeviceID;
  connection->both->deviceID->choiceId = LocalDeviceID::staticIDCid;
  connection->both->deviceID->staticID = csta::NewDialingNumber(device);
  return connection;
}

// Wraps the report builder so that a test names just the event and its fields. The monitor's cross
// reference is filled in here, the same for all events of the line.
codec::CSTAMsg Event(CallControlEvents1::ChoiceIdEnum which, testing::CallEventFields fields) {
  return testing::CallControlReport(kCrossRef, which, fields);
}

// Moves the units into a vector one by one, in argument order, which is the order they are later
// sent in. A braced initializer list would copy each message instead.
template <typename... Unit>
std::vector<codec::CSTAMsg> Units(Unit... units) {
  std::vector<codec::CSTAMsg> all;
  (all.push_back(std::move(units)), ...);
  return all;
}

// The node and the host with station 200's line open and monitored.
class TransferConferenceHostTest : public ::testing::Test {
 protected:
  // The order matters: the node has to run before the database is written, because its port goes
  // into the Box row, and database and registry have to be filled before the host starts the
  // provider that reads its setup from them.
  void SetUp() override {
    // The module is loaded into this process and its registration entry point called by name. The
    // handle is not closed, so the code stays mapped for the rest of the process.
    void* linkServer = ::dlopen(KORVANE_ASN1_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(linkServer, nullptr) << ::dlerror();
    using Register = platform::HRESULT (*)();
    ASSERT_EQ(reinterpret_cast<Register>(::dlsym(linkServer, "DllRegisterServer"))(),
              platform::S_OK);
    sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
    settings.logins.push_back(sim::ProviderDirectLogin(settings.logins.at(0)));
    // The monitor start is answered with the two bytes of kCrossRef. The constant has namespace
    // scope, so the lambda needs no capture and the span stays valid for as long as the script may
    // call it.
    script_.Add(testing::AnswerInvokes(71, [](std::int32_t id) {
      return sim::MakeMonitorStartResult(
          id, std::span(reinterpret_cast<const std::uint8_t*>(kCrossRef.data()), 2));
    }));
    // The snapshot is answered with an empty list, so the line starts without calls and the first
    // call of a test finds all slots free. The allocated result passes into the unit that ResultOf
    // makes.
    script_.Add(testing::AnswerInvokes(74, [](std::int32_t id) {
      auto* result = new SnapshotDeviceResult;
      result->crossRefIDorSnapshotData = new SnapshotDeviceResultChoice;
      result->crossRefIDorSnapshotData->choiceId = SnapshotDeviceResultChoice::snapshotDataCid;
      result->crossRefIDorSnapshotData->snapshotData =
          new asn1::AsnList<SnapshotDeviceResponseInfo>;
      return testing::ResultOf(id, 74, result);
    }));
    node_ = std::make_unique<sim::PbxNode>(settings,
                                           std::vector<sim::HandlerFactory>{script_.Handler()});
    // Start returns a value that converts to true on failure, hence the ASSERT_FALSE. The port
    // used on the next line is read after the start.
    ASSERT_FALSE(node_->Start());
    WriteDatabase(node_->port());
    platform::RegKey telephony;
    ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Telephony",
                                       &telephony),
              platform::ERROR_SUCCESS);
    ASSERT_EQ(telephony.SetString("Tapi32Library", KORVANE_TAPI32_LIBRARY),
              platform::ERROR_SUCCESS);
    host::TapiHost::Options options;
    options.provider = KORVANE_XELT3RD_MODULE;
    options.lineDeviceIdBase = kLine;
    options.phoneDeviceIdBase = 20;
    options.serveLocalSocket = false;
    // Idle calls are kept until a test closes them with CloseCall. IdleCall() depends on this: an
    // idle call that still holds its slot is the starting point of the reserved-slot tests.
    options.keepIdleCalls = true;
    auto started = host::TapiHost::Start(options);
    ASSERT_TRUE(started.host) << started.detail;
    host_ = std::move(started.host);
    // Opening the line returns before the line is usable. The test goes on once the line is
    // reported in service and the node has seen the snapshot request, so the start-up exchange
    // lies before the events a test sends.
    ASSERT_EQ(host_->OpenLine(kLine), 0);
    ASSERT_TRUE(host_->WaitForEvent(
        [](const host::HostEvent& e) {
          return e.name == "LINE_LINEDEVSTATE" && e.param1 == tapi::LINEDEVSTATE_INSERVICE;
        },
        kWait));
    ASSERT_TRUE(node_->WaitForUnit(sim::Invoke(74), kWait));
  }
  // Members are destroyed in reverse order, so the address override would go before the host.
  // Shutting the host down here stops it while the override, the node and the script still exist.
  // The check covers a SetUp that ended before the host was made.
  void TearDown() override {
    if (host_) host_->Shutdown();
  }

  // Writes the smallest configuration that gives the provider one line: the TSP row, one box on
  // loopback at the node's port, extension 200 in that box, and the row that links the two. All
  // keys are 1, and the rows refer to each other by them.
  static void WriteDatabase(std::uint16_t nodePort) {
    configdb::CDatabase db;
    db.OpenEx(configdb::DefaultConnectString());
    // The address is bound as a double because 0xC0A8011F is 3232235807, above the 2147483647 a
    // signed 32-bit parameter can hold. A double represents it exactly.
    db.Execute(
        "INSERT INTO TSP (cntTSP, biTSPIPAddress, iSystem, byLink, bTrace, iEstablishCSTAMode, "
        "iEstablishCSTATimeOut) VALUES (1, ?, 3, 9, 1, 3, 5)",
        {static_cast<double>(kPcAddress)});
    db.Execute("INSERT INTO Box (cntBox, iVNode, sIP, iIPPort) VALUES (1, 1, '127.0.0.1', ?)",
               {static_cast<int>(nodePort)});
    db.Execute(
        "INSERT INTO Extension (cntExtension, cntBox, sExtensionId, sName, bFlagDelete) "
        "VALUES (1, 1, '200', 'Extension 200', 0)");
    db.Execute(
        "INSERT INTO TSPLink (cntTsp, cntLink, iType, iFlag, bFlagDelete) VALUES (1, 1, 0, 0, 0)");
  }

  // The line's first call: 200 calls 201, who answers. Its host call id.
  host::CallId ConnectedCall() {
    // The same fields serve the two events reported from 200's side. Service initiated gives the
    // call dial tone, and originated then moves it to proceeding.
    const testing::CallEventFields call{
        .callId = kHeldCall, .device = "200", .subject = "200", .calling = "200", .called = "201"};
    EXPECT_TRUE(node_->Send(Event(kServiceInitiated, call)));
    EXPECT_TRUE(node_->Send(Event(CallControlEvents1::originatedCid, call)));
    // The next two events are reported from 201's side. For the line at 200, delivered at the far
    // end means ringback and established there means connected, the sequence the transfer and
    // conference tests expect for their first call.
    testing::CallEventFields at201 = call;
    at201.device = "201";
    at201.subject = "201";
    EXPECT_TRUE(node_->Send(Event(kDelivered, at201)));
    EXPECT_TRUE(node_->Send(Event(kEstablished, at201)));
    // The condition looks at the state and not at a call id, since the id is what the caller wants
    // to learn. The helper therefore suits the first connected call of a test.
    const auto connected = host_->WaitForEvent(
        [](const host::HostEvent& e) {
          return e.name == "LINE_CALLSTATE" && e.param1 == tapi::LINECALLSTATE_CONNECTED;
        },
        kWait);
    EXPECT_TRUE(connected && connected->call);
    // A function that returns a value cannot use the ASSERT macros, so a failure is recorded by
    // EXPECT and 0 is returned. Callers assert that the id is not 0 before they go on.
    return connected && connected->call ? *connected->call : 0;
  }

  // The line's call in slot 0 gone idle and kept: 203 called and hung up unanswered. Its host
  // call id.
  host::CallId IdleCall() {
    // Here 200 is the called side: delivered offers the call, and clearing 200's connection
    // without an established event makes it idle.
    const testing::CallEventFields call{
        .callId = kIdleCall, .device = "200", .subject = "200", .calling = "203", .called = "200"};
    EXPECT_TRUE(node_->Send(Event(kDelivered, call)));
    EXPECT_TRUE(
        node_->Send(Event(kCleared, {.callId = kIdleCall, .device = "200", .subject = "200"})));
    // As in ConnectedCall, any call that reaches the state matches, so this has to run before
    // another call of the test goes idle. The id is 0 if none does.
    const auto idle = host_->WaitForEvent(
        [](const host::HostEvent& e) {
          return e.name == "LINE_CALLSTATE" && e.param1 == tapi::LINECALLSTATE_IDLE;
        },
        kWait);
    EXPECT_TRUE(idle && idle->call);
    return idle && idle->call ? *idle->call : 0;
  }

  // A request reserves the lowest free slot above the idle call for its call; TAPI closes the
  // idle call before the switch's first events of the request's call, which then must reach
  // the request's call, not come as a new call in the freed slot.
  void ExpectFirstEventsReachTheReservedCall(host::CallId idle, std::int64_t operation,
                                             const std::function<host::Request()>& start,
                                             std::vector<codec::CSTAMsg> first, DWORD state) {
    // The request is answered with a bare result: no event before it and no call id in it. The
    // completion thus arrives while the request's call is still waiting for its first event, the
    // gap in which the idle call is closed.
    script_.Add({testing::InvokeOf(operation),
                 [operation](const codec::CSTAMsg& invoke) {
                   std::vector<codec::CSTAMsg> units;
                   units.push_back(
                       testing::ResultOf(testing::InvokeIdOf(invoke), operation, nullptr));
                   return units;
                 },
                 true});
    // The count is taken after the idle call and any held call have been announced, so a later
    // difference can come just from the request's own events being taken for a new call.
    const std::size_t newCalls = NewCallCount();
    const host::Request request = start();
    ASSERT_NO_FATAL_FAILURE(ExpectCompletes(request));
    // The position of this close is the point of the check. The reservation already lies above the
    // idle call, and now the slot below becomes free, so a search for the lowest free slot would
    // pick the wrong one.
    ASSERT_EQ(host_->CloseCall(idle), 0);
    for (const codec::CSTAMsg& unit : first) ASSERT_TRUE(node_->Send(unit));
    EXPECT_TRUE(WaitForState(request.call, state));
    // Checked after the wait, when the events have been handled; checked earlier, a wrong new call
    // might not have been reported yet.
    EXPECT_EQ(NewCallCount(), newCalls);
  }
  // The make calls' answers in the order they come: the n-th make call gets answers[n]'s
  // unit for its invoke id, and no event.
  using Answer = codec::CSTAMsg (*)(std::int32_t invokeId);
  void AnswerMakeCalls(std::vector<Answer> answers) {
    // The handler is a copyable function object, so the position lives behind a shared pointer and
    // all copies advance the same counter. The final false keeps the handler in the script after
    // the first invoke; a make call beyond the list gets no answer.
    auto next = std::make_shared<std::size_t>(0);
    script_.Add({testing::InvokeOf(kMakeCall),
                 [answers, next](const codec::CSTAMsg& invoke) {
                   std::vector<codec::CSTAMsg> units;
                   if (*next < answers.size())
                     units.push_back(answers[(*next)++](testing::InvokeIdOf(invoke)));
                   return units;
                 },
                 false});
  }
  // The result has no body, so the completion gives no call id. The call's first event has to find
  // its reserved slot in some other way than by the id.
  static codec::CSTAMsg MakeCallDone(std::int32_t invokeId) {
    return testing::ResultOf(invokeId, kMakeCall, nullptr);
  }
  // Two make calls before the switch's first event of either, the idle call below closed in
  // between or not: each reserves a slot of its own, and the first events, sent in the order
  // of the requests, reach the request's own calls, none as a new call.
  void ExpectTwoMakeCallsMeetTheirOwnCalls(bool closeIdleBetween) {
    // With the idle call in slot 0, the first make call takes slot 1. The second takes slot 2, or
    // slot 0 if the idle call was closed in between. In that case slot order and request order are
    // opposite, and the events have to follow the request order.
    const host::CallId idle = IdleCall();
    ASSERT_NE(idle, 0u);
    AnswerMakeCalls({MakeCallDone, MakeCallDone});
    const std::size_t newCalls = NewCallCount();
    const host::Request first = host_->MakeCall(kLine, "201");
    ASSERT_NO_FATAL_FAILURE(ExpectCompletes(first));
    if (closeIdleBetween) {
      ASSERT_EQ(host_->CloseCall(idle), 0);
    }
    const host::Request second = host_->MakeCall(kLine, "202");
    ASSERT_NO_FATAL_FAILURE(ExpectCompletes(second));
    EXPECT_NE(host_->CallHandle(first.call), host_->CallHandle(second.call));
    // The second event is held back until the first call has its dial tone. Each event is so
    // tested against a known state: two reservations open for the first, one for the second.
    ASSERT_TRUE(node_->Send(
        Event(kServiceInitiated, {.callId = kHeldCall, .device = "200", .subject = "200"})));
    EXPECT_TRUE(WaitForState(first.call, tapi::LINECALLSTATE_DIALTONE));
    ASSERT_TRUE(node_->Send(
        Event(kServiceInitiated, {.callId = kConsultCall, .device = "200", .subject = "200"})));
    EXPECT_TRUE(WaitForState(second.call, tapi::LINECALLSTATE_DIALTONE));
    EXPECT_EQ(NewCallCount(), newCalls);
  }
  // Counts the announcements since the host started, including those of calls that the helpers set
  // up. The number means something just in comparison with an earlier count.
  std::size_t NewCallCount() const {
    const std::vector<host::HostEvent> events = host_->Events();
    return std::count_if(events.begin(), events.end(),
                         [](const host::HostEvent& e) { return e.name == "LINE_NEWCALL"; });
  }

  // The consultation's answer: the held event of the call it starts from and the new call's
  // first event come before the result, as the switch sends them.
  void AnswerConsultation(std::vector<codec::CSTAMsg> (*before)()) {
    // The handler serves one consultation. It takes the preceding events as a plain function
    // pointer, so each test can pass a lambda without captures, and appends the result that names
    // the new call by kConsultCall.
    script_.Add({testing::InvokeOf(7),
                 [before](const codec::CSTAMsg& invoke) {
                   std::vector<codec::CSTAMsg> units = before();
                   auto* result = new ConsultationCallResult;
                   result->initiatedCall = Connection(kConsultCall, "200");
                   units.push_back(testing::ResultOf(testing::InvokeIdOf(invoke), 7, result));
                   return units;
                 },
                 true});
  }
  // The transfer's or conference's answer, once: the event, then the result.
  void AnswerJoin(std::int64_t operation, codec::CSTAMsg event, asn1::AsnType* (*result)()) {
    // The handler must be copyable, so the event sits behind a shared pointer and is copied into
    // the answer. The result comes from a function instead, which allocates a fresh object when
    // the invoke arrives, because the unit takes over the pointer.
    const auto shared = std::make_shared<codec::CSTAMsg>(std::move(event));
    script_.Add({testing::InvokeOf(operation),
                 [operation, shared, result](const codec::CSTAMsg& invoke) {
                   std::vector<codec::CSTAMsg> units;
                   units.push_back(*shared);
                   units.push_back(
                       testing::ResultOf(testing::InvokeIdOf(invoke), operation, result()));
                   return units;
                 },
                 true});
  }
  // The consultation call is answered by 202.
  void ConsultationAnswered() {
    // Both events are reported from 202's side, so the consultation call at 200 goes to ringback
    // and then to connected. The asserts leave just this helper; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(node_->Send(Event(kDelivered, {.callId = kConsultCall,
                                               .device = "202",
                                               .subject = "202",
                                               .calling = "200",
                                               .called = "202"})));
    ASSERT_TRUE(node_->Send(Event(kEstablished, {.callId = kConsultCall,
                                                 .device = "202",
                                                 .subject = "202",
                                                 .calling = "200",
                                                 .called = "202"})));
  }

  // Runs a provider entry point that takes a request id, under the given name. Calls opened with
  // NewCall for the request are listed in created; requests that work on existing calls, such as
  // completing a transfer, leave it empty.
  host::Request Start(std::string_view function,
                      const std::function<tapi::LONG(DRV_REQUESTID)>& call,
                      std::vector<host::CallId> created = {}) {
    return host_->Async(function, call, std::move(created));
  }
  // Separates two kinds of failure: a request refused at once shows its return value, while one
  // that was accepted has to complete with 0. Requests expected to fail later call
  // WaitForCompletion themselves.
  void ExpectCompletes(const host::Request& request) {
    ASSERT_TRUE(request.started()) << request.returned;
    EXPECT_EQ(host_->WaitForCompletion(request.id, kWait), 0);
  }
  bool WaitForState(host::CallId call, DWORD state) {
    return host_->WaitForEvent(host::IsCallState(call, state), kWait).has_value();
  }

  // Call states and completions in the order TAPI was told, calls by the names given.
  Told TapiWasTold(const std::map<host::CallId, std::string>& names) const {
    // Each call state becomes the call's name and the state in hex, so a connected call named held
    // reads "held 0x100"; each completion becomes "done" and its result. Other events are left
    // out. A call missing from names shows as "?", so an unexpected call breaks the comparison.
    Told told;
    for (const host::HostEvent& e : host_->Events()) {
      if (e.name == "LINE_CALLSTATE" && e.call) {
        const auto name = names.find(*e.call);
        char text[64];
        std::snprintf(text, sizeof text, " 0x%lx", static_cast<unsigned long>(e.param1));
        told.push_back((name != names.end() ? name->second : "?") + text);
      } else if (e.name == "ASYNC_COMPLETION") {
        told.push_back("done " + std::to_string(e.result));
      }
    }
    return told;
  }

  // Declaration order is also lifetime order: the node holds a handler from the script and is
  // destroyed before it, and the host goes before the node it talks to.
  testing::PbxScript script_;
  std::unique_ptr<sim::PbxNode> node_;
  std::unique_ptr<host::TapiHost> host_;
  platform::FakeHostAddresses pc_{"transfer-pc", {kPcAddress}};
  // Refers to pc_ and so has to follow it. Both are constructed with the fixture, before SetUp
  // starts the host, so the provider finds the fake PC address from the beginning.
  platform::ScopedHostAddressesForTest usePc_{pc_};
};

// Builds the expected entries and must keep the exact format of TapiWasTold, since the two are
// compared as text.
std::string State(const char* call, DWORD state) {
  char text[64];
  std::snprintf(text, sizeof text, "%s 0x%lx", call, static_cast<unsigned long>(state));
  return text;
}

TEST_F(TransferConferenceHostTest, AConsultationTransferEndsBothCalls) {
  const host::CallId held = ConnectedCall();
  ASSERT_NE(held, 0u);
  // Before the consultation, a call for 200 comes in: it must not take the reservation.
  AnswerConsultation([] {
    std::vector<codec::CSTAMsg> units;
    units.push_back(Event(kDelivered, {.callId = std::string("\x05\x03", 2),
                                       .device = "200",
                                       .subject = "200",
                                       .calling = "203",
                                       .called = "200"}));
    units.push_back(
        Event(kHeld, {.callId = kHeldCall, .device = "200", .subject = "200", .cause = 37}));
    units.push_back(
        Event(kServiceInitiated, {.callId = kConsultCall, .device = "200", .subject = "200"}));
    return units;
  });
  // The application's side of the consultation call exists before the request: its TAPI handle
  // goes in, and the provider writes its own handle through hdCallOut. CallHandle(consult->id)
  // reads that one later.
  const auto consult = host_->NewCall(kLine);
  ASSERT_TRUE(consult);
  const host::Request setup =
      Start("TSPI_lineSetupTransfer",
            [&](DRV_REQUESTID id) {
              return host_->tspi().lineSetupTransfer(id, host_->CallHandle(held), consult->htCall,
                                                     consult->hdCallOut, nullptr);
            },
            {consult->id});
  ASSERT_NO_FATAL_FAILURE(ExpectCompletes(setup));
  ASSERT_NO_FATAL_FAILURE(ConsultationAnswered());
  ASSERT_TRUE(WaitForState(consult->id, tapi::LINECALLSTATE_CONNECTED));
  // The incoming call is a call of its own; the consultation kept its reserved handle.
  host::CallId incoming = 0;
  // The incoming call is found by its state, as 203's call is the one still offering; the
  // consultation is connected by now. Were the two mixed up, the handles compared below would be
  // equal.
  for (const host::CallState& call : host_->Calls()) {
    if (call.state == tapi::LINECALLSTATE_OFFERING) incoming = call.id;
  }
  ASSERT_NE(incoming, 0u);
  EXPECT_NE(host_->CallHandle(incoming), host_->CallHandle(consult->id));

  // After the transfer both remaining parties, 201 and 202, stand under the consultation's call id
  // and 200 is not among the entries. The line has no part in the call any more, so both of its
  // calls must go idle.
  AnswerJoin(16,
             testing::TransferredReport(kCrossRef, {.primaryCallId = kHeldCall,
                                                    .primaryDevice = "200",
                                                    .secondaryCallId = kConsultCall,
                                                    .controller = "200",
                                                    .party = "202",
                                                    .entries = {{kConsultCall, "201", "201"},
                                                                {kConsultCall, "202", "202"}}}),
             [] {
               auto* result = new TransferCallResult;
               result->transferredCall = Connection(kConsultCall, "202");
               return static_cast<asn1::AsnType*>(result);
             });
  const host::Request complete = Start("TSPI_lineCompleteTransfer", [&](DRV_REQUESTID id) {
    return host_->tspi().lineCompleteTransfer(id, host_->CallHandle(held),
                                              host_->CallHandle(consult->id), nullptr, nullptr,
                                              tapi::LINETRANSFERMODE_TRANSFER);
  });
  ASSERT_NO_FATAL_FAILURE(ExpectCompletes(complete));
  ASSERT_TRUE(WaitForState(consult->id, tapi::LINECALLSTATE_IDLE));
  // The order follows the units: 203's offer, the hold and the dial tone come before the setup's
  // completion because the node sends those events before the result. For the same reason both
  // idle states precede the second completion.
  EXPECT_EQ(
      TapiWasTold({{held, "held"}, {consult->id, "consult"}, {incoming, "incoming"}}),
      (Told{
          State("held", tapi::LINECALLSTATE_DIALTONE),
          State("held", tapi::LINECALLSTATE_PROCEEDING),
          State("held", tapi::LINECALLSTATE_RINGBACK), State("held", tapi::LINECALLSTATE_CONNECTED),
          State("incoming", tapi::LINECALLSTATE_OFFERING),
          State("held", tapi::LINECALLSTATE_ONHOLDPENDTRANSFER),
          State("consult", tapi::LINECALLSTATE_DIALTONE), "done 0",
          State("consult", tapi::LINECALLSTATE_RINGBACK),
          State("consult", tapi::LINECALLSTATE_CONNECTED), State("held", tapi::LINECALLSTATE_IDLE),
          State("consult", tapi::LINECALLSTATE_IDLE), "done 0"}));
}

TEST_F(TransferConferenceHostTest, AConferenceGrowsToThreePartiesAndShrinksToACall) {
  const host::CallId first = ConnectedCall();
  ASSERT_NE(first, 0u);
  AnswerConsultation([] {
    std::vector<codec::CSTAMsg> units;
    units.push_back(
        Event(kHeld, {.callId = kHeldCall, .device = "200", .subject = "200", .cause = 37}));
    units.push_back(
        Event(kServiceInitiated, {.callId = kConsultCall, .device = "200", .subject = "200"}));
    return units;
  });
  // A conference needs two calls from the application, one for the conference itself and one for
  // the consultation with the next party. Both are passed to the setup request, together with the
  // existing call and a party count of 3.
  const auto conference = host_->NewCall(kLine);
  const auto consult = host_->NewCall(kLine);
  ASSERT_TRUE(conference && consult);
  const host::Request setup =
      Start("TSPI_lineSetupConference",
            [&](DRV_REQUESTID id) {
              return host_->tspi().lineSetupConference(
                  id, host_->CallHandle(first), nullptr, conference->htCall, conference->hdCallOut,
                  consult->htCall, consult->hdCallOut, 3, nullptr);
            },
            {conference->id, consult->id});
  ASSERT_NO_FATAL_FAILURE(ExpectCompletes(setup));
  ASSERT_NO_FATAL_FAILURE(ConsultationAnswered());
  ASSERT_TRUE(WaitForState(consult->id, tapi::LINECALLSTATE_CONNECTED));

  // Unlike the transfer, the conference gets a new call id, and 200 stays among its three parties.
  // The later cleared events have to carry kConferenceCall, as the two earlier ids no longer name
  // the call.
  AnswerJoin(6,
             testing::ConferencedReport(kCrossRef, {.primaryCallId = kHeldCall,
                                                    .primaryDevice = "200",
                                                    .secondaryCallId = kConsultCall,
                                                    .controller = "200",
                                                    .party = "202",
                                                    .entries = {{kConferenceCall, "200", "200"},
                                                                {kConferenceCall, "201", "201"},
                                                                {kConferenceCall, "202", "202"}}}),
             [] {
               auto* result = new ConferenceCallResult;
               result->conferenceCall = Connection(kConferenceCall, "200");
               return static_cast<asn1::AsnType*>(result);
             });
  const host::Request add = Start("TSPI_lineAddToConference", [&](DRV_REQUESTID id) {
    return host_->tspi().lineAddToConference(id, host_->CallHandle(conference->id),
                                             host_->CallHandle(consult->id));
  });
  ASSERT_NO_FATAL_FAILURE(ExpectCompletes(add));
  ASSERT_TRUE(WaitForState(consult->id, tapi::LINECALLSTATE_CONFERENCED));

  // 201 leaves: the conference is down to 202, the line's two-party call; then 200 hangs up.
  ASSERT_TRUE(
      node_->Send(Event(kCleared, {.callId = kConferenceCall, .device = "201", .subject = "201"})));
  ASSERT_TRUE(WaitForState(conference->id, tapi::LINECALLSTATE_IDLE));
  // The consultation call has become the ordinary call with 202 after 201 left, so clearing 200's
  // own connection ends that call. Its idle state is the last thing TAPI is told.
  ASSERT_TRUE(
      node_->Send(Event(kCleared, {.callId = kConferenceCall, .device = "200", .subject = "200"})));
  ASSERT_TRUE(WaitForState(consult->id, tapi::LINECALLSTATE_IDLE));
  // The conference's on-hold state and the first call's conferenced state come after the setup's
  // completion, while the consultation's dial tone comes before it. When 201 leaves, the first
  // call goes idle, the consultation returns from conferenced to connected, and then the
  // conference goes idle.
  EXPECT_EQ(
      TapiWasTold({{first, "first"}, {conference->id, "conference"}, {consult->id, "consult"}}),
      (Told{State("first", tapi::LINECALLSTATE_DIALTONE),
            State("first", tapi::LINECALLSTATE_PROCEEDING),
            State("first", tapi::LINECALLSTATE_RINGBACK),
            State("first", tapi::LINECALLSTATE_CONNECTED),
            State("consult", tapi::LINECALLSTATE_DIALTONE), "done 0",
            State("conference", tapi::LINECALLSTATE_ONHOLDPENDCONF),
            State("first", tapi::LINECALLSTATE_CONFERENCED),
            State("consult", tapi::LINECALLSTATE_RINGBACK),
            State("consult", tapi::LINECALLSTATE_CONNECTED),
            State("conference", tapi::LINECALLSTATE_CONNECTED),
            State("consult", tapi::LINECALLSTATE_CONFERENCED), "done 0",
            State("first", tapi::LINECALLSTATE_IDLE),
            State("consult", tapi::LINECALLSTATE_CONNECTED),
            State("conference", tapi::LINECALLSTATE_IDLE),
            State("consult", tapi::LINECALLSTATE_IDLE)}));
}

TEST_F(TransferConferenceHostTest, AnIncomingCallDuringAMakeCallTakesASlotOfItsOwn) {
  // The switch offers 203's call to 200 before the make call's first event.
  script_.Add(
      {testing::InvokeOf(10),
       [](const codec::CSTAMsg& invoke) {
         std::vector<codec::CSTAMsg> units;
         units.push_back(Event(kDelivered, {.callId = std::string("\x05\x03", 2),
                                            .device = "200",
                                            .subject = "200",
                                            .calling = "203",
                                            .called = "200"}));
         units.push_back(
             Event(kServiceInitiated, {.callId = kHeldCall, .device = "200", .subject = "200"}));
         // This answer does name the call: the result carries the bytes of kHeldCall, the same id
         // as the service initiated event just before it, so event and result must meet in one
         // call.
         const auto* id = reinterpret_cast<const std::uint8_t*>(kHeldCall.data());
         units.push_back(sim::MakeMakeCallResult(testing::InvokeIdOf(invoke), std::span(id, 2)));
         return units;
       },
       true});
  const host::Request made = host_->MakeCall(kLine, "201");
  ASSERT_NO_FATAL_FAILURE(ExpectCompletes(made));
  ASSERT_TRUE(WaitForState(made.call, tapi::LINECALLSTATE_DIALTONE));
  host::CallId incoming = 0;
  for (const host::CallState& call : host_->Calls()) {
    if (call.state == tapi::LINECALLSTATE_OFFERING) incoming = call.id;
  }
  ASSERT_NE(incoming, 0u);
  EXPECT_NE(host_->CallHandle(incoming), host_->CallHandle(made.call));
  // The incoming call is told first and the made call has its dial tone before the completion, as
  // the units were sent. Without an originated event the made call stays at dial tone.
  EXPECT_EQ(TapiWasTold({{made.call, "made"}, {incoming, "incoming"}}),
            (Told{State("incoming", tapi::LINECALLSTATE_OFFERING),
                  State("made", tapi::LINECALLSTATE_DIALTONE), "done 0"}));
}

TEST_F(TransferConferenceHostTest, APickupsCallIsConnectedWhenTheIdleCallBelowWasClosedFirst) {
  const host::CallId idle = IdleCall();
  ASSERT_NE(idle, 0u);
  // A pickup's first event is already established, with 200 answering a call that 203 made to 300.
  // The reserved call therefore goes straight to connected, without dial tone or offering.
  ASSERT_NO_FATAL_FAILURE(ExpectFirstEventsReachTheReservedCall(
      idle, kDirectedPickupCall, [&] { return host_->Pickup(kLine, "300"); },
      Units(Event(kEstablished, {.callId = kPickedCall,
                                 .device = "200",
                                 .subject = "200",
                                 .calling = "203",
                                 .called = "300",
                                 .cause = 11})),
      tapi::LINECALLSTATE_CONNECTED));
}

TEST_F(TransferConferenceHostTest, AMadeCallGetsItsDialToneWhenTheIdleCallBelowWasClosedFirst) {
  const host::CallId idle = IdleCall();
  ASSERT_NE(idle, 0u);
  // The same check for a make call, whose first event is service initiated and whose first state
  // is dial tone.
  ASSERT_NO_FATAL_FAILURE(ExpectFirstEventsReachTheReservedCall(
      idle, kMakeCall, [&] { return host_->MakeCall(kLine, "201"); },
      Units(Event(kServiceInitiated, {.callId = kHeldCall, .device = "200", .subject = "200"})),
      tapi::LINECALLSTATE_DIALTONE));
}

TEST_F(TransferConferenceHostTest, AConsultationGetsItsDialToneWhenTheIdleCallBelowWasClosedFirst) {
  // The idle call has to come first so that it takes the lowest slot and the connected call lies
  // above it. Closing it then frees a slot below both the held call and the consultation.
  const host::CallId idle = IdleCall();
  ASSERT_NE(idle, 0u);
  const host::CallId held = ConnectedCall();
  ASSERT_NE(held, 0u);
  const auto consult = host_->NewCall(kLine);
  ASSERT_TRUE(consult);
  // Two events follow the completion here: the held event belongs to the existing call and the
  // service initiated event to the reserved one. The first must not use up the reservation; the
  // last line of the test checks that it reached the held call.
  ASSERT_NO_FATAL_FAILURE(ExpectFirstEventsReachTheReservedCall(
      idle, kConsultationCall,
      [&] {
        return Start("TSPI_lineSetupTransfer",
                     [&](DRV_REQUESTID id) {
                       return host_->tspi().lineSetupTransfer(id, host_->CallHandle(held),
                                                              consult->htCall, consult->hdCallOut,
                                                              nullptr);
                     },
                     {consult->id});
      },
      Units(Event(kHeld, {.callId = kHeldCall, .device = "200", .subject = "200", .cause = 37}),
            Event(kServiceInitiated, {.callId = kConsultCall, .device = "200", .subject = "200"})),
      tapi::LINECALLSTATE_DIALTONE));
  EXPECT_TRUE(WaitForState(held, tapi::LINECALLSTATE_ONHOLDPENDTRANSFER));
}

TEST_F(TransferConferenceHostTest, TwoQuickMakeCallsEachMeetTheirOwnCall) {
  // The idle call keeps its slot, so slot order and request order agree.
  ASSERT_NO_FATAL_FAILURE(ExpectTwoMakeCallsMeetTheirOwnCalls(false));
}

TEST_F(TransferConferenceHostTest, TwoQuickMakeCallsMeetTheirOwnCallsWhenASlotBelowWasFreed) {
  // Closing the idle call between the requests lets the second one reserve the slot below the
  // first, so matching by the lowest slot would swap the two calls.
  ASSERT_NO_FATAL_FAILURE(ExpectTwoMakeCallsMeetTheirOwnCalls(true));
}

TEST_F(TransferConferenceHostTest, AFailedMakeCallLeavesTheOtherMakeCallsReservation) {
  // The first make call succeeds without an event and keeps its reservation; the second gets an
  // error. The failure may release the second call's reservation and no other.
  AnswerMakeCalls({MakeCallDone, sim::MakeGenericError});
  const std::size_t newCalls = NewCallCount();
  const host::Request first = host_->MakeCall(kLine, "201");
  ASSERT_NO_FATAL_FAILURE(ExpectCompletes(first));
  const host::Request second = host_->MakeCall(kLine, "202");
  ASSERT_TRUE(second.started()) << second.returned;
  EXPECT_EQ(host_->WaitForCompletion(second.id, kWait), tapi::LINEERR_OPERATIONFAILED);
  // The one event sent belongs to the first make call. Had the failure dropped that reservation,
  // the event would come as a new call and raise the count; had the failed call kept its own, two
  // calls would compete for the event.
  ASSERT_TRUE(node_->Send(
      Event(kServiceInitiated, {.callId = kHeldCall, .device = "200", .subject = "200"})));
  EXPECT_TRUE(WaitForState(first.call, tapi::LINECALLSTATE_DIALTONE));
  EXPECT_EQ(NewCallCount(), newCalls);
}

}  // namespace
}  // namespace korvane::provider
