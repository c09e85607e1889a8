// Loading the extension library by node type with its entry points, the calls into it, and
// its callbacks from a thread of its own, with a real registry file naming the directory.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "extension_fixture.h"
#include "korvane/codec.h"
#include "korvane/codec_testing/hex.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_extension/extension_library.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/testing/case_name.h"

namespace korvane::provider {
namespace {

namespace fs = std::filesystem;

// Without the "lib" prefix and the ".so" suffix, which Install adds.
constexpr const char* kWholeLibrary = "korvane-test-extension";

// The value of loads is expected both as the result of PlimBox_Load and as bExtendedServices
// afterwards.
struct LoadCase {
  std::string name;
  tapi::DWORD dwSystem;
  std::string build;  // installed under both library names
  bool loads;
};

std::vector<LoadCase> LoadCases() {
  std::vector<LoadCase> cases = {
      {"node_type_2_with_every_entry_point", 2, kWholeLibrary, true},
      {"node_type_3_with_every_entry_point", 3, kWholeLibrary, true},
      {"node_type_5_without_MonitorStart", 5, "korvane-test-extension-without-fn_xlt_MonitorStart",
       false},
      {"node_type_1_loads_nothing", 1, kWholeLibrary, false},
      {"node_type_4_loads_nothing", 4, kWholeLibrary, false},
  };
  // Adds one case per entry point, with a build that lacks just that one, so a new name in the
  // table also needs its own test build.
  for (const ExtensionEntryName& entry : kExtensionEntryNames) {
    cases.push_back({std::string("node_type_2_without_") + entry.name, 2,
                     std::string("korvane-test-extension-without-") + entry.name, false});
  }
  return cases;
}

class LoadingTest : public ExtensionTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadingTest, LoadsByNodeTypeAndNeedsEveryEntryPoint) {
  const LoadCase& c = GetParam();
  Core().XeltCfg.dwSystem = c.dwSystem;
  // Must be set before the load, because ResolveEntryPoints reads it to decide which names are
  // required.
  Core().bPhase3Csta = Phase3CstaOfSystem(c.dwSystem);
  // Both names get the same build, so the name chosen by node type alone decides which file is
  // opened.
  Install(c.build, "libKavex3.so");
  Install(c.build, "libKavexV.so");

