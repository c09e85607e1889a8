// The property sheet as the entry points run it in database mode, over a configuration
// database file: a configuration edited on two pages and saved reaches the file and the
// provider; an install whose sheet was cancelled keeps the install's own values.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QPushButton>
#include <QTest>

#include "entry_fixture.h"
#include "korvane/configdb/configdb.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/provider_ui/dlg_add_lines.h"
#include "korvane/provider_ui/main_sheet.h"
#include "korvane/provider_ui/tsp_ui_page1.h"
#include "korvane/provider_ui/tsp_ui_page2.h"

namespace korvane::provider_ui {
namespace {

using testing::FindControl;
using widgets::Dialog;

// Runs the provider's configuration and install entry points with a scripted user on the modal
// sheet, then reads the outcome back from the database with plain SQL. SetUp switches the provider
// to database mode and seeds one box with extension 100, the line that the configuration test
// adds. The script has to be queued on the runner before the entry point is called, because the
// call returns only after the sheet has closed. The first test follows a saved edit to the tables
// and to the notification; the second checks that cancelled edits stay out.
class SheetIntegrationTest : public testing::ProviderUiTest {
 protected:
  void SetUp() override {
    ProviderUiTest::SetUp();
    testing::Notifications().clear();
    handle_ = ::dlopen(KORVANE_FAKE_TAPI32, RTLD_NOW | RTLD_LOCAL);
    // A failed assertion here skips the test body but not TearDown, which is why TearDown checks
    // the handle for null.
    ASSERT_NE(handle_, nullptr) << ::dlerror();
    // The library exports an accessor to its script; assigning a default one clears whatever an
    // earlier test left there. A later dlopen of the same path shares this loaded image and so
    // sees the same script.
    auto* script =
        reinterpret_cast<testing::FakeTapi32Script* (*)()>(::dlsym(handle_, "KorvaneFakeTapi32"));
    *script() = testing::FakeTapi32Script();
    testing::NameTapi32(KORVANE_FAKE_TAPI32);
    testing::SetProviderText("PalvexQuarn", "Yes");
    db.OpenFile(configdb::DatabaseFilePath());
    db.Execute("INSERT INTO Box (iVNode, sBoxName) VALUES (11, 'north')", {});
    // The extension belongs to the box through cntBox. The row id is read before this insert runs,
    // since the insert would replace it with the extension's own.
    db.Execute("INSERT INTO Extension (sExtensionId, cntBox, sName) VALUES ('100', ?, 'Ext 100')",
               {configdb::SqlValue(db.GetLastInsertRowId())});
  }
  void TearDown() override {
    // The base class tears down first, while this handle still keeps the library mapped.
    ProviderUiTest::TearDown();
    if (handle_ != nullptr) ::dlclose(handle_);
  }

  // Returns the column of the first TSP row not flagged as deleted. A missing row or a failed
  // query gives "<no row>", while a NULL value gives an empty string, so the two can be told
  // apart. The column is joined into the SQL because a name cannot be a bound parameter.
  std::string TspValue(const char* column) {
    const std::string sql = std::string("SELECT ") + column + " FROM TSP WHERE bFlagDelete = 0";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &statement, nullptr);
    std::string value = "<no row>";
    if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
      // The text belongs to the statement and dies with sqlite3_finalize, so it is copied into the
      // string first.
      const unsigned char* text = sqlite3_column_text(statement, 0);
      value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    return value;
  }
  // Counts the undeleted TSPLink rows of iType 0 whose cntLink points at the extension with this
  // number. No link gives 0, whereas a query that fails gives -1 and cannot pass for a count.
  int LinkedStations(const char* number) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.handle(),
                       "SELECT COUNT(*) FROM TSPLink l JOIN Extension e ON e.cntExtension = "
                       "l.cntLink WHERE e.sExtensionId = ? AND l.iType = 0 AND "
                       "l.bFlagDelete = 0",
                       -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, number, -1, SQLITE_TRANSIENT);
    const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
  }
  // On the shown sheet: a new IP port on the General page.
  static void NewPort(Dialog& sheet, const char* port) {
    auto* edit = FindControl<QLineEdit>(static_cast<CMainSheet&>(sheet).GeneralPage(),
                                        CTspUiPage1::IDC_IP_PORT);
    edit->setText(port);
    // QLineEdit::setText does not emit textEdited, so the signal of real typing is sent by hand.
    emit edit->textEdited(port);
  }

  platform::FakeHostAddresses host_{"provider-ui-pc", {0xC0A8011E}};
  // Declared after host_, which it refers to, so that it is destroyed before it.
  platform::ScopedHostAddressesForTest scopedHost_{host_};
  configdb::CDatabase db;
  testing::FixedLanguage language{widgets::Language::English};

 private:
  void* handle_ = nullptr;
};

