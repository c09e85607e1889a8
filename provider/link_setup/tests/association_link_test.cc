// The association over a whole link: the real link server, its dispatch thread and switch 0
// over loopback TCP to the simulated PBX node, set up in establish mode 2 for node type 3.
// The receive path here is the test's: it hands every association response to
// C3_OnACSE_AARE, as the provider's receive path does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "korvane/codec.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link_setup/association.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "link_seams_recorder.h"
#include "provider_link_fixture.h"

namespace korvane::provider {
namespace {

namespace sim = pbx_node_sim;
using namespace CSTA3V6;

constexpr DWORD kWait = 5000;

bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class AssociationLinkTest : public ProviderLinkTest {
 protected:
  void SetUp() override {
    void* module = ::dlopen(KORVANE_ASN1_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto registerServer =
        reinterpret_cast<platform::HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), platform::S_OK);
    LinkSeamsRecorder::OnGetCsta3Data() = [this](DWORD length, const unsigned char* data, DWORD s) {
      CSTAMsg unit;
      if (!codec::DecodeMessage(unit, data, length) || unit.choiceId != CSTAMsg::aCSECid ||
          unit.aCSE->choiceId != ACSE_apdu::aareCid) {
        return;
      }
      C3_OnACSE_AARE(*unit.aCSE->aare, s);
      ++responses_;
    };
  }
  void TearDown() override { ReleaseDispatchThread(); }

  // Node type 3, one node, establish mode 2: the set-up asks for the transport and returns.
  void Establish(sim::PbxNode& node) {
    ASSERT_FALSE(node.Start());
    XeltCfg.dwSystem = 3;
    XeltCfg.dwNumNodes = 1;
    XeltCfg.node_id[0].dwIPAddress = 0x7F000001;
    XeltCfg.node_id[0].dwIPPort = node.port();
    ASSERT_TRUE(CreateDispatchThread());
    ASSERT_TRUE(WaitForDispatchThreadRunning(kWait));
    std::lock_guard guard(CRITICALSECTIONFORALLTSPIAPI);
    EXPECT_FALSE(Establish_CSTA_Link(0));
  }

  static sim::PbxNodeSettings AcceptingTheProvider() {
    sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
    settings.logins.push_back(sim::ProviderDirectLogin(settings.logins.at(0)));
    return settings;
  }

  std::atomic<int> responses_{0};
};

TEST_F(AssociationLinkTest, TheNodeAcceptsTheAmhostLoginAndTheSwitchIsAssociated) {
  sim::PbxNode node(AcceptingTheProvider());
  Establish(node);
  const auto request = node.WaitForUnit(sim::Acse(sim::AcseKind::kAarq));
  ASSERT_TRUE(request.has_value());
  const Sender_authentication& sender =
      *request->unit->aCSE->aarq->calling_authentication_value->external->encoding->single_ASN1_type
           ->sender_authentication;
  EXPECT_EQ(std::string(sender.authentication_name.View()), std::string("AMHOST\0TAPI\0", 12));
  ASSERT_TRUE(Eventually([this] { return responses_ == 1; }));
  EXPECT_EQ(AssociationAccepted[0], 1u);
  EXPECT_EQ(ASN1Connector[0].m_strApsStamp, "PBXSIM");
  EXPECT_EQ(LinkEstablished[0], 0u);  // up only with the systemStatus the receive path handles
}

TEST_F(AssociationLinkTest, ARefusedLoginWrites1032AndLeavesTheSwitchUnassociated) {
  sim::PbxNode node(AcceptingTheProvider());
  node.RefuseLogins(true);
  Establish(node);
  ASSERT_TRUE(Eventually([this] { return responses_ == 1; }));
  EXPECT_EQ(AssociationAccepted[0], 0u);
  const std::vector<std::string> events = EventLines();
  EXPECT_NE(std::find(events.begin(), events.end(), "1032 aCSE->aare->result = rejected_transient"),
            events.end());
  EXPECT_EQ(node.OpenLinks(), 1u);  // a refusal does not close the link
}

}  // namespace
}  // namespace korvane::provider
