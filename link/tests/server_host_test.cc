// The link server in a host that exports none of its own symbols, as the provider will be:
// created by class id through the COM-like layer, the server can share the host's event
// loops and event log only through the one platform library of the process.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "korvane/link/asn1_connection.h"
#include "korvane/link_testing/recording_sink.h"
#include "korvane/link_testing/test_pbx_node.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/com.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/event_loop.h"
#include "korvane/platform/unknown.h"

namespace korvane::link {
namespace {

using korvane::testing::RecordingSink;
using korvane::testing::TestPbxNode;
using ::testing::Each;
using ::testing::ElementsAre;

// What an installer does: load the library and call its DllRegisterServer. The handle is
// returned for dlclose; the COM-like layer keeps its own.
void* RegisterServer() {
  void* module = ::dlopen(KORVANE_ASN1_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return nullptr;
  auto registerServer = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
  if (registerServer == nullptr || registerServer() != S_OK) {
    ::dlclose(module);
    return nullptr;
  }
  return module;
}

// Runs the calling thread's loop until `done`, for at most 5 s.
bool RunUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    platform::EventLoop::OfCurrentThread().RunFor(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(ServerHost, LinkEventsRunOnTheLoopOfTheSinkThreadAndReportsReachTheHostsEventLog) {
  void* module = RegisterServer();
  ASSERT_NE(module, nullptr) << ::dlerror();
  TestPbxNode pbx;
  RecordingSink sink;
  std::vector<bool> insideSinkLoop;
  std::vector<platform::EventRecord> records;
  std::thread::id sinkThread;

  std::thread host([&] {
    sinkThread = std::this_thread::get_id();
    platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
    sink.onEvent = [&](const std::string&) {
      insideSinkLoop.push_back(platform::EventLoop::Current() == &loop);
    };
    platform::EventLogCaptureForTest log;
    platform::ComPtr<IAsn1Connection> link;
    ASSERT_EQ(platform::CoCreateInstance(CLSID_Asn1Connection, nullptr, IID_IAsn1Connection,
                                         link.ReleaseAndGetVoidAddressOf()),
              S_OK);
    ASSERT_EQ(link->put_EventSink(&sink), S_OK);
    platform::UniqueBstr address(platform::BstrFromAnsi("127.0.0.1"));
    ASSERT_EQ(link->ReqTcpConnection(pbx.port(), address.get()), S_OK);
    ASSERT_TRUE(RunUntil([&] { return sink.Count() >= 1; }));
    ASSERT_TRUE(pbx.WaitForAccept());  // the link's connect may complete before the accept
    pbx.Write({0x26, 0x80, 0x03, 0x01, 0x02, 0x03});
    ASSERT_TRUE(RunUntil([&] { return sink.Count() >= 2; }));
    // Not a frame: the server logs it under its source, reports it and drops the link.
    pbx.Write({0x27, 0x80, 0x00});
    ASSERT_TRUE(RunUntil([&] { return sink.Count() >= 4; }));
    records = log.Records();
    link.Reset();
    // Run what the object posted before it went, so the loop holds nothing at thread end.
    loop.RunFor(std::chrono::milliseconds(10));
  });
  host.join();
  ::dlclose(module);

  ASSERT_THAT(sink.Texts(),
              ElementsAre("Connect", "Receive(3)", "Error(8004101A)", "Disconnect(10053)"));
  EXPECT_EQ(sink.Events().at(1).data, (std::vector<std::uint8_t>{0x01, 0x02, 0x03}));
  for (const auto& event : sink.Events()) EXPECT_EQ(event.thread, sinkThread) << event.text;
  EXPECT_THAT(insideSinkLoop, Each(true));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].source, "Asn1");
}

}  // namespace
}  // namespace korvane::link
