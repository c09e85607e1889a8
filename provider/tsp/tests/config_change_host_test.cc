// A configuration changed while the provider runs in the TAPI host: node type 3 from a real
// database file, establish mode 2 (lines open without their link; the node's address
// refuses every connection, no PBX node is needed), the real link server. The change code
// sent over TCP to the provider's synchronisation port reloads the database and applies it;
// the UI's snapshot reaches the provider through the host's UI callback route. One scenario
// per process, as the provider has one start per load.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "korvane/configdb/configdb.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/registry.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_db/database_back_end.h"
#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/tapi/client/ui_callback.h"
#include "korvane/tapi/host/tapi_host.h"

namespace korvane::provider {
namespace {

using tapi::DWORD;
using tapi::LONG;
namespace host = tapi::host;

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::chrono::milliseconds kWait{10000};
constexpr std::uint8_t kChangeCode[] = {0x26, 0x80, 0x01, 0x41};

// A loopback port that nothing listens on once this returns.
std::uint16_t UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(kLoopback);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

bool SendChangeCode(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(kLoopback);
  const bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::send(fd, kChangeCode, sizeof kChangeCode, 0) == sizeof kChangeCode;
  ::close(fd);
  return sent;
}

void AddExtension(configdb::CDatabase& db, int n) {
  db.Execute(
      "INSERT INTO Extension (cntExtension, cntBox, sExtensionId, sName, bFlagDelete) "
      "VALUES (?, 1, ?, ?, 0)",
      {n, std::to_string(199 + n), "Extension " + std::to_string(199 + n)});
  db.Execute(
      "INSERT INTO TSPLink (cntTsp, cntLink, iType, iFlag, bFlagDelete) VALUES (1, ?, 0, 0, 0)",
      {n});
}

// The provider's row (node type 3, mode 2, the synchronisation port), its one node and the
// extensions 200 and 201.
void WriteDatabase(std::uint16_t syncPort, std::uint16_t nodePort) {
  configdb::CDatabase db;
  db.OpenEx(configdb::DefaultConnectString());
  db.Execute(
      "INSERT INTO TSP (cntTSP, biTSPIPAddress, iSystem, byLink, bTrace, iEstablishCSTAMode, "
      "iTSPSyncPort) VALUES (1, ?, 3, 9, 1, 2, ?)",
      {static_cast<double>(kLoopback), static_cast<int>(syncPort)});
  db.Execute("INSERT INTO Box (cntBox, iVNode, sIP, iIPPort) VALUES (1, 1, '127.0.0.1', ?)",
             {static_cast<int>(nodePort)});
  AddExtension(db, 1);
  AddExtension(db, 2);
}

std::function<bool(const host::HostEvent&)> IsCreated(const char* name, DWORD tempId) {
  return [name, tempId](const host::HostEvent& event) {
    return event.name == name && event.param1 == tempId;
  };
}

std::string EventsText(const host::TapiHost& tapiHost) {
  std::string text;
  for (const host::HostEvent& event : tapiHost.Events()) text += host::FormatEvent(event) + "\n";
  return text;
}

// A created device that the host numbered and negotiated: the provider took TAPI's id.
void ExpectCreated(host::TapiHost& tapiHost, DWORD tempId, DWORD lineId) {
  const auto line = tapiHost.WaitForEvent(IsCreated("LINE_CREATED", tempId), kWait);
  const auto phone = tapiHost.WaitForEvent(IsCreated("PHONE_CREATED", tempId), kWait);
  ASSERT_TRUE(line && phone) << EventsText(tapiHost);
  EXPECT_EQ(line->result, 0);
  EXPECT_EQ(line->line, lineId);
  EXPECT_EQ(phone->result, 0);
  EXPECT_EQ(tapiHost.LineVersion(lineId), 0x20002u) << EventsText(tapiHost);
}

TEST(ProviderHostConfigChange, StationsComeAndAreRenamedWhileTheProviderRuns) {
  void* linkServer = ::dlopen(KORVANE_ASN1_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(linkServer, nullptr) << ::dlerror();
  ASSERT_EQ(reinterpret_cast<platform::HRESULT (*)()>(::dlsym(linkServer, "DllRegisterServer"))(),
            platform::S_OK);
  platform::FakeHostAddresses addresses{"provider-pc", {kLoopback}};
  platform::ScopedHostAddressesForTest useAddresses(addresses);
  const std::uint16_t syncPort = UnusedPort();
  WriteDatabase(syncPort, UnusedPort());

  host::TapiHost::Options options;
  options.provider = KORVANE_XELT3RD_MODULE;
  options.lineDeviceIdBase = 10;
  options.phoneDeviceIdBase = 20;
  options.tapi32Library = KORVANE_TAPI32_LIBRARY;
  auto started = host::TapiHost::Start(options);
  ASSERT_TRUE(started.host) << started.detail;
  host::TapiHost& tapiHost = *started.host;
  // Two stations in slots 0 and 1, the free neutral line in slot 2.
  ASSERT_NO_FATAL_FAILURE(ExpectCreated(tapiHost, 2, 12));
  ASSERT_EQ(tapiHost.OpenLine(10), 0);

  // A station added to the database: created in slot 3, numbered by the host.
  {
    configdb::CDatabase db;
    db.OpenEx(configdb::DefaultConnectString());
    AddExtension(db, 3);
  }
  ASSERT_TRUE(SendChangeCode(syncPort));
  ASSERT_NO_FATAL_FAILURE(ExpectCreated(tapiHost, 3, 13));

  // The open line's station renamed.
  {
    configdb::CDatabase db;
    db.OpenEx(configdb::DefaultConnectString());
    db.Execute("UPDATE Extension SET sName = 'Reception' WHERE sExtensionId = '200'");
  }
  ASSERT_TRUE(SendChangeCode(syncPort));
  const auto capsChanged = tapiHost.WaitForEvent(
      [](const host::HostEvent& event) {
        return event.name == "LINE_LINEDEVSTATE" && event.line == 10u &&
               event.param1 == tapi::LINEDEVSTATE_CAPSCHANGE;
      },
      kWait);
  EXPECT_TRUE(capsChanged) << EventsText(tapiHost);

  // The UI's snapshot, as its library fills it from the same database, with one station
  // more, for the provider object: created in slot 4.
  InstallDatabaseBackEnd();
  CXeltReg* store = CXeltReg::GetInstance();
  ASSERT_TRUE(store->Load());
  auto snapshot = std::make_unique<XELT_CFG_t>();
  store->FillConfigStruct(snapshot.get());
  ASSERT_EQ(snapshot->dwNumStations, 3u);
  std::strcpy(snapshot->szStationID[3], "203");
  std::strcpy(snapshot->szStationName[3], "From the UI");
  snapshot->dwNumStations = 4;
  EXPECT_EQ(tapi::client::UiCallbackToHost(0, tapi::TUISPIDLL_OBJECT_PROVIDERID, snapshot.get(),
                                           sizeof *snapshot),
            0);
  ASSERT_NO_FATAL_FAILURE(ExpectCreated(tapiHost, 4, 14));

  tapiHost.Shutdown();
}

}  // namespace
}  // namespace korvane::provider
