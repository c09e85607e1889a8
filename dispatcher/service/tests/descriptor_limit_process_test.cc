// qvrservice as a real process under an open-file limit set for it alone (prlimit), with
// the simulated PBX node as its node and clients over loopback TCP: a soft limit below the
// clients it serves is raised at start, and a limit that cannot be raised shows as an accept
// failure in the event log (the foreground daemon's standard error) while accepting goes on
// once descriptors are free.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "korvane/configdb/default_logins.h"
#include "korvane/dispatcher_config_testing/dispatcher_database.h"
#include "korvane/dispatcher_testing/client_peer.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/process_testing/free_port.h"
#include "korvane/testing/temp_root.h"

namespace korvane::dispatcher {
namespace {

using namespace std::chrono_literals;
using korvane::testing::ClientPeer;
using Octets = std::vector<std::uint8_t>;

constexpr const char* kAcceptFailed = "Accept on the Listen-Port failed WSAEMFILE";

// The prlimit program of the PATH; empty when there is none.
std::string PrlimitProgram() {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= directories.size();) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    const std::filesystem::path candidate =
        std::filesystem::path(directories.substr(start, end - start)) / "prlimit";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

class DescriptorLimitProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prlimit_ = PrlimitProgram();
    if (prlimit_.empty()) GTEST_SKIP() << "no prlimit";
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &ownLimit_), 0);
    if (ownLimit_.rlim_max < kChildHardLimit) GTEST_SKIP() << "the hard limit is too low";
    // This process holds every client's end.
    rlimit raised = ownLimit_;
    raised.rlim_cur = ownLimit_.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);

    ASSERT_FALSE(pbx.Start());
    {
      testing::DispatcherDatabase database(testing::DispatcherProcessAddress());
      database.SetSetting("iSystem", std::int64_t{2});
      database.SetSetting("iLineUsage", std::int64_t{9});
      database.SetSetting("iCSTAReestablishPeriod", std::int64_t{1});
      database.AddNode(11, "Alpha", "127.0.0.1", pbx.port(), listenerPort_);
    }
    ASSERT_EQ(testing::RunChild({KORVANE_REGSVR, KORVANE_ASN1_MODULE_PATH}, output), 0)
        << testing::ReadWholeFile(output);
    ASSERT_EQ(testing::RunChild({KORVANE_QVRSERVICE, "-RegServer"}, output), 0)
        << testing::ReadWholeFile(output);
  }
  void TearDown() override {
    clients.clear();
    if (dispatcher) {
      dispatcher->Signal(SIGTERM);
      EXPECT_EQ(dispatcher->Wait(), 0) << testing::ReadWholeFile(output);
    }
    if (ownLimit_.rlim_max != 0) ::setrlimit(RLIMIT_NOFILE, &ownLimit_);
  }

  // The dispatcher in the foreground under the soft and hard open-file limits.
  void StartDispatcher(rlim_t soft, rlim_t hard) {
    const std::string limits = "--nofile=" + std::to_string(soft) + ":" + std::to_string(hard);
    dispatcher = std::make_unique<testing::ChildProcess>(
        std::vector<std::string>{prlimit_, limits, "--", KORVANE_QVRSERVICE}, output);
    ASSERT_TRUE(testing::WaitForText(output, "Create Listen-Port OK"))
        << testing::ReadWholeFile(output);
  }

  // A client that logs in; the answer is read by LoggedIn.
  ClientPeer& Connect() {
    clients.push_back(std::make_unique<ClientPeer>(static_cast<std::uint16_t>(listenerPort_),
                                                   [] { std::this_thread::sleep_for(1ms); }));
    ClientPeer& client = *clients.back();
    EXPECT_TRUE(client.IsOpen());
    client.Send(pbx_node_sim::EncodeUnit(
        pbx_node_sim::MakeAarq(std::string(configdb::default_logins::kTSPLoginUser),
                               std::string(configdb::default_logins::kTSPLoginPassword))));
    return client;
  }
  // The AARE accepts the client's login, and the poll that follows it is answered.
  static bool Associated(ClientPeer& client, const Octets& aare) {
    static constexpr std::uint8_t kAccepted[] = {0xA2, 0x03, 0x02, 0x01, 0x00};
    if (std::search(aare.begin(), aare.end(), std::begin(kAccepted), std::end(kAccepted)) ==
        aare.end()) {
      return false;
    }
    const std::optional<Octets> poll = client.NextMessage();
    const auto invoke = poll ? pbx_node_sim::DecodeUnit(*poll) : nullptr;
    if (!invoke || invoke->choiceId != CSTA3V6::CSTAMsg::rOSECid ||
        invoke->rOSE->choiceId != CSTA3V6::ROSEapdus::roiv_apduCid) {
      return false;
    }
    return client.Send(pbx_node_sim::EncodeUnit(
        pbx_node_sim::MakeSystemStatusResult(invoke->rOSE->roiv_apdu->invokeID)));
  }
  static bool LoggedIn(ClientPeer& client) {
    const std::optional<Octets> aare = client.NextMessage();
    return aare && Associated(client, *aare);
  }
  bool Logged(const char* text) const {
    return testing::ReadWholeFile(output).find(text) != std::string::npos;
  }

  static constexpr rlim_t kChildHardLimit = 4096;
  const std::filesystem::path output = testing::CurrentTestRoot() / "qvrservice.out";
  pbx_node_sim::PbxNode pbx{pbx_node_sim::DefaultPbxNodeSettings()};
  std::unique_ptr<testing::ChildProcess> dispatcher;
  std::vector<std::unique_ptr<ClientPeer>> clients;

 private:
  std::string prlimit_;
  rlimit ownLimit_{};
  std::int32_t listenerPort_ = korvane::testing::FreeLoopbackPort();
};