TEST_F(SheetIntegrationTest, AConfigurationEditedOnTwoPagesReachesTheFileAndTheProvider) {
  runner.Then([&](Dialog& shown) {
    auto& sheet = static_cast<CMainSheet&>(shown);
    NewPort(shown, "7005");
    EXPECT_TRUE(sheet.SetActivePage(4));
    // Queued from inside the running sheet script: OnAdd below opens a second modal dialog, which
    // takes this step.
    runner.Then([](Dialog& add) {
      auto& dialog = static_cast<AddListDialog&>(add);
      // Each row is set, not just the wanted one, so exactly the rows showing "100" are selected
      // whatever was selected before.
      for (int row = 0; row < dialog.List().topLevelItemCount(); ++row) {
        dialog.List().topLevelItem(row)->setSelected(dialog.List().topLevelItem(row)->text(0) ==
                                                     "100");
      }
      QTest::mouseClick(FindControl<QPushButton>(add, AddListDialog::kInsertId), Qt::LeftButton);
      // Delivers what Insert posted while the dialog is still open, before Close ends it.
      testing::PumpPostedEvents();
      QTest::mouseClick(FindControl<QPushButton>(add, AddListDialog::kCloseId), Qt::LeftButton);
      return testing::ResultOr(add, -1);
    });
    sheet.LineDevicesPage().OnAdd();
    // The answer must be ready before the click, because the save question comes up while OK is
    // being handled.
    boxes.Answer(widgets::IDYES);
    QTest::mouseClick(FindControl<QPushButton>(shown, widgets::IDOK), Qt::LeftButton);
    return testing::ResultOr(shown, -1);
  });
  EXPECT_EQ(TUISPI_providerConfig(&testing::RecordingCallback, nullptr, 7), 0);
  EXPECT_EQ(testing::BoxTexts(boxes), std::vector<QString>{"Save values in the database?"})
      << "the entry point's save after OK asks nothing more";
  EXPECT_EQ(TspValue("iPABXIPPort"), "7005");
  EXPECT_EQ(LinkedStations("100"), 1);
  // A fatal check, since front() on an empty list would be undefined.
  ASSERT_FALSE(testing::Notifications().empty());
  EXPECT_EQ(testing::Notifications().front().objectType, 3U);
  EXPECT_EQ(testing::Notifications().front().size, 279772U);
}

TEST_F(SheetIntegrationTest, ACancelledInstallSheetLeavesTheInstallsValues) {
  runner.Then([&](Dialog& shown) {
    NewPort(shown, "7009");
    auto* system = FindControl<widgets::CDataComboBox>(
        static_cast<CMainSheet&>(shown).GeneralPage(), CTspUiPage1::IDC_SYSTEM);
    // Changing the index from code does not emit activated, which QComboBox sends only for a
    // user's choice, so it follows by hand.
    system->setCurrentIndex(system->FindData(CTspUiPage1::kFenmora));
    emit system->activated(system->currentIndex());
    // Leaving the page puts its values into the store before the user cancels.
    EXPECT_TRUE(static_cast<CMainSheet&>(shown).SetActivePage(1));
    return widgets::IDCANCEL;
  });
  EXPECT_EQ(TUISPI_providerInstall(&testing::RecordingCallback, nullptr, 7), 0);
  EXPECT_NE(TspValue("iPABXIPPort"), "7009");
  EXPECT_NE(TspValue("sTrunkLow"), "##700");
  // "<no row>" would also satisfy the two inequalities above; this check proves that the install
  // did write its row.
  EXPECT_NE(TspValue("iPABXIPPort"), "<no row>");
}

}  // namespace
}  // namespace korvane::provider_ui
