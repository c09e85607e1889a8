// The UI library beside the real provider, in one process as TAPI runs them: the TAPI host
// loads the provider from the install's folder (the provider and its UI library copied into
// the test's root, as the install puts them side by side), the provider reads a node type 3
// configuration from a real database file and monitors a station over the real link server
// at the simulated PBX node, and each line's configuration dialog, opened through the host,
// asks the provider for the line's address through the tapi32 stand-in and shows the
// station that has it. What the dialog shows is compared with what the provider reports in
// LINEADDRESSCAPS and LINEDEVCAPS, decoded here from their UTF-16 on its own; a phone's
// dialog and the edit dialog of a line find their stations too. One provider start per process:
// this program holds one case.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "korvane/configdb/configdb.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/com.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/provider_testing/pbx_script.h"
#include "korvane/provider_testing/snapshot_results.h"
#include "korvane/tapi/client/ui_callback.h"
#include "korvane/tapi/host/tapi_host.h"
#include "korvane/testing/temp_root.h"
#include "korvane/ui_testing/painted_texts.h"
#include "korvane/ui_testing/ui_controls.h"

namespace korvane::provider_ui {
namespace {

namespace sim = pbx_node_sim;
using tapi::DWORD;
using tapi::LONG;

constexpr std::uint32_t kOwnAddress = 0xC0A8011E;  // 192.168.1.30
constexpr std::chrono::milliseconds kWait{10000};
constexpr DWORD kFirstLine = 10;
constexpr DWORD kFirstPhone = 20;
constexpr int kLineGridId = 2537;
const std::uint8_t kCrossRef[] = {0x0C, 0x07};

struct Station {
  const char* number;
  const char* name;
};
// A plain one, a name beyond ASCII, and the longest call number a station has (12 digits).
const Station kStations[] = {
    {"200", "Reception"},
    {"201", "Müller"},
    {"491701234567", "Zentrale Nord"},
};

// The provider's row (node type 3, this PC's address), the simulated node, and the stations,
// each assigned to the provider.
void WriteConfiguration(std::uint16_t nodePort) {
  configdb::CDatabase db;
  db.OpenEx(configdb::DefaultConnectString());
  db.Execute(
      "INSERT INTO TSP (cntTSP, biTSPIPAddress, iSystem, byLink, iEstablishCSTAMode, "
      "iEstablishCSTATimeOut) VALUES (1, ?, 3, 9, 3, 5)",
      {static_cast<double>(kOwnAddress)});
  db.Execute(
      "INSERT INTO Box (cntBox, iVNode, sBoxName, sIP, iIPPort) VALUES (1, 1, 'Node 1', "
      "'127.0.0.1', ?)",
      {static_cast<int>(nodePort)});
  int key = 0;
  for (const Station& station : kStations) {
    ++key;
    db.Execute(
        "INSERT INTO Extension (cntExtension, cntBox, sExtensionId, sName, bFlagDelete) "
        "VALUES (?, 1, ?, ?, 0)",
        {key, std::string(station.number), std::string(station.name)});
    db.Execute(
        "INSERT INTO TSPLink (cntTsp, cntLink, iType, iFlag, bFlagDelete) "
        "VALUES (1, ?, 0, 0, 0)",
        {key});
  }
}

bool RegisterLinkServer() {
  void* linkServer = ::dlopen(KORVANE_ASN1_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  if (linkServer == nullptr) return false;
  auto reg = reinterpret_cast<platform::HRESULT (*)()>(::dlsym(linkServer, "DllRegisterServer"));
  return reg != nullptr && reg() == platform::S_OK;
}

// The provider and its UI library side by side, as the install places them; the provider
// names its UI library without a folder.
std::filesystem::path InstallModules() {
  const std::filesystem::path folder = korvane::testing::CurrentTestRoot() / "lib" / "korvane";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(KORVANE_XELT3RD_MODULE, folder / "libkorvane-xelt3rd.so");
  std::filesystem::copy_file(KORVANE_UI_LIBRARY, folder / "libkorvane-xelt3rd-ui.so");
  return folder / "libkorvane-xelt3rd.so";
}

// The UTF-16 text of a part, up to its first zero, read without the host's readers.
QString WidePart(tapi::host::VarStructReader& reader, const char* name, std::size_t sizeField,
                 std::size_t offsetField) {
  const tapi::host::ByteSpan part = reader.Part(name, sizeField, offsetField);
  std::u16string text(part.size() / 2, u'\0');
  std::memcpy(text.data(), part.data(), text.size() * 2);
  return QString::fromStdU16String(text.substr(0, text.find(u'\0')));
}

// What the provider reports for a line: its address and its name.
struct Reported {
  QString address;
  QString name;
};

Reported ReportedBy(tapi::host::TapiHost& host, DWORD line) {
  Reported reported;
  const DWORD version = host.LineVersion(line);
  tapi::host::Bytes bytes;
  EXPECT_EQ(host.QueryVarStruct(
                sizeof(tapi::LINEADDRESSCAPS),
                [&](void* caps) {
                  return host.tspi().lineGetAddressCaps(line, 0, version, 0,
                                                        static_cast<tapi::LINEADDRESSCAPS*>(caps));
                },
                &bytes),
            0);
  tapi::host::VarStructReader address("LINEADDRESSCAPS", bytes, sizeof(tapi::LINEADDRESSCAPS));
  reported.address = WidePart(address, "address", offsetof(tapi::LINEADDRESSCAPS, dwAddressSize),
                              offsetof(tapi::LINEADDRESSCAPS, dwAddressOffset));
  EXPECT_EQ(host.QueryVarStruct(
                sizeof(tapi::LINEDEVCAPS),
                [&](void* caps) {
                  return host.tspi().lineGetDevCaps(line, version, 0,
                                                    static_cast<tapi::LINEDEVCAPS*>(caps));
                },
                &bytes),
            0);
  tapi::host::VarStructReader devCaps("LINEDEVCAPS", bytes, sizeof(tapi::LINEDEVCAPS));
  reported.name = WidePart(devCaps, "line name", offsetof(tapi::LINEDEVCAPS, dwLineNameSize),
                           offsetof(tapi::LINEDEVCAPS, dwLineNameOffset));
  return reported;
}

// Stands in for the user while the host runs the library's modal windows: the sheet (with
// the line grid shown, unless any sheet will do) is read, photographed and cancelled; a message
// box, or any other window still without the grid after many looks, is recorded and closed, so that
// no window the test did not expect waits for a user. Clicks are queued, so that what a click opens
// runs its loop after this slot.
class DialogReader {
 public:
  enum class Sheet { WithTheGridShown, Any };
  explicit DialogReader(std::string screenshot, Sheet sheet = Sheet::WithTheGridShown)
      : screenshot_(std::move(screenshot)), sheet_(sheet) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Act(); });
    timer_.start();
  }
  QStringList gridTexts;  // what the sheet's line grid painted
  bool sawSheet = false;
  std::vector<QString> messages;

