// Every builder over a whole link: the real link server registered in the test's root,
// switch 0 connected over loopback TCP to the simulated PBX node, which decodes each frame.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "all_builders.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/bstr.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/request_ids.h"
#include "korvane/provider_link/send_out.h"
#include "link_seams_recorder.h"
#include "request_fixture.h"

namespace korvane::provider {
namespace {

namespace sim = pbx_node_sim;

// Milliseconds allowed for the dispatch thread to come up, the same five seconds the polling
// helpers below use.
constexpr tapi::DWORD kWait = 5000;

// A bounded wait for what the dispatch thread does; it ends as soon as `done` holds.
bool Eventually(const std::function<bool()>& done) {
  // The deadline runs on real time because the condition is fulfilled by another thread. The
  // condition is tested before the deadline, so one that already holds returns without a sleep.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The connector asks for the association once the link is up.
bool AssociationAsked() {
  // With position 0, rfind is a prefix test, so whatever text the recorder appends after the
  // switch number does not matter.
  for (const std::string& call : LinkSeamsRecorder::Calls()) {
    if (call.rfind("SendAssociationRequest(0)", 0) == 0) return true;
  }
  return false;
}

class LinkRequests : public ProviderLinkTest {
 protected:
  // The link server paces its sends on the platform clock: time passes while the node waits.
  std::optional<sim::ReceivedUnit> WaitForInvoke(sim::PbxNode& node, int operation) {
    // Two clocks run here: the deadline is real time, while each failed wait of 1 ms moves clock_
    // on by 100 ms. Without that step the paced sends would stand still and the later invokes
    // would not arrive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      auto received = node.WaitForUnit(sim::Invoke(operation), std::chrono::milliseconds(1));
      if (received) return received;
      clock_.Advance(std::chrono::milliseconds(100));
    }
    return std::nullopt;
  }

  void SetUp() override {
    // RTLD_NOW resolves the module's symbols at once, so a missing one fails here with dlerror's
    // text and not in the middle of the test. The handle is not closed, so the server's code stays
    // loaded for the objects made from it.
    void* module = ::dlopen(KORVANE_ASN1_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto registerServer =
        reinterpret_cast<platform::HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), platform::S_OK);
    // The test compares ids with 1, 2, 3 and so on, so the count must start afresh.
    ResetInvokeIdCounterForTest();
  }
  // Runs after a failed ASSERT too, so the dispatch thread does not outlive a test that returned
  // early.
  void TearDown() override { ReleaseDispatchThread(); }
};

TEST_F(LinkRequests, ThePbxDecodesEveryRequestInInvokeIdOrder) {
  sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
  settings.logins = {{"USER", "secret"}};
  sim::PbxNode node(settings);
  ASSERT_FALSE(node.Start());
  ASSERT_TRUE(CreateDispatchThread());
  ASSERT_TRUE(WaitForDispatchThreadRunning(kWait));
  {
    // The inner scope gives up the link object and the address string before the waits begin.
    platform::ComPtr<link::IAsn1Connection> object = LinkObjectOf(0);
    ASSERT_TRUE(object);
    ASSERT_EQ(object->put_CstaPhase(3), platform::S_OK);
    platform::UniqueBstr address(platform::BstrFromAnsi("127.0.0.1"));
    ASSERT_EQ(object->ReqTcpConnection(node.port(), address.get()), platform::S_OK);
  }
  ASSERT_TRUE(node.WaitForLinks(1));
  ASSERT_TRUE(Eventually(AssociationAsked));

  // LinkSeamsRecorder only shows that the association was asked for, so the test encodes and sends
  // the AARQ itself, with the login configured above.
  const sim::Octets aarq = sim::EncodeUnit(sim::MakeAarq("USER", "secret"));
  ASSERT_TRUE(
      SendOutCstaData(aarq.data(), static_cast<std::int32_t>(aarq.size()), 0, ASN1_REQID_AARQ));
  // Waiting for the AARQ here keeps it ahead of the invokes.
  ASSERT_TRUE(node.WaitForUnit(sim::Acse(sim::AcseKind::kAarq)).has_value());

  std::vector<tapi::DWORD> invokeIds;
  {
    // One hold of the lock covers all the builders, so another thread that takes the lock before
    // sending cannot draw an id in between.
    std::lock_guard lock(Core().CRITICALSECTIONFORALLTSPIAPI);
    for (const BuilderCall& builder : AllBuilders()) invokeIds.push_back(builder.send(0));
  }
  // The first builder must have got id 1, the second id 2. The node is asked by operation, and the
  // id inside the decoded unit then ties it to that builder's call.
  for (std::size_t i = 0; i < AllBuilders().size(); ++i) {
    const BuilderCall& builder = AllBuilders()[i];
    EXPECT_EQ(invokeIds[i], i + 1) << builder.name;
    const auto received = WaitForInvoke(node, builder.operation);
    ASSERT_TRUE(received.has_value()) << builder.name;
    ASSERT_TRUE(received->unit) << builder.name;
    const CSTA3V6::ROIVapdu* invoke = InvokeOf(*received->unit);
    ASSERT_NE(invoke, nullptr) << builder.name;
    EXPECT_EQ(invoke->invokeID, static_cast<std::int32_t>(i + 1)) << builder.name;
    EXPECT_TRUE(builder.isArgument(invoke->argument)) << builder.name;
  }
}

}  // namespace
}  // namespace korvane::provider
