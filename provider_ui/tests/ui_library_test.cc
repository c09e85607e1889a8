// The UI library as the TAPI host loads it: by the name the provider gives, from a real
// host process that installs silently, and in process, where the configuration dialog saves
// the provider key and the snapshot reaches the provider through TAPI's UI callback. The
// provider here is the host's test provider, told to name this library.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>

#include "korvane/platform/event_log.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/tapi/host/tapi_host.h"
#include "korvane/tapi/testing/test_provider.h"
#include "korvane/testing/temp_root.h"
#include "provider_key.h"

namespace korvane::provider_ui {
namespace {

using testing::ProviderDword;
using testing::ProviderText;
using testing::SetProviderDword;

constexpr std::size_t kSnapshotSize = 279772;

// The test provider names this library; the library needs no display.
void NameTheUiLibrary() {
  ::setenv("KORVANE_TEST_PROVIDER", "ui=" KORVANE_UI_LIBRARY, 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

TEST(UiLibraryTest, TheHostInstallsSilentlyAsAProcess) {
  testing::SelectRegistryMode();
  SetProviderDword("UILevel", 2);
  SetProviderDword("CreateTimerThreadTimeOut", 15000);
  NameTheUiLibrary();
  const auto script = korvane::testing::CurrentTestRoot() / "install.txt";
  std::ofstream(script) << "install\nquit\n";
  const korvane::testing::ProgramRun run = korvane::testing::RunProgram(
      {KORVANE_TAPIHOST, "--provider", KORVANE_TEST_PROVIDER_LIBRARY, "--script", script.string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ProviderDword("CreateTimerThreadTimeOut"), 20000u) << "the install saved";
  EXPECT_EQ(ProviderDword("Port"), 9u) << "the whole key written";
}

// Answers the modal windows of the library while the host runs them: the registry dialog
// gets a new name and OK, the save question Yes. Clicks are queued, so that the window a
// click opens runs its loop after this timer's slot returned (a timer never fires within
// its own slot).
class Answerer {
 public:
  Answerer() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Act(); });
    timer_.start();
  }
  bool answeredDialog = false;
  int answeredBoxes = 0;

 private:
  void Act() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (modal->objectName() == "124") {
      // The dialog stays the modal window until its queued OK ran; it has a button 6 too.
      if (answeredDialog) return;
      answeredDialog = true;
      auto* name = modal->findChild<QLineEdit*>("1098");
      name->selectAll();
      QTest::keyClicks(name, "Front desk");
      Click(modal->findChild<QPushButton*>("1"));
    } else if (auto* yes = modal->findChild<QPushButton*>("6"); yes && modal != answeredBox_) {
      answeredBox_ = modal;  // answered once, however late its queued click runs
      ++answeredBoxes;
      Click(yes);
    }
  }
  static void Click(QPushButton* button) {
    QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
  }
  QTimer timer_;
  QPointer<QWidget> answeredBox_;
};

TEST(UiLibraryTest, ARegistryModeConfigurationReachesTheProvider) {
  testing::SelectRegistryMode();
  testing::SetRegistryStation(1, "201", "Reception");
  NameTheUiLibrary();
  platform::EventLogCaptureForTest events;
  tapi::host::TapiHost::Options options;
  options.provider = KORVANE_TEST_PROVIDER_LIBRARY;
  options.tapi32Library = KORVANE_TAPI32;
  auto started = tapi::host::TapiHost::Start(options);
  ASSERT_NE(started.host, nullptr) << started.detail;
  auto& host = *started.host;
  auto* control = reinterpret_cast<tapi::testing::TestProviderControl* (*)()>(
      ::dlsym(host.provider().handle, "KorvaneTestProviderControl"))();

  Answerer answerer;
  EXPECT_EQ(host.ProviderConfig(), 0);
  EXPECT_TRUE(answerer.answeredDialog);
  EXPECT_EQ(answerer.answeredBoxes, 1) << "the save question";
  EXPECT_EQ(ProviderText("StationName00001"), "Front desk");

  const auto calls = control->Calls();
  const auto data = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
    return call.rfind("TSPI_providerGenericDialogData 1 3 ", 0) == 0;
  });
  ASSERT_NE(data, calls.end()) << "the snapshot, as the provider's own object";
  EXPECT_EQ(data->size(),
            std::string("TSPI_providerGenericDialogData 1 3 ").size() + kSnapshotSize);
  const auto records = events.Records();
  EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const platform::EventRecord& r) {
    return r.source == "Xelt_3rd.TSP" && r.event_id == 4038 && r.category == 19;
  }));
  host.Shutdown();
}

}  // namespace
}  // namespace korvane::provider_ui