 private:
  void Act() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == answered_) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      answered_ = modal;
      messages.push_back(box->text());
      QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
      return;
    }
    QWidget* grid = modal->findChild<QWidget*>(QString::number(kLineGridId));
    auto* cancel = modal->findChild<QPushButton*>(QString::number(2));
    const bool gridShown = grid != nullptr && grid->isVisible();
    if (cancel == nullptr || (sheet_ == Sheet::WithTheGridShown && !gridShown)) {
      if (modal != waiting_) {
        waiting_ = modal;  // it may still be building itself
        looks_ = 0;
      } else if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && ++looks_ > kLooks) {
        answered_ = modal;
        messages.push_back("window " + modal->objectName());
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
      }
      return;
    }
    answered_ = modal;
    sawSheet = true;
    if (gridShown) gridTexts = testing::PaintedTexts(*grid);
    EXPECT_FALSE(testing::SaveScreenshot(*modal, screenshot_).empty()) << screenshot_;
    QMetaObject::invokeMethod(cancel, &QPushButton::click, Qt::QueuedConnection);
  }

  std::string screenshot_;
  Sheet sheet_;
  QTimer timer_;
  QPointer<QWidget> answered_;
  QPointer<QWidget> waiting_;
  int looks_ = 0;
  static constexpr int kLooks = 40;
};

