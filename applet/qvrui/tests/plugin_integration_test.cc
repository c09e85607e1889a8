// The applet as the Control Panel sees it: the plug-in loaded by dlopen, CPL_DBLCLK with
// this test answering at the widgets' seams, over a real database, with a stand-in for the
// dispatcher service started by the service layer. Apply sends it the reload frame; when it
// no longer listens, the restart gives a new process.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <chrono>
#include <fstream>
#include <thread>

#include "korvane/applet/applet_strings.h"
#include "korvane/configdb/configdb.h"
#include "korvane/cpl/cpl.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/locations.h"
#include "korvane/platform/service.h"
#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/ui_testing/ui_controls.h"

namespace korvane::applet {
namespace {

using korvane::testing::FindControl;
using korvane::testing::ResultOr;
using korvane::testing::SaveScreenshot;

// Platform time that moves by each sleep at once, while the real processes get a few real
// milliseconds per step to stop.
class SteppingClock final : public platform::Clock {
 public:
  std::uint64_t SteadyMilliseconds() override { return fake_.SteadyMilliseconds(); }
  TimePoint UtcNow() override { return fake_.UtcNow(); }
  std::chrono::seconds LocalOffset(TimePoint at) override { return fake_.LocalOffset(at); }
  void Sleep(std::chrono::milliseconds duration) override {
    fake_.Advance(duration);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

 private:
  platform::FakeClock fake_;
};

std::uint16_t FreeLoopbackPort() {
  asio::io_context context;
  asio::ip::tcp::acceptor probe(context, {asio::ip::address_v4::loopback(), 0});
  return probe.local_endpoint().port();
}

// Polls the real service layer (bounded real time) until the state is reached.
platform::ServiceStatus WaitForState(std::uint32_t state, std::uint32_t otherThanPid = 0) {
  platform::ServiceStatus status;
  for (int i = 0; i < 500; ++i) {
    platform::QueryServiceStatus("QVRService", &status);
    if (status.dwCurrentState == state && status.dwProcessId != otherThanPid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

std::string StandInLog(std::uint32_t pid) {
  const auto file = platform::RootDirectory() / ("stand-in-" + std::to_string(pid));
  for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::int64_t SystemOfTheOwnRow(configdb::CDatabase& db) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db.handle(), "SELECT iSystem FROM QVR WHERE cntBox = 0", -1, &stmt, nullptr);
  std::int64_t value = -1;
  if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return value;
}

void ChooseSystem(QWidget& sheet, int stringId) {
  auto* systems = FindControl<QComboBox>(sheet, 1019);
  ASSERT_NE(systems, nullptr);
  const int index = systems->findText(widgets::LoadString(stringId));
  ASSERT_GE(index, 0);
  systems->setCurrentIndex(index);
  emit systems->activated(index);
}

// Stops the stand-in however the test ends, so that no service process outlives it.
class StandInService {
 public:
  explicit StandInService(std::uint16_t port) {
    platform::ServiceConfig service;
    service.name = "QVRService";
    service.image_path = KORVANE_STAND_IN;
    service.arguments = {std::to_string(port)};
    installed_ = platform::InstallService(service) == platform::ERROR_SUCCESS &&
                 platform::StartService("QVRService") == platform::ERROR_SUCCESS;
  }
  ~StandInService() {
    platform::ServiceStatus status;
    platform::StopService("QVRService", std::chrono::seconds(5), &status);
  }
  bool started() const { return installed_; }

 private:
  bool installed_ = false;
};

// One case per process: the plug-in keeps its configuration for the life of the process,
// as the Control Panel's does.
class PluginIntegrationTest : public ::testing::Test {
 protected:
  PluginIntegrationTest() { widgets::SetModuleStringTable(&AppletStringTable()); }
  ~PluginIntegrationTest() override { widgets::SetModuleStringTable(nullptr); }

  platform::FakeHostAddresses host{"dispatcher-pc", {0xC0A80114}};
  platform::ScopedHostAddressesForTest hostScope{host};
  SteppingClock clock;
  platform::ScopedClockForTest clockScope{clock};
  korvane::testing::FixedLanguage language{widgets::Language::English};
  korvane::testing::RecordingMessageBoxes boxes;
  korvane::testing::ScriptedModalRunner runner;
};

TEST_F(PluginIntegrationTest, ApplyReloadsTheServiceAndRestartsItWhenItDoesNotListen) {
  const std::uint16_t port = FreeLoopbackPort();
  configdb::CDatabase db;
  db.OpenEx(configdb::DefaultConnectString());
  db.Execute(
      "INSERT INTO QVR (biQVRIPAddress, cntBox, iQVRListenerPort, iLineUsage, iSystem, "
      "bFlagDelete) VALUES (?, 0, ?, 9, 5, 0)",
      {static_cast<double>(host.IPv4Addresses()[0]), std::int64_t{port}});

  StandInService standIn(port);
  ASSERT_TRUE(standIn.started());
  const std::uint32_t firstPid = WaitForState(platform::SERVICE_RUNNING).dwProcessId;
  ASSERT_NE(firstPid, 0u);

  void* plugin = ::dlopen(KORVANE_QVRUI_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << ::dlerror();
  auto entry = reinterpret_cast<APPLET_PROC>(::dlsym(plugin, kAppletEntryName));
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry(nullptr, CPL_INIT, 0, 0), 1);
  ASSERT_EQ(entry(nullptr, CPL_GETCOUNT, 0, 0), 1);

  std::string firstLog;
  runner.Then([&](widgets::Dialog& sheet) {
    EXPECT_EQ(sheet.windowTitle(), widgets::LoadString(kStrSheetCaption));
    EXPECT_FALSE(SaveScreenshot(sheet, "sheet").empty());
    ChooseSystem(sheet, kStrSystemKestrin);
    boxes.Answer(widgets::IDYES);  // save
    QTest::mouseClick(FindControl<QPushButton>(sheet, widgets::ID_APPLY_NOW), Qt::LeftButton);
    firstLog = StandInLog(firstPid);

    ChooseSystem(sheet, kStrSystemWexly);
    boxes.Answer(widgets::IDYES);  // save
    boxes.Answer(widgets::IDYES);  // restart
    QTest::mouseClick(FindControl<QPushButton>(sheet, widgets::IDOK), Qt::LeftButton);
    return ResultOr(sheet, widgets::IDCANCEL);
  });
  EXPECT_EQ(entry(nullptr, CPL_DBLCLK, 0, 0), 0);
  EXPECT_EQ(runner.runs(), 1);

  EXPECT_EQ(firstLog, "26 80 01 41 \n");
  ASSERT_EQ(boxes.boxes().size(), 3u);
  EXPECT_EQ(boxes.boxes()[0].caption, "QVR");
  EXPECT_EQ(boxes.boxes()[2].text, widgets::LoadString(kStrRestartService));
  const platform::ServiceStatus restarted = WaitForState(platform::SERVICE_RUNNING, firstPid);
  EXPECT_EQ(restarted.dwCurrentState, platform::SERVICE_RUNNING);
  EXPECT_NE(restarted.dwProcessId, firstPid) << "a new process";
  EXPECT_EQ(SystemOfTheOwnRow(db), 9);

  EXPECT_EQ(entry(nullptr, CPL_EXIT, 0, 0), 0);
}

}  // namespace
}  // namespace korvane::applet