  EXPECT_EQ(PlimBox_Load(), c.loads);
  EXPECT_EQ(Core().bExtendedServices, c.loads);
  const std::string_view loaded = ExtensionLibraryName(c.dwSystem);
  // Node types 1 and 4: neither file may be opened, although both are there, and no event is
  // written.
  if (loaded.empty()) {
    EXPECT_TRUE(events_.Records().empty());
    EXPECT_EQ(LoadedHandle("libKavex3.so"), nullptr);
    EXPECT_EQ(LoadedHandle("libKavexV.so"), nullptr);
    return;
  }
  // A library missing an entry point is still loaded (and reported) until the unload.
  ASSERT_EQ(EventIds(), std::vector<std::uint32_t>{4001});
  EXPECT_EQ(events_.Records()[0].category, 12);
  // rfind from position 0 is a prefix test; the address behind the colon differs from run to run,
  // so it is not compared.
  EXPECT_EQ(events_.Records()[0].strings.at(0).rfind(std::string(loaded) + ": ", 0), 0u);
  EXPECT_NE(LoadedHandle(loaded), nullptr);
  // Without the library's whole set nothing is called.
  EXPECT_EQ(fn_xlt_MonitorClear(0), c.loads ? 1 : 0);
  // The call list can be read even from a library that failed to resolve, since its handle stays
  // open.
  EXPECT_EQ(LibraryCalls(loaded).size(), c.loads ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(NodeTypes, LoadingTest, ::testing::ValuesIn(LoadCases()),
                         korvane::testing::CaseNames(&LoadCase::name));

using LibraryTest = ExtensionTest;

// Nothing is installed, so the load finds no file and each wrapper has to give its own fallback:
// false, an error code or 0.
TEST_F(LibraryTest, WithoutALibraryEveryCallIsSkipped) {
  EXPECT_FALSE(PlimBox_Load());
  EXPECT_FALSE(Core().bExtendedServices);
  EXPECT_TRUE(events_.Records().empty());
  EXPECT_FALSE(fn_xlt_lineOpenAndSelectExtVersion(0, 0x30000));
  EXPECT_FALSE(fn_xlt_phoneOpenAndSelectExtVersion(0, 0x30000));
  EXPECT_EQ(fn_xlt_lineDevSpecific(0, 7, nullptr, 0), tapi::LINEERR_OPERATIONFAILED);
  EXPECT_EQ(fn_xlt_lineDevSpecificFeature(0, 7, 1, nullptr, 0), tapi::LINEERR_OPERATIONFAILED);
  EXPECT_EQ(fn_xlt_phoneDevSpecific(0, 7, nullptr, 0), tapi::PHONEERR_OPERATIONFAILED);
  EXPECT_FALSE(fn_xlt_MonitorStop(0, "100"));
  EXPECT_EQ(fn_xlt_MonitorClear(0), 0);
  // Unloading with nothing loaded counts as success.
  EXPECT_TRUE(PlimBox_UnLoad());
}

TEST_F(LibraryTest, CallsReachTheLibraryWithTheirArguments) {
  // Node type 5 selects libKavexV.so and also brings the device lookup, seen as "lookup" in the
  // recorded calls.
  Core().XeltCfg.dwSystem = 5;
  Install(kWholeLibrary, "libKavexV.so");
  ASSERT_TRUE(PlimBox_Load());
  // Recorded as "1AB": the bytes are written in hexadecimal without leading zeros.
  const unsigned char crossRef[] = {0x01, 0xAB};
  char params[4] = {};
  EXPECT_TRUE(fn_xlt_lineOpenAndSelectExtVersion(1, 0x40000));
  EXPECT_TRUE(fn_xlt_phoneOpenAndSelectExtVersion(1, 0x40000));
  // The test library answers with the request ID, so 21 coming back shows that its return value is
  // passed through unchanged.
  EXPECT_EQ(fn_xlt_lineDevSpecific(1, 21, params, sizeof params), 21);
  EXPECT_EQ(fn_xlt_lineDevSpecificFeature(1, 22, 9, params, sizeof params), 22);
  EXPECT_EQ(fn_xlt_phoneDevSpecific(1, 23, params, sizeof params), 23);
  EXPECT_TRUE(fn_xlt_MonitorStart(1, "4711", crossRef, sizeof crossRef));
  EXPECT_TRUE(fn_xlt_MonitorStop(1, "4711"));
  EXPECT_EQ(
      LibraryCalls("libKavexV.so"),
      (std::vector<std::string>{
          "fn_xlt_lineOpenAndSelectExtVersion(1,40000,lookup)",
          "fn_xlt_phoneOpenAndSelectExtVersion(1,40000,lookup)", "fn_xlt_lineDevSpecific(1,21,4)",
          "fn_xlt_lineDevSpecificFeature(1,22,9,4)", "fn_xlt_phoneDevSpecific(1,23,4)",
          "fn_xlt_MonitorStart(1,4711,1AB)", "fn_xlt_MonitorStop(1,4711)"}));

  // Node types other than 3 and 5 get no device lookup.
  Core().XeltCfg.dwSystem = 2;
  // The library is not loaded again, so the changed record shows that the lookup is chosen at each
  // open call.
  EXPECT_TRUE(fn_xlt_lineOpenAndSelectExtVersion(0, 0x30000));
  EXPECT_EQ(LibraryCalls("libKavexV.so").back(),
            "fn_xlt_lineOpenAndSelectExtVersion(0,30000,no lookup)");
}

// Follows the expiry from the link layer through the fixture's ClearMonitors into the library; the
// single recorded entry shows that it arrives just once.
TEST_F(LibraryTest, AHeartbeatExpiryClearsTheSwitchsMonitorsOnce) {
  Install(kWholeLibrary, "libKavex3.so");
  ASSERT_TRUE(PlimBox_Load());
  GiveLinkObject(0);
  LinkLayer().LinkEstablished[0] = 1;
  TimeOut(TIMERMSG_HEARTBEAT);
  EXPECT_EQ(LibraryCalls("libKavex3.so"), std::vector<std::string>{"fn_xlt_MonitorClear(0)"});
}

// What the library's own thread saw.
struct ThreadRun {
  std::thread::id thread;
  tapi::BOOL completed = 0;
  tapi::BOOL raised = 0;
  tapi::BOOL sent = 0;
  tapi::DWORD lookedUp = 0;
  const codec::CSTAMsg* message = nullptr;
  // Atomic because the test reads it while the library's thread may be running; the other results
  // are read only after the join.
  std::atomic<bool> done{false};
};

// Global because the event procedure gets no context pointer through which it could reach the
// test.
std::vector<std::string> extLineEvents;

void RecordExtLineEvent(tapi::HTAPILINE, tapi::HTAPICALL, tapi::DWORD message,
                        tapi::DWORD_PTR param1, tapi::DWORD_PTR, tapi::DWORD_PTR) {
  // TAPI's callbacks run under the provider lock, on whatever thread.
  const bool locked = Core().CRITICALSECTIONFORALLTSPIAPI.DepthHeldByCurrentThread() > 0;
  extLineEvents.push_back(std::to_string(message) + "," + std::to_string(param1) +
                          (locked ? " locked" : " unlocked"));
}

// Runs on the library's thread and keeps the results for later, so that the expectations are
// checked on the test's own thread.
void RunCallbacks(const TestExtensionCallbacks* callbacks, void* context) {
  auto& run = *static_cast<ThreadRun*>(context);
  run.thread = std::this_thread::get_id();
  run.completed = callbacks->lineCompletion(0, 31, 0);
  run.raised = callbacks->lineDevSpecific(0, 5, 6, 7);
  run.sent = callbacks->send(0, run.message);
  // 1234 marks that no lookup was handed over, as opposed to a lookup that found no switch.
  run.lookedUp = callbacks->deviceLookup != nullptr ? callbacks->deviceLookup("100") : 1234;
  // Set last, so a false value means that the callbacks have not all returned.
  run.done = true;
}

TEST_F(LibraryTest, CallbacksFromTheLibrarysThreadWaitForTheProviderLock) {
  Install(kWholeLibrary, "libKavex3.so");
  ASSERT_TRUE(PlimBox_Load());
  Core().ExtLineTable[0] = std::make_unique<EXT_LINE_STRUCTURE>();
  Core().ExtLineTable[0]->lpfnEventProc = &RecordExtLineEvent;
  Core().ExtLineTable[0]->dwExtVersion = 0x30000;
  extLineEvents.clear();
  FakeLinkObject& object = GiveLinkObject(0);
  LinkLayer().LinkEstablished[0] = 1;
  Core().XeltCfg.dwAsn1QueueMaxInvokePercentage = 90;
  // This call hands the library its callbacks, so it has to come before the thread that uses them
  // is started.
  ASSERT_TRUE(fn_xlt_lineOpenAndSelectExtVersion(0, 0x30000));

  const auto octets = korvane::testing::Hex("A4 05 05 00 80 01 02");
  codec::CSTAMsg reject;
  ASSERT_TRUE(codec::DecodeMessage(reject, octets.data(), octets.size()));
  ThreadRun run;
  run.message = &reject;
  {
    // Taken before the thread starts, so that its first callback already meets a held lock.
    std::lock_guard held(Core().CRITICALSECTIONFORALLTSPIAPI);
    StartLibraryThread("libKavex3.so", &RunCallbacks, &run);
    // Nothing of the provider's is touched while this thread holds the lock.
    EXPECT_TRUE(Completions().empty());
    EXPECT_FALSE(run.done);
  }
  // Comes after the lock is released: joining while holding it would wait for a thread that is
  // itself waiting for the lock.
  JoinLibraryThread("libKavex3.so");

  ASSERT_TRUE(run.done);
  EXPECT_NE(run.thread, std::this_thread::get_id());
  EXPECT_TRUE(run.completed);
  EXPECT_TRUE(run.raised);
  EXPECT_TRUE(run.sent);
  EXPECT_EQ(run.lookedUp, 1234u) << "node type 2 hands over no device lookup";
  EXPECT_EQ(Completions(), (std::vector<std::pair<tapi::DWORD, tapi::LONG>>{{31, 0}}));
  // Message 4 with first parameter 5, the value given to lineDevSpecific, raised while the
  // library's thread held the provider lock.
  EXPECT_EQ(extLineEvents, std::vector<std::string>{"4,5 locked"});
  ASSERT_EQ(object.SentUnits().size(), 1u);
  EXPECT_EQ(object.SentUnits()[0].octets, octets);

  EXPECT_TRUE(PlimBox_UnLoad());
  EXPECT_FALSE(Core().bExtendedServices);
  // The lookup finds nothing, so the provider's reference was the last one and the library has
  // really left the process.
  EXPECT_EQ(LoadedHandle("libKavex3.so"), nullptr) << "unloaded";
}

TEST_F(LibraryTest, AGroupWritableLibraryIsRefused) {
  // The build and name are those that load elsewhere in these tests; only the group write bit
  // differs, so it must be what causes the refusal.
  Install(kWholeLibrary, "libKavex3.so", fs::perms::owner_all | fs::perms::group_write);
  EXPECT_FALSE(PlimBox_Load());
  EXPECT_FALSE(Core().bExtendedServices);
  // The refusal comes before there is a handle, so no load event is written.
  EXPECT_TRUE(events_.Records().empty());
  EXPECT_EQ(LoadedHandle("libKavex3.so"), nullptr);
}

}  // namespace
}  // namespace korvane::provider
