// The host against the test provider: the telephony server's start order, the
// answers it owes inside a callback and the follow-ups it must not make there,
// requests and completions from any thread, and refused providers.
#include "korvane/tapi/host/tapi_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "korvane/tapi/testing/test_provider.h"
#include "korvane/testing/temp_root.h"

namespace korvane::tapi::host {
namespace {

using testing::Completion;
using testing::TestProviderConfig;
using testing::TestProviderControl;

// Every wait in the scenarios uses this limit of ten seconds. A wait that yields nothing by then
// fails the check around it instead of holding up the run.
constexpr std::chrono::milliseconds kWait{10000};

// Loading a file that is already loaded gives back the same object with a higher reference count,
// so this reaches the globals the host drives as long as the host loaded this very file. The
// handle is not closed, which keeps the recorded calls readable after the host has let go of the
// provider.
testing::TestProviderControl& Control() {
  void* handle = ::dlopen(KORVANE_TEST_PROVIDER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  // The symbol is looked up literally, so the provider must export exactly this unmangled name.
  // The cast alone fixes the signature: the compiler will not notice if the two sides come to
  // differ.
  auto control =
      reinterpret_cast<TestProviderControl* (*)()>(::dlsym(handle, "KorvaneTestProviderControl"));
  return *control();
}

// The provider's entries that begin with `prefix`, in order.
std::vector<std::string> CallsStartingWith(const std::string& prefix) {
  std::vector<std::string> calls;
  for (const std::string& call : Control().Calls()) {
    // With position 0, rfind can match only at the start of the string, so this is a prefix test
    // that does not search the rest of the entry.
    if (call.rfind(prefix, 0) == 0) calls.push_back(call);
  }
  return calls;
}

// Gives the position of the first entry that begins with `prefix`, or -1. Since -1 is below every
// real index, an absent entry fails EXPECT_LT on its right side but passes on its left, so
// presence is checked as `EXPECT_LT(-1, index)`.
std::ptrdiff_t IndexOf(const std::vector<std::string>& calls, const std::string& prefix) {
  auto it = std::find_if(calls.begin(), calls.end(),
                         [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
  return it == calls.end() ? -1 : it - calls.begin();
}

// Counts what the host has recorded up to this moment. A scenario that needs a final count has to
// wait for the completion or drain the provider's worker first.
std::size_t CountNamed(const TapiHost& host, const std::string& name) {
  const auto events = host.Events();
  return static_cast<std::size_t>(std::count_if(
      events.begin(), events.end(), [&](const HostEvent& e) { return e.name == name; }));
}

// One row of the table below. `config` is put into the provider before the host starts, `options`
// adjusts how the host starts, and `run` holds the checks.
struct Scenario {
  const char* name;
  TestProviderConfig config;
  // May be null, in which case the host starts with the default options and the test provider's
  // path.
  std::function<void(TapiHost::Options&)> options;
  // Takes the whole start result, not a host, because the rows about refused or failing providers
  // check `error` and `detail` when there is no host.
  std::function<void(TapiHost::StartResult&, TestProviderControl&)> run;
};

// Test names show the scenario's name, not its bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// Returns the host or ends the scenario. ASSERT macros work only in functions that return void, so
// the failure is recorded by EXPECT and the exception then leaves the lambda; the runner catches
// std::runtime_error and carries on with its cleanup.
TapiHost& Started(TapiHost::StartResult& started) {
  EXPECT_TRUE(started.host) << started.detail;
  if (!started.host) throw std::runtime_error("no host");
  return *started.host;
}

// Reports each fault separately with its formatted text. It sees only the events recorded so far,
// so scenarios call it after their last wait.
void NoFaults(const TapiHost& host) {
  for (const HostEvent& event : host.Events()) {
    EXPECT_NE(event.name, "FAULT") << FormatEvent(event);
  }
}

// Builds a configuration that differs from the defaults in the named settings only, as an
// expression that fits inside a table row.
TestProviderConfig With(std::function<void(TestProviderConfig&)> change) {
  TestProviderConfig config;
  change(config);
  return config;
}

// Each row becomes a test of its own: name, provider configuration, start options, checks. An
// ASSERT that fails inside a row's lambda leaves only that lambda, so the runner still shuts the
// host down.
const Scenario kScenarios[] = {
    {"StartsInTheTelephonyServersOrder",
     {},
     [](TapiHost::Options& o) {
       // Bases other than zero keep device ids apart from list positions. Two lines from base 10
       // get the ids 0xA and 0xB, and the one phone from base 20 gets 0x14, as the expected calls
       // below show.
       o.lineDeviceIdBase = 10;
       o.phoneDeviceIdBase = 20;
     },
     [](TapiHost::StartResult& started, TestProviderControl&) {
       Started(started);
       // The whole list is compared, so an extra call fails as much as a misplaced one. The first
       // negotiation names no device, since none has an id yet; TSPI_providerInit then carries the
       // version, provider 1, the bases 10 and 20, and the counts of 2 lines and 1 phone that the
       // enumeration gave.
       EXPECT_EQ(CallsStartingWith("TSPI_"),
                 (std::vector<std::string>{
                     "TSPI_lineNegotiateTSPIVersion 0xFFFFFFFF 0x20000 0x20002",
                     "TSPI_providerEnumDevices 1",
                     "TSPI_providerInit 0x20002 1 10 20 2 1",
                     "TSPI_lineNegotiateTSPIVersion 0xA 0x20000 0x20002",
                     "TSPI_lineNegotiateTSPIVersion 0xB 0x20000 0x20002",
                     "TSPI_phoneNegotiateTSPIVersion 0x14 0x20000 0x20002",
                     "TSPI_providerUIIdentify",
                 }));
       EXPECT_EQ(started.host->Lines().size(), 2u);
       EXPECT_EQ(started.host->Phones().front().id, 20u);
     }},
    {"ShutsDownCallsLinesAndPhonesThenTheProvider",
     {},
     nullptr,
     [](TapiHost::StartResult& started, TestProviderControl&) {
       TapiHost& host = Started(started);
       ASSERT_EQ(host.OpenLine(0), 0);
       ASSERT_EQ(host.OpenPhone(0), 0);
       ASSERT_TRUE(host.MakeCall(0, "200").started());
       // Shut down here so that the calls it makes can be read. The runner calls Shutdown again on
       // the same host, so a second call has to be harmless.
       host.Shutdown();
       const auto calls = CallsStartingWith("TSPI_");
       const auto closeCall = IndexOf(calls, "TSPI_lineCloseCall");
       // The trailing space matters: without it the prefix would also match TSPI_lineCloseCall,
       // which comes earlier.
       const auto closeLine = IndexOf(calls, "TSPI_lineClose ");
       const auto closePhone = IndexOf(calls, "TSPI_phoneClose");
       const auto shutdown = IndexOf(calls, "TSPI_providerShutdown 0x20002 1");
       // Only the first entry needs a presence check. Once its index is at least 0, each later one
       // must be larger and so must be present too.
       EXPECT_LT(-1, closeCall);
       EXPECT_LT(closeCall, closeLine);
       EXPECT_LT(closeLine, closePhone);
       EXPECT_LT(closePhone, shutdown);
       EXPECT_EQ(calls.back(), "TSPI_providerShutdown 0x20002 1");
     }},
    {"ACallIsMadeConnectedAndDropped",
     {},
     nullptr,
     [](TapiHost::StartResult& started, TestProviderControl&) {
       TapiHost& host = Started(started);
       ASSERT_EQ(host.OpenLine(1), 0);
       const Request make = host.MakeCall(1, "200");
       ASSERT_TRUE(make.started());
       // started() says only that the provider accepted the request; its outcome arrives
       // separately as the completion, and the call's progress as state events.
       EXPECT_EQ(host.WaitForCompletion(make.id, kWait), 0);
       ASSERT_TRUE(host.WaitForEvent(IsCallState(make.call, LINECALLSTATE_CONNECTED), kWait));
       LineCallInfoView info;
       ASSERT_EQ(host.CallInfo(make.call, &info), 0);
       EXPECT_EQ(info.calledId, "200");
       ASSERT_TRUE(host.Drop(make.call).started());
       // Drop merely starts a request, so the list of calls is read only after the call's closing
       // has been reported.
       EXPECT_TRUE(host.WaitForEvent(IsNamed("CALL_CLOSED"), kWait));
       EXPECT_TRUE(host.Calls().empty());
       NoFaults(host);
     }},
    {"APickedUpCallIsDialledOn",
     {},
     nullptr,
     [](TapiHost::StartResult& started, TestProviderControl&) {
       TapiHost& host = Started(started);
       ASSERT_EQ(host.OpenLine(1), 0);
       const Request pickup = host.Pickup(1, "201");
       ASSERT_TRUE(pickup.started());
       EXPECT_EQ(host.WaitForCompletion(pickup.id, kWait), 0);
       ASSERT_TRUE(host.WaitForEvent(IsCallState(pickup.call, LINECALLSTATE_CONNECTED), kWait));
       // Dialling goes on with the call that the pickup created, but under a request id of its
       // own, so the two completions are awaited separately.
       const Request dial = host.Dial(pickup.call, "5");
       ASSERT_TRUE(dial.started());
       EXPECT_EQ(host.WaitForCompletion(dial.id, kWait), 0);
       EXPECT_TRUE(host.WaitForEvent(IsCallState(pickup.call, LINECALLSTATE_RINGBACK), kWait));
       const auto calls = CallsStartingWith("TSPI_line");
       // The provider records the request id as the first argument, which ties the entry to this
       // very pickup.
       EXPECT_LT(-1, IndexOf(calls, "TSPI_linePickup " + std::to_string(pickup.id) + " 201"));
       // Digits are the provider's to refuse: the test provider has no generation.
       EXPECT_EQ(host.GenerateDigits(pickup.call, 1, "12"), LINEERR_OPERATIONUNAVAIL);
       NoFaults(host);
     }},
    {"AnIncomingCallIsAnswered",
     {},
     nullptr,
     [](TapiHost::StartResult& started, TestProviderControl& control) {
       TapiHost& host = Started(started);
       ASSERT_EQ(host.OpenLine(0), 0);
       ASSERT_EQ(control.OfferCall(0), 0);
       auto offered = host.WaitForEvent(IsNamed("LINE_NEWCALL"), kWait);
       // Both the event and its call number are optional, and the lines below dereference both, so
       // this has to stop the scenario when either is absent.
       ASSERT_TRUE(offered && offered->call);
       EXPECT_TRUE(host.WaitForEvent(IsCallState(*offered->call, LINECALLSTATE_OFFERING), kWait));
       ASSERT_TRUE(host.Answer(*offered->call).started());
       EXPECT_TRUE(host.WaitForEvent(IsCallState(*offered->call, LINECALLSTATE_CONNECTED), kWait));
       NoFaults(host);
     }},
    {"NewCallInsideMakeCallGetsItsHandleBeforeTheCallbackReturns",
     With([](TestProviderConfig& c) { c.newCallInsideMakeCall = true; }), nullptr,
     [](TapiHost::StartResult& started, TestProviderControl& control) {
       TapiHost& host = Started(started);
       ASSERT_EQ(host.OpenLine(0), 0);
       ASSERT_TRUE(host.MakeCall(0, "200").started());
       // Read straight after MakeCall, with no wait: the provider must already have got the host's
       // handle by the time its callback returned. A handle assigned later by another thread would
       // be too late.
       EXPECT_NE(control.HostHandleOf(1), nullptr);
       EXPECT_EQ(IndexOf(control.Calls(), "LINE_NEWCALL answered with a handle") >= 0, true);
       // Two calls: the one made here and the one the provider announced while making it.
       EXPECT_EQ(host.Calls().size(), 2u);
     }},
    {"LineCreateUnderTheProvidersLockReachesCreateLineDeviceAfterTheCallbackReturned",
     {},
     nullptr,
     [](TapiHost::StartResult& started, TestProviderControl& control) {
       TapiHost& host = Started(started);
       // No line is named because the new one does not exist yet. The parameters are the
       // provider's id 1 and its temporary device id 77; the event is sent while the provider
       // holds its lock, so a call back into the provider from inside the callback would re-enter
       // it.
       control.SendLineEvent(std::nullopt, LINE_CREATE, 1, 77, 0, /*underLock=*/true);
       auto created = host.WaitForEvent(IsNamed("LINE_CREATED"), kWait);
       ASSERT_TRUE(created);
       EXPECT_EQ(created->line, 2u);
       EXPECT_EQ(created->result, 0);
       EXPECT_NE(created->thread, std::this_thread::get_id());
       const auto calls = control.Calls();
       // Message 19 is LINE_CREATE. The provider is told that its temporary id 77 is now device 2,
       // and only once the callback has returned.
       EXPECT_LT(IndexOf(calls, "returned message 19"),
                 IndexOf(calls, "TSPI_providerCreateLineDevice 77 2"));
       EXPECT_EQ(IndexOf(calls, "REENTERED"), -1);
       EXPECT_EQ(host.OpenLine(2), 0);
     }},
    {"LineCloseFromTheProviderClosesTheLineAndItsCallsLater",
     {},
     nullptr,
     [](TapiHost::StartResult& started, TestProviderControl& control) {
       TapiHost& host = Started(started);
       ASSERT_EQ(host.OpenLine(0), 0);
       ASSERT_TRUE(host.MakeCall(0, "200").started());
       // The line and its call are both open at this point, so the host owes the provider two
       // closes, neither of which it may make inside the callback.
       control.SendLineEvent(0, LINE_CLOSE, 0, 0, 0, /*underLock=*/true);
       ASSERT_TRUE(host.WaitForEvent(IsNamed("LINE_CLOSED"), kWait));
       const auto calls = control.Calls();
       // Message 3 is LINE_CLOSE. The order is callback returned, call closed, line closed; a call
       // has to go before the line it is on.
       EXPECT_LT(IndexOf(calls, "returned message 3"), IndexOf(calls, "TSPI_lineCloseCall"));
       EXPECT_LT(IndexOf(calls, "TSPI_lineCloseCall"), IndexOf(calls, "TSPI_lineClose "));
       EXPECT_EQ(IndexOf(calls, "REENTERED"), -1);
       EXPECT_FALSE(host.Lines()[0].open);
     }},
    {"PhoneCreateAndPhoneCloseAreFollowedUpLater",
     {},
     nullptr,
     [](TapiHost::StartResult& started, TestProviderControl& control) {
       TapiHost& host = Started(started);
       control.SendPhoneEvent(std::nullopt, PHONE_CREATE, 1, 5, 0, /*underLock=*/true);
       auto created = host.WaitForEvent(IsNamed("PHONE_CREATED"), kWait);
       ASSERT_TRUE(created);
       // There is one phone at the start, phone 0, so the created one becomes phone 1 in place of
       // the temporary id 5.
       EXPECT_EQ(created->phone, 1u);
       // The phone has to be open first, or the close below would have nothing to follow up.
       ASSERT_EQ(host.OpenPhone(1), 0);
       control.SendPhoneEvent(1, PHONE_CLOSE, 0, 0, 0, /*underLock=*/true);
       ASSERT_TRUE(host.WaitForEvent(IsNamed("PHONE_CLOSED"), kWait));
       EXPECT_FALSE(host.Phones()[1].open);
       const auto calls = control.Calls();
       EXPECT_LT(IndexOf(calls, "returned message 20"),
                 IndexOf(calls, "TSPI_providerCreatePhoneDevice 5 1"));
       EXPECT_EQ(IndexOf(calls, "REENTERED"), -1);
     }},
    {"ACompletionBeforeMakeCallReturnsCompletesTheRequestOnce",
     With([](TestProviderConfig& c) { c.completion = Completion::kInside; }), nullptr,
     [](TapiHost::StartResult& started, TestProviderControl&) {
       TapiHost& host = Started(started);
       ASSERT_EQ(host.OpenLine(0), 0);
       const Request make = host.MakeCall(0, "200");
       // The completion has already arrived by now, yet the provider still returns the request id,
       // and the host must accept both orders.
       ASSERT_EQ(make.returned, static_cast<LONG>(make.id));
       EXPECT_EQ(host.WaitForCompletion(make.id, kWait), 0);
       EXPECT_EQ(CountNamed(host, "ASYNC_COMPLETION"), 1u);
       // The completion came before MakeCall returned, so finishing the request early must not
       // lose the provider's handle for the call.
       EXPECT_NE(host.CallHandle(make.call), nullptr);
       EXPECT_TRUE(host.WaitForEvent(IsCallState(make.call, LINECALLSTATE_CONNECTED), kWait));
       NoFaults(host);
     }},
    {"ASecondCompletionOfARequestIsAFault",
     With([](TestProviderConfig& c) { c.completeTwice = true; }), nullptr,
     [](TapiHost::StartResult& started, TestProviderControl& control) {
       TapiHost& host = Started(started);
       ASSERT_EQ(host.OpenLine(0), 0);
       const Request make = host.MakeCall(0, "200");
       // Draining the worker first lets the second completion arrive; otherwise the fault count
       // below could be read too early.
       control.DrainWorker();
       EXPECT_EQ(host.WaitForCompletion(make.id, kWait), 0);
       EXPECT_EQ(CountNamed(host, "ASYNC_COMPLETION"), 1u);
       EXPECT_EQ(CountNamed(host, "FAULT"), 1u);
     }},
    {"PendingRequestsKeepTheirIdsAndCompleteInAnyOrder",
     With([](TestProviderConfig& c) { c.completion = Completion::kNever; }), nullptr,
     [](TapiHost::StartResult& started, TestProviderControl& control) {
       TapiHost& host = Started(started);
       ASSERT_EQ(host.OpenLine(0), 0);
       const Request first = host.MakeCall(0, "201");
       const Request second = host.MakeCall(0, "202");
       ASSERT_TRUE(first.started() && second.started());
       EXPECT_NE(first.id, second.id);
       EXPECT_EQ(control.HeldRequests(), (std::vector<DRV_REQUESTID>{first.id, second.id}));
       // Completed in the reverse of the order they were made, with different results, so a mix-up
       // between the two requests would show.
       control.Complete(second.id, LINEERR_CALLUNAVAIL);
       control.Complete(first.id, 0);
       EXPECT_EQ(host.WaitForCompletion(second.id, kWait), LINEERR_CALLUNAVAIL);
       EXPECT_EQ(host.WaitForCompletion(first.id, kWait), 0);
       // The call of the failed request never existed for the provider.
       EXPECT_FALSE(host.Call(second.call));
       EXPECT_TRUE(host.Call(first.call));
       // A completed id is not handed out again for the next request, so a late completion cannot
       // be taken for a newer request's.
       EXPECT_NE(host.MakeCall(0, "203").id, second.id);
     }},
    {"ACompletionOfNoPendingRequestIsAFault",
     {},
     nullptr,
     [](TapiHost::StartResult& started, TestProviderControl& control) {
       TapiHost& host = Started(started);
       // No request was made, so id 999 matches nothing. The host must report a fault that names
       // the id and record no completion.
       control.Complete(999, 0);
       auto fault = host.WaitForEvent(IsNamed("FAULT"), kWait);
       ASSERT_TRUE(fault);
       EXPECT_NE(fault->text.find("request 999"), std::string::npos);
       EXPECT_EQ(CountNamed(host, "ASYNC_COMPLETION"), 0u);
     }},
    {"AMissingOptionalExportAnswersOperationUnavail",
     {},
     nullptr,
     [](TapiHost::StartResult& started, TestProviderControl&) {
       TapiHost& host = Started(started);
       // Async passes a new request id to the function and keeps what it returns. The entry can be
       // called even though the provider lacks the export, and it answers with an error instead of
       // a null pointer call.
       const Request swap = host.Async("TSPI_lineSwapHold", [&](DRV_REQUESTID id) {
         return host.tspi().lineSwapHold(id, nullptr, nullptr);
       });
       EXPECT_EQ(swap.returned, LINEERR_OPERATIONUNAVAIL);
       // The phone functions answer from their own error family, so the code is the PHONEERR one.
       EXPECT_EQ(host.tspi().phoneSetLamp(1, nullptr, 0, 0), PHONEERR_OPERATIONUNAVAIL);
       EXPECT_FALSE(host.provider().Has("TSPI_lineSwapHold"));
       EXPECT_TRUE(host.provider().Has("TSPI_lineMakeCall"));
     }},
    {"ABrokenLineDevCapsIsReportedNotRead",
     With([](TestProviderConfig& c) { c.badLineName = true; }), nullptr,
     [](TapiHost::StartResult& started, TestProviderControl&) {
       TapiHost& host = Started(started);
       LineDevCapsView caps;
       // The query itself succeeds. Only the broken name is left empty, and the fault says which
       // structure and field it was.
       ASSERT_EQ(host.LineDevCaps(0, &caps), 0);
       EXPECT_EQ(caps.lineName, "");
       auto fault = host.WaitForEvent(IsNamed("FAULT"), kWait);
       ASSERT_TRUE(fault);
       EXPECT_NE(fault->text.find("LINEDEVCAPS LineName"), std::string::npos) << fault->text;
     }},
    {"LineRemoveMarksTheLineGone",
     {},
     nullptr,
     [](TapiHost::StartResult& started, TestProviderControl& control) {
       TapiHost& host = Started(started);
       control.SendLineEvent(std::nullopt, LINE_REMOVE, 1, 0, 0, false);
       // Checked without a wait, so the mark has to be set before the event call returns. The line
       // keeps its place in the list, and opening it is refused by its number.
       EXPECT_TRUE(host.Lines()[1].removed);
       EXPECT_EQ(host.OpenLine(1), LINEERR_BADDEVICEID);
     }},
    {"AFailingProviderInitEndsTheStartWithItsError",
     With([](TestProviderConfig& c) { c.failures["TSPI_providerInit"] = LINEERR_OPERATIONFAILED; }),
     nullptr,
     [](TapiHost::StartResult& started, TestProviderControl&) {
       EXPECT_FALSE(started.host);
       EXPECT_EQ(started.error, LINEERR_OPERATIONFAILED);
       EXPECT_EQ(started.detail, "TSPI_providerInit: LINEERR_OPERATIONFAILED");
       // A provider whose initialisation failed was not started, so it must not be shut down
       // either.
       EXPECT_TRUE(CallsStartingWith("TSPI_providerShutdown").empty());
     }},
    {"AGroupWritableProviderFileIsRefused",
     {},
     [](TapiHost::Options& o) {
       const auto copy = korvane::testing::CurrentTestRoot() / "provider.so";
       // The copy is the same working library, so what sets it apart is its place and its mode of
       // 0664, which lets the group write to it.
       std::filesystem::copy_file(KORVANE_TEST_PROVIDER_LIBRARY, copy);
       ::chmod(copy.c_str(), 0664);
       o.provider = copy;
     },
     [](TapiHost::StartResult& started, TestProviderControl&) {
       EXPECT_FALSE(started.host);
       EXPECT_EQ(started.error, LINEERR_NODRIVER);
       EXPECT_NE(started.detail.find("not a trusted library path"), std::string::npos);
     }},
    {"AProviderWithoutAMandatoryExportIsRefused",
     {},
     [](TapiHost::Options& o) { o.provider = KORVANE_TEST_UI; },
     [](TapiHost::StartResult& started, TestProviderControl&) {
       EXPECT_FALSE(started.host);
       EXPECT_EQ(started.error, LINEERR_NODRIVER);
       // The text lists several of the absent exports together, not just the first one found.
       EXPECT_NE(started.detail.find("lacks TSPI_lineClose, TSPI_lineNegotiateTSPIVersion"),
                 std::string::npos)
           << started.detail;
     }},
};

class HostScenario : public ::testing::TestWithParam<Scenario> {};

// Runs one row. The provider is reset before the start because the start already reads the
// configuration and records calls. Whatever the row does, the host is shut down and the provider's
// worker drained last, so that nothing left over from this row reaches the next one.
TEST_P(HostScenario, Runs) {
  const Scenario& scenario = GetParam();
  TestProviderControl& control = Control();
  control.Reset(scenario.config);
  TapiHost::Options options;
  options.provider = KORVANE_TEST_PROVIDER_LIBRARY;
  // Applied after the default provider path is set, so a row can replace that path with its own.
  if (scenario.options) scenario.options(options);
  TapiHost::StartResult started = TapiHost::Start(options);
  try {
    scenario.run(started, control);
  } catch (const std::runtime_error&) {
  }
  if (started.host) started.host->Shutdown();
  control.DrainWorker();
}

// The row's name becomes part of the test's name, so GoogleTest requires it to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(TestProvider, HostScenario, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::tapi::host
