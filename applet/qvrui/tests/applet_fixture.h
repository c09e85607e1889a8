// The applet's pages and sheet over the test case's own database and registry, on a PC with
// one address, in the language of the test's parameter; the user is played by the scripted
// modal runner and the recording message boxes, the service layer by FakeServiceManager.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "korvane/applet/applet_strings.h"
#include "korvane/applet/qvr_sheet.h"
#include "korvane/applet/service_manager.h"
#include "korvane/configdb/configdb.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/registry.h"
#include "korvane/platform/trace.h"
#include "korvane/testing/case_name.h"
#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/ui_testing/ui_controls.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/sheet_result.h"

namespace korvane::applet::testing {

// Services as the test sets them up: each has a state, dependents, and how many status
// queries after a stop control it takes to report stopped (never, when negative).
class FakeServiceManager final : public ServiceManager {
 public:
  struct Service {
    std::uint32_t state = platform::SERVICE_STOPPED;
    std::vector<std::string> dependents;
    int queriesToStop = 0;
    int stopsPending = -1;  // queries left before a stop completes; -1: no stop under way
  };

  FakeServiceManager() : scoped_(*this) {}

  std::map<std::string, Service, std::less<>> services;
  std::vector<std::string> calls;  // "stop X", "start X" in order

  bool Connect() override { return true; }
  bool Exists(std::string_view name) override { return services.contains(name); }
  platform::LSTATUS QueryStatus(std::string_view name, platform::ServiceStatus* status) override {
    auto found = services.find(name);
    if (found == services.end()) return platform::ERROR_SERVICE_DOES_NOT_EXIST;
    Service& service = found->second;
    if (service.stopsPending > 0) --service.stopsPending;
    if (service.stopsPending == 0) {
      service.state = platform::SERVICE_STOPPED;
      service.stopsPending = -1;
    }
    *status = {};
    status->dwCurrentState = service.state;
    return platform::ERROR_SUCCESS;
  }
  platform::LSTATUS Stop(std::string_view name) override {
    calls.push_back("stop " + std::string(name));
    Service& service = services.find(name)->second;
    if (service.state == platform::SERVICE_STOPPED) return platform::ERROR_SERVICE_NOT_ACTIVE;
    service.state = platform::SERVICE_STOP_PENDING;
    service.stopsPending = service.queriesToStop < 0 ? -2 : service.queriesToStop;
    if (service.stopsPending == 0) service.state = platform::SERVICE_STOPPED;
    return platform::ERROR_SUCCESS;
  }
  platform::LSTATUS ActiveDependents(std::string_view name,
                                     std::vector<std::string>* names) override {
    names->clear();
    for (const std::string& dependent : services.find(name)->second.dependents) {
      if (services.at(dependent).state != platform::SERVICE_STOPPED) names->push_back(dependent);
    }
    return platform::ERROR_SUCCESS;
  }
  platform::LSTATUS Start(std::string_view name) override {
    calls.push_back("start " + std::string(name));
    services.find(name)->second.state = platform::SERVICE_RUNNING;
    return platform::ERROR_SUCCESS;
  }

 private:
  widgets::Seam<ServiceManager>::Scoped scoped_;
};

class AppletTest : public ::testing::TestWithParam<widgets::Language> {
 protected:
  AppletTest() : language(GetParam()) {
    widgets::SetModuleStringTable(&AppletStringTable());
    widgets::SetMessageBoxCaption("QVR");
    widgets::GetSheetResult() = widgets::CSheetResult();
    db.OpenEx(configdb::DefaultConnectString());
  }
  ~AppletTest() override {
    widgets::GetSheetResult() = widgets::CSheetResult();
    widgets::SetModuleStringTable(nullptr);
  }

  // Loads the configuration (the first load creates this PC's row).
  void LoadConfig() { config.Load(); }
  // Loads, changes this PC's row ("column = value, ...") and loads again.
  void LoadWith(const std::string& assignments) {
    config.Load();
    db.Execute("UPDATE QVR SET " + assignments);
    config.Load();
  }

  // Runs the sheet over the configuration; `act` works on it while it is shown, and the run
  // ends with the result the sheet ended with (Cancel when it is still open).
  int RunSheet(const std::function<void(CQVRSheet&)>& act) {
    CQVRSheet sheet(config);
    runner.Then([&](widgets::Dialog&) {
      act(sheet);
      return korvane::testing::ResultOr(sheet, widgets::IDCANCEL);
    });
    return sheet.DoModal();
  }

  std::int64_t Scalar(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr);
    std::int64_t value = -1;
    if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
  }
  void SetRegistryString(const char* section, const char* name, const char* text) {
    platform::RegKey key;
    ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE,
                                       std::string("Software\\Korvane\\") + section, &key),
              platform::ERROR_SUCCESS);
    key.SetString(name, text);
  }
  // The texts of the message boxes shown so far.
  std::vector<QString> BoxTexts() const {
    std::vector<QString> texts;
    for (const auto& box : boxes.boxes()) texts.push_back(box.text);
    return texts;
  }
  static QString Text(unsigned id) { return widgets::LoadString(id); }

  platform::FakeHostAddresses host{"dispatcher-pc", {0xC0A80114}};  // 192.168.1.20
  platform::ScopedHostAddressesForTest hostScope{host};
  platform::TraceCaptureForTest trace;
  korvane::testing::FixedLanguage language;
  korvane::testing::RecordingMessageBoxes boxes;
  korvane::testing::ScriptedModalRunner runner;
  platform::FakeClock clock;
  platform::ScopedClockForTest clockScope{clock};
  configdb::CDatabase db;
  configdb::CQVRConfig config;
};

inline void Retype(QWidget& root, int id, const QString& text) {
  auto* edit = korvane::testing::FindControl<QLineEdit>(root, id);
  if (edit == nullptr) {
    if (auto* combo = korvane::testing::FindControl<QComboBox>(root, id)) edit = combo->lineEdit();
  }
  ASSERT_NE(edit, nullptr) << id;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

inline void Click(QWidget& root, int id) {
  auto* button = korvane::testing::FindControl<QAbstractButton>(root, id);
  ASSERT_NE(button, nullptr) << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Picks the item of a CDataComboBox as the user does (a notification follows).
inline void Choose(QWidget& root, int id, const QString& itemText) {
  auto* combo = korvane::testing::FindControl<QComboBox>(root, id);
  ASSERT_NE(combo, nullptr) << id;
  const int index = combo->findText(itemText);
  ASSERT_GE(index, 0) << itemText.toStdString();
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// Commits a cell's text as the in-place editor does.
inline void EditGridCell(widgets::CSuperGridCtrl& grid, int row, int column, const QString& text) {
  widgets::LVITEM item;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = text;
  grid.UpdateListViewItem(grid.GetTreeItem(row), &item);
}

inline std::vector<QString> GridColumn(const widgets::CSuperGridCtrl& grid, int column) {
  std::vector<QString> texts;
  for (int row = 0; row < grid.GetItemCount(); ++row)
    texts.push_back(grid.GetItemText(row, column));
  return texts;
}

inline std::string LanguageName(const ::testing::TestParamInfo<widgets::Language>& info) {
  return info.param == widgets::Language::German ? "German" : "English";
}

}  // namespace korvane::applet::testing
