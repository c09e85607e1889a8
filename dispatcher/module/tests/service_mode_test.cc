// The run under the platform's service layer, in the test process: the test plays the
// controller (status file, control FIFO) while the module runs as the service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <thread>

#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/platform/locations.h"
#include "korvane/platform/service.h"
#include "module_fixture.h"

namespace korvane::dispatcher {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// Every entry with the service state that the status file showed when it was written.
class StampedEvents : public platform::EventLogCaptureForTest {
 public:
  struct Entry {
    std::string text;
    std::uint32_t id;
    std::uint16_t category;
    std::uint32_t state;
  };
  void Write(const platform::EventRecord& record) override {
    platform::ServiceStatus status;
    platform::QueryServiceStatus(kServiceName, &status);
    std::lock_guard lock(mutex_);
    entries_.push_back(
        {record.strings.at(0), record.event_id, record.category, status.dwCurrentState});
    written_.notify_all();
  }
  // True once an entry with `text` was written, within `limit`.
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return written_.wait_for(lock, limit, [&] {
      for (const Entry& entry : entries_) {
        if (entry.text == text) return true;
      }
      return false;
    });
  }
  std::vector<Entry> Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  std::uint32_t StateAt(const std::string& text) const {
    for (const Entry& entry : Entries()) {
      if (entry.text == text) return entry.state;
    }
    return 0;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable written_;
  std::vector<Entry> entries_;
};

class ServiceModeTest : public ModuleTest {
 protected:
  // What StartService prepares for a service process: its record and its control FIFO,
  // and the name in the environment.
  void PrepareAsServiceProcess() {
    platform::ServiceConfig record;
    record.name = kServiceName;
    record.image_path = "/usr/bin/qvrservice";
    ASSERT_EQ(platform::InstallService(record), platform::ERROR_SUCCESS);
    const std::filesystem::path services = platform::WindowsDirectory() / "services";
    std::filesystem::create_directories(services);
    ASSERT_EQ(::mkfifo((services / (std::string(kServiceName) + ".control")).c_str(), 0600), 0);
    ::setenv("KORVANE_SERVICE_NAME", std::string(kServiceName).c_str(), 1);
  }
  void TearDown() override { ::unsetenv("KORVANE_SERVICE_NAME"); }

  // Runs Main on a thread of its own; the future is ready once the node has started.
  std::future<std::uint32_t> MainOnItsThread(std::promise<void>& nodeStarted) {
    nodes.prepare = [&](testing::NodeRecord& record) {
      record.onStart = [&] { nodeStarted.set_value(); };
    };
    return std::async(std::launch::async, [this] { return module.Main(""); });
  }

  StampedEvents stamped;
};

TEST_F(ServiceModeTest, StatesFollowTheStartAndTheStopAndTheStopEntryComesLast) {
  WriteAppId(true);
  PrepareAsServiceProcess();
  std::promise<void> nodeStarted;
  std::future<std::uint32_t> main = MainOnItsThread(nodeStarted);
  ASSERT_EQ(nodeStarted.get_future().wait_for(10s), std::future_status::ready);
  // The node starts before the root object writes its entry: stop only after that entry.
  ASSERT_TRUE(stamped.WaitFor("QVR for Node: 12 Alpha: Start has been successfully", 10s));

  platform::ServiceStatus status;
  EXPECT_EQ(platform::ControlService(kServiceName, 128, &status), platform::ERROR_SUCCESS);
  EXPECT_EQ(status.dwCurrentState, platform::SERVICE_RUNNING);
  EXPECT_EQ(status.dwControlsAccepted, platform::SERVICE_ACCEPT_STOP);
  ASSERT_EQ(platform::StopService(kServiceName, 10s, &status), platform::ERROR_SUCCESS);
  ASSERT_EQ(main.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(main.get(), 0u);
  EXPECT_TRUE(module.RunsAsService());

  EXPECT_EQ(stamped.StateAt("QVRService started"), platform::SERVICE_START_PENDING);
  EXPECT_EQ(stamped.StateAt("QVR for Node: 12 Alpha: Start has been successfully"),
            platform::SERVICE_RUNNING);
  EXPECT_EQ(stamped.StateAt("Wrong service-request"), platform::SERVICE_RUNNING);
  EXPECT_EQ(stamped.StateAt("QVR for one node has been stopped"), platform::SERVICE_STOP_PENDING);
  const auto entries = stamped.Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().text, "Service stopped");
  EXPECT_EQ(entries.back().id, kEventStopped);
  EXPECT_EQ(entries.back().category, kCategoryService);
  EXPECT_EQ(entries.back().state, platform::SERVICE_STOPPED);
  for (const auto& entry : entries) {
    if (entry.text == "Wrong service-request") {
      EXPECT_EQ(entry.id, kEventFailure);
      EXPECT_EQ(entry.category, kCategoryNeedAttention);
    }
  }
}

TEST_F(ServiceModeTest, ALocalServiceStartedFromAConsoleRunsAsAPlainProcess) {
  WriteAppId(true);  // but no service layer started this process
  std::promise<void> nodeStarted;
  std::future<std::uint32_t> main = MainOnItsThread(nodeStarted);
  ASSERT_EQ(nodeStarted.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(module.RunsAsService());
  module.Handler(platform::SERVICE_CONTROL_STOP);
  ASSERT_EQ(main.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(main.get(), 0u);

  std::vector<std::string> texts;
  for (const auto& entry : stamped.Entries()) texts.push_back(entry.text);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts.front(), "QVRService started");
  EXPECT_THAT(std::vector<std::string>(texts.end() - 2, texts.end()),
              ElementsAre("QVR for one node has been stopped", "Service stopped"));
  EXPECT_EQ(nodes.records.at(0)->stops, 1);
}

}  // namespace
}  // namespace korvane::dispatcher