// Under systemd's default soft limit of 1,024 about 1,013 connections fit; the service
// raises its soft limit to the hard one at start, so 1,100 clients log in.
TEST_F(DescriptorLimitProcessTest, ElevenHundredClientsLogInUnderASoftLimitOf1024) {
  constexpr int kClients = 1100;
  ASSERT_NO_FATAL_FAILURE(StartDispatcher(1024, kChildHardLimit));
  for (int i = 0; i < kClients; ++i) {
    ASSERT_TRUE(LoggedIn(Connect())) << "client " << i << "\n" << testing::ReadWholeFile(output);
  }
  EXPECT_FALSE(Logged(kAcceptFailed));
}

// A limit the service cannot raise: the login that finds no descriptor waits, the failure
// is written to the event log, and once clients leave the waiting one is accepted.
TEST_F(DescriptorLimitProcessTest, AnAcceptFailureIsLoggedAndAcceptingGoesOnOnceClientsLeave) {
  constexpr rlim_t kLimit = 96;
  ASSERT_NO_FATAL_FAILURE(StartDispatcher(kLimit, kLimit));
  // A client that comes and goes first, so that the dispatcher meets a client's end before
  // it has no descriptor left: a sanitizer build opens a pipe to check the types of the
  // first end it handles.
  ASSERT_TRUE(LoggedIn(Connect()));
  clients.back()->Close();
  ClientPeer* waiting = nullptr;
  for (rlim_t i = 0; i < kLimit && waiting == nullptr; ++i) {
    ClientPeer& client = Connect();
    // Until its answer comes or the log shows that it found no descriptor.
    for (int tries = 0;; ++tries) {
      ASSERT_LT(tries, 1000) << "client " << i << ": neither\n" << testing::ReadWholeFile(output);
      if (const std::optional<Octets> aare = client.NextMessage(10ms)) {
        ASSERT_TRUE(Associated(client, *aare)) << i;
        break;
      }
      if (Logged(kAcceptFailed)) {
        waiting = &client;
        break;
      }
    }
  }
  ASSERT_NE(waiting, nullptr) << "every client was accepted";
  EXPECT_TRUE(
      Logged("error id 0xC0000FA5: Listing on listenport failed Node: 11 Alpha: "
             "Accept on the Listen-Port failed WSAEMFILE"))
      << "an event-log line\n"
      << testing::ReadWholeFile(output);

  for (std::size_t i = 0; i < 10; ++i) clients[i]->Close();
  EXPECT_TRUE(LoggedIn(*waiting)) << testing::ReadWholeFile(output);
}

}  // namespace
}  // namespace korvane::dispatcher
