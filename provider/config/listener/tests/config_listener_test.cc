// The change listener on a loopback port chosen by the system, with the store's recorder
// (the listener's own SetConfigNotifyClient as its sink's SetNotifyClient), a fake clock and the
// PC's addresses replaced.
#include "korvane/provider_config_listener/config_listener.h"

#include <gtest/gtest.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "korvane/platform/clock.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "store_fixture.h"

namespace korvane::provider {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kLoopback = 0x7F000001;
const Bytes kChangeCode{0x26, 0x80, 0x01, 0x41};

class RecordingClient final : public CConfigNotificationClient {
 public:
  void OnConfigChange() override { ++calls; }
  // Raised on the listener thread and read on the test's thread, hence atomic.
  std::atomic<int> calls{0};
};

// The recorder of the store's interfaces, but with the real listener.
class ListeningStoreRecorder final : public testing::StoreRecorder {
 public:
  void SetNotifyClient(CXeltReg& store, CConfigNotificationClient* client) override {
    SetConfigNotifyClient(store, client);
  }
};

// At namespace scope so that it outlives each fixture that installs its address.
ListeningStoreRecorder listeningRecorder;

class ConfigListenerTest : public StoreTest {
 protected:
  ConfigListenerTest() {
    InstallStoreChangeSink(&listeningRecorder);
    // Address and port must be set before the client, because the listener thread copies them when
    // it is created.
    store_.m_dwTSPIPAddress = kLoopback;
    store_.m_iTSPSyncPort = 0;  // one the system chooses
    store_.SetNotifyClient(&client_);
    port_ = store_.m_pNotifyThread->ListeningPortForTest();
    // Taken once the listener is up, so later differences count only the reloads a test causes.
    loadsBefore_ = testing::StoreSeams().loads;  // the store's first read
  }
  // Stops the thread before the members go, since it uses the client and the fake clock. After a
  // test that has already stopped it, this finds no thread and does nothing.
  ~ConfigListenerTest() override { store_.SetNotifyClient(nullptr); }

  // Binding the source address lets a test pose as another peer. The connection can complete in
  // the backlog, so a return from here does not mean that OnAccept has run.
  asio::ip::tcp::socket Connect(std::uint32_t from = kLoopback) {
    asio::ip::tcp::socket socket(io_);
    socket.open(asio::ip::tcp::v4());
    socket.bind({asio::ip::address_v4(from), 0});
    socket.connect({asio::ip::address_v4(kLoopback), port_});
    return socket;
  }
  static void Send(asio::ip::tcp::socket& socket, const Bytes& bytes) {
    asio::write(socket, asio::buffer(bytes));
  }
  // Blocks until the listener closed the connection (a reset when octets stayed unread).
  static void AwaitClose(asio::ip::tcp::socket& socket) {
    // The listener writes nothing to its connections, so this read can end only when the
    // connection does.
    std::uint8_t octet = 0;
    std::error_code error;
    asio::read(socket, asio::buffer(&octet, 1), error);
    EXPECT_TRUE(error == asio::error::eof || error == asio::error::connection_reset) << error;
  }
  int Events(std::string_view text) const {
    int count = 0;
    for (const auto& record : events_.Records()) {
      // The accept and the client notification are logged with the same event number and category;
      // only the text separates them.
      if (record.event_id == 4038 && record.category == 19 && !record.strings.empty() &&
          record.strings.front() == text) {
        ++count;
      }
    }
    return count;
  }