TEST(UiBesideTheRealProvider, EachLinesDialogShowsTheStationTheProviderReports) {
  platform::FakeHostAddresses ownHost{"provider-pc", {kOwnAddress}};
  platform::ScopedHostAddressesForTest useOwnHost(ownHost);
  ASSERT_TRUE(RegisterLinkServer());
  testing::PbxScript script;
  script.Add(testing::AnswerInvokes(CSTA3V6::kMonitorStart, [](std::int32_t id) {
    return sim::MakeMonitorStartResult(id, kCrossRef);
  }));
  script.Add(testing::AnswerInvokes(CSTA3V6::kSnapshotDevice, [](std::int32_t id) {
    return testing::SnapshotDeviceResultOf(id);
  }));
  sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
  settings.logins.push_back(sim::ProviderDirectLogin(settings.logins.at(0)));
  sim::PbxNode node(settings, std::vector<sim::HandlerFactory>{script.Handler()});
  ASSERT_FALSE(node.Start());
  WriteConfiguration(node.port());

  tapi::host::TapiHost::Options options;
  options.provider = InstallModules();
  options.lineDeviceIdBase = kFirstLine;
  options.phoneDeviceIdBase = kFirstPhone;
  options.tapi32Library = KORVANE_TAPI32;
  auto started = tapi::host::TapiHost::Start(options);
  ASSERT_TRUE(started.host) << started.detail;
  tapi::host::TapiHost& host = *started.host;
  ASSERT_GE(host.Lines().size(), std::size(kStations));

  // The provider at work: the first station monitored over its link.
  ASSERT_EQ(host.OpenLine(kFirstLine), 0);
  ASSERT_TRUE(node.WaitForUnit(sim::Invoke(CSTA3V6::kMonitorStart), kWait));
  ASSERT_TRUE(host.WaitForEvent(
      [](const tapi::host::HostEvent& event) {
        return event.name == "LINE_LINEDEVSTATE" && event.line == kFirstLine &&
               event.param1 == tapi::LINEDEVSTATE_INSERVICE;
      },
      kWait));

  for (std::size_t i = 0; i < std::size(kStations); ++i) {
    const DWORD line = kFirstLine + static_cast<DWORD>(i);
    SCOPED_TRACE("line " + std::to_string(line));
    const Reported reported = ReportedBy(host, line);
    EXPECT_EQ(reported.address, QString::fromUtf8(kStations[i].number));
    EXPECT_EQ(reported.name, QString::fromUtf8(kStations[i].name));

    DialogReader reader("line-" + std::string(kStations[i].number));
    EXPECT_EQ(host.LineConfigDialog(line), 0);
    EXPECT_TRUE(reader.sawSheet);
    EXPECT_TRUE(reader.messages.empty()) << reader.messages.front().toStdString();
    EXPECT_TRUE(reader.gridTexts.contains(reported.address))
        << reader.gridTexts.join(" | ").toStdString();
    EXPECT_TRUE(reader.gridTexts.contains(reported.name))
        << reader.gridTexts.join(" | ").toStdString();
  }
  // The phone of the first station: its dialog finds the phone's line and shows its station.
  {
    DialogReader reader("phone-200");
    EXPECT_EQ(host.PhoneConfigDialog(kFirstPhone), 0);
    EXPECT_TRUE(reader.sawSheet);
    EXPECT_TRUE(reader.messages.empty()) << reader.messages.front().toStdString();
    EXPECT_TRUE(reader.gridTexts.contains("200") && reader.gridTexts.contains("Reception"))
        << reader.gridTexts.join(" | ").toStdString();
  }

  // TAPI's lineConfigDialogEdit of the line with the long number: the whole sheet over the
  // station of the line's address, then the device configuration with the name it got.
  using EditDialog = LONG (*)(tapi::TUISPIDLLCALLBACK, DWORD, tapi::HWND, tapi::LPCWSTR, void*,
                              DWORD, tapi::LPVARSTRING);
  void* ui = ::dlopen((options.provider.parent_path() / "libkorvane-xelt3rd-ui.so").c_str(),
                      RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(ui, nullptr) << "the library the host loaded";
  auto edit = reinterpret_cast<EditDialog>(::dlsym(ui, "TUISPI_lineConfigDialogEdit"));
  ASSERT_NE(edit, nullptr);
  std::vector<std::uint8_t> config(54, 0);
  std::memcpy(config.data() + 13, "Zentrale Süd", std::strlen("Zentrale Süd"));
  std::vector<DWORD> out(78 / 4 + 1, 0);
  auto* varString = reinterpret_cast<tapi::VARSTRING*>(out.data());
  varString->dwTotalSize = 80;
  DialogReader reader("edit-491701234567", DialogReader::Sheet::Any);
  EXPECT_EQ(edit(&tapi::client::UiCallbackToHost, kFirstLine + 2, nullptr, u"tapi/line",
                 config.data(), 54, varString),
            0);
  EXPECT_TRUE(reader.sawSheet);
  EXPECT_TRUE(reader.messages.empty()) << reader.messages.front().toStdString();
  EXPECT_EQ(varString->dwUsedSize, 78u);
  EXPECT_STREQ(reinterpret_cast<const char*>(out.data()) + sizeof(tapi::VARSTRING) + 13,
               "Zentrale Süd");
  ::dlclose(ui);
  host.Shutdown();
}

}  // namespace
}  // namespace korvane::provider_ui