  platform::FakeClock clock_;
  // Set up before the constructor body starts the thread and undone after the destructor body
  // stops it, so the thread sees the fakes for its whole life.
  platform::ScopedClockForTest clockScope_{clock_};
  platform::FakeHostAddresses addresses_{"provider-pc", {0xC0A8011E}};
  platform::ScopedHostAddressesForTest addressScope_{addresses_};
  CXeltReg& store_ = *CXeltReg::GetInstance();
  RecordingClient client_;
  std::uint16_t port_ = 0;
  int loadsBefore_ = 0;
  asio::io_context io_;
};

struct NotificationCase {
  const char* name;
  Bytes bytes;
  int reloads;
};

TEST_F(ConfigListenerTest, OnlyTheChangeCodeReloadsAndTheListenerGoesOn) {
  const NotificationCase cases[] = {
      {"the change code", kChangeCode, 1},
      {"the code in the other byte order", {0x41, 0x01, 0x80, 0x26}, 0},
      {"two octets and a close", {0x26, 0x80}, 0},
      {"the code and more", {0x26, 0x80, 0x01, 0x41, 0x00, 0x07}, 1},
  };
  // A running total over the cases: 1, 1, 1, then 2, as the extra octets of the last case do not
  // spoil its frame.
  int expected = 0;
  for (const NotificationCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto socket = Connect();
    Send(socket, c.bytes);
    asio::error_code closedFirst;  // the listener may close on the fourth octet already
    // Ends the two-octet case with an early close; the fake clock stands still here, so the read
    // limit would not end it.
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, closedFirst);
    // The listener closes only after the client's call has returned, so the counts below need no
    // further waiting.
    AwaitClose(socket);
    expected += c.reloads;
    EXPECT_EQ(client_.calls, expected);
    EXPECT_EQ(testing::StoreSeams().loads - loadsBefore_, expected);
  }
  // Logged for all four connections, since the accept comes before the octets are looked at; only
  // two of them lead to a notification.
  EXPECT_EQ(Events("Xelt_3rd DBA: CConfigListenerPort::OnAccept callback function called"),
            static_cast<int>(std::size(cases)));
  EXPECT_EQ(Events("Xelt_3rd DBA: TSP's OnConfigChange callback function called"), 2);
}

TEST_F(ConfigListenerTest, ASilentSenderIsCutOffAfterFiveSeconds) {
  auto silent = Connect();
  Send(silent, {0x26, 0x80});
  // Accepted before the clock moves, so its read limit starts now.
  auto probe = Connect();
  asio::error_code closedFirst;
  probe.shutdown(asio::ip::tcp::socket::shutdown_send, closedFirst);
  // The probe was queued after the silent connection, so its close shows that the silent one has
  // been accepted and its timer armed.
  AwaitClose(probe);
  clock_.Advance(CConfigListenerPort::kReadLimit);
  auto next = Connect();  // its own limit wakes the loop for the one due
  AwaitClose(silent);
  // This connection's limit began after the clock was advanced, so it is still open and its frame
  // is the only one to count.
  Send(next, kChangeCode);
  AwaitClose(next);
  EXPECT_EQ(client_.calls, 1);
}

TEST_F(ConfigListenerTest, APeerThatIsNotThisPcIsClosedUnread) {
  auto socket = Connect(0x7F000002);
  Send(socket, kChangeCode);
  AwaitClose(socket);
  EXPECT_EQ(client_.calls, 0);
  // The peer check comes before the event is written, so a refused connection leaves only the
  // trace.
  EXPECT_EQ(Events("Xelt_3rd DBA: CConfigListenerPort::OnAccept callback function called"), 0);
  EXPECT_NE(TraceText().find("connection from another PC closed"), std::string::npos);
}

TEST_F(ConfigListenerTest, ASecondClientStartsNoSecondThreadAndTheStopEndsIt) {
  CConfigNotifyThread* thread = store_.m_pNotifyThread;
  RecordingClient other;
  store_.SetNotifyClient(&other);
  // The same pointer shows that the running thread was kept and the second client ignored.
  EXPECT_EQ(store_.m_pNotifyThread, thread);
  store_.SetNotifyClient(nullptr);
  EXPECT_EQ(store_.m_pNotifyThread, nullptr);
  asio::ip::tcp::socket socket(io_);
  // Taken as an error code because the refusal is the expected result; the stop has joined the
  // thread, so the port is closed by now.
  std::error_code error;
  socket.connect({asio::ip::address_v4(kLoopback), port_}, error);
  EXPECT_TRUE(error);  // the port is closed with the thread
}

TEST_F(ConfigListenerTest, APortThatCannotBeBoundLeavesTheThreadRunningWithoutIt) {
  CXeltReg& store = store_;
  // The fixture's listener has to end first, as a start while one runs would ignore the new
  // address.
  store.SetNotifyClient(nullptr);
  store.m_dwTSPIPAddress = 0xC0000201;  // not one of this PC's
  store.SetNotifyClient(&client_);
  // The wait returns 0 rather than hanging, which shows that the thread got through its start
  // without a port. The fixture's destructor then stops it as usual.
  EXPECT_EQ(store.m_pNotifyThread->ListeningPortForTest(), 0);
  EXPECT_NE(TraceText().find("Failed creating Configuration listener port"), std::string::npos);
}

}  // namespace
}  // namespace korvane::provider
