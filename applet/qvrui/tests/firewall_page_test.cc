// The CTI Firewall page: adding through the add dialog while it stays open, the order of a
// refill, the checks of an edited row, and the deletion of rows whose list indexes run
// against their order on screen, down to the database rows the save soft-deletes.
#include <gtest/gtest.h>

#include "applet_fixture.h"
#include "korvane/applet/dlg_add_ip.h"
#include "korvane/widgets/ip_address_edit.h"

namespace korvane::applet {
namespace {

using korvane::testing::FindControl;
using korvane::testing::PumpPostedEvents;
using korvane::testing::ResultOr;
using korvane::testing::SaveScreenshot;
using testing::AppletTest;
using testing::Click;
using testing::EditGridCell;
using testing::GridColumn;
using testing::Retype;

class FirewallPageTest : public AppletTest {
 protected:
  // Runs the sheet on the CTI Firewall page.
  void RunOnFirewall(const std::function<void(CQVRSheet&, CPageFirewall&)>& act) {
    RunSheet([&](CQVRSheet& sheet) {
      EXPECT_TRUE(sheet.SetActivePage(CQVRSheet::kFirewall));
      act(sheet, sheet.FirewallPage());
    });
  }
  // Returns the key of the TSP1Line row, not that of the extension. cntQVR is fixed at 1, so the
  // tests call LoadConfig first to have this PC's row created, and again afterwards so that the
  // configuration picks up the new clients.
  std::int32_t AddClient(const std::string& address, const std::string& callNumber,
                         const std::string& name) {
    db.Execute("INSERT INTO Extension (sExtensionId, bFlagDelete) VALUES (?, 0)", {callNumber});
    // Read before the second insert, which replaces the last row id with its own.
    const auto extension = static_cast<std::int64_t>(db.GetLastInsertRowId());
    // The address is bound as a double, which holds every 32-bit number exactly, also those above
    // 2147483647.
    db.Execute(
        "INSERT INTO TSP1Line (biIPAddress, cntExtension, cntQVR, sTxt, bFlagDelete) "
        "VALUES (?, ?, 1, ?, 0)",
        {static_cast<double>(configdb::CQVRConfig::IpStringToNumber(address)), extension, name});
    return static_cast<std::int32_t>(db.GetLastInsertRowId());
  }
};

TEST_P(FirewallPageTest, ClientsAddedWhileTheDialogStaysOpenGoToTheEnd) {
  LoadConfig();
  RunOnFirewall([&](CQVRSheet& sheet, CPageFirewall& page) {
    // Queued before the click on Add, because that click runs the dialog modally and returns only
    // once it has closed.
    runner.Then([&](widgets::Dialog& dialog) {
      struct Entry {
        std::uint32_t address;
        const char* name;
        const char* callNumber;
      };
      // Entered neither in ascending nor in descending order of address, so that appended rows can
      // be told from sorted ones. 0xC0A80114 is 192.168.1.20.
      const Entry entries[] = {{0xC0A80114, "desk 20", "220"},
                               {0x0A000005, "desk 5", "205"},
                               {0xC0A80103, "desk 3", "203"}};
      for (const Entry& e : entries) {
        Retype(dialog, CDlgAddIP::kName, e.name);
        FindControl<widgets::IpAddressEdit>(dialog, CDlgAddIP::kAddress)->SetAddress(e.address);
        Retype(dialog, CDlgAddIP::kCallNumber, e.callNumber);
        Click(dialog, CDlgAddIP::kAdd);
        // Posted events must run before the focus is checked; it is back on the name, ready for
        // the next client.
        PumpPostedEvents();
        EXPECT_EQ(QApplication::focusWidget(), FindControl<QWidget>(dialog, CDlgAddIP::kName));
      }
      EXPECT_EQ(page.Grid().GetItemCount(), 3) << "shown while the dialog is open";
      EXPECT_FALSE(SaveScreenshot(dialog, "add-ip").empty());
      // Cancel only closes the dialog. The clients were taken by each click on Add, so all three
      // are still there below.
      Click(dialog, widgets::IDCANCEL);
      return ResultOr(dialog, -1);
    });
    Click(page, CPageFirewall::kAdd);
    EXPECT_EQ(GridColumn(page.Grid(), CIPList::kAddress),
              (std::vector<QString>{"192.168.1.20", "10.0.0.5", "192.168.1.3"}))
        << "at the end, in the order added";
    EXPECT_EQ(config.GetFirewallCount(), 3u);
    EXPECT_TRUE(sheet.GetButton(widgets::ID_APPLY_NOW)->isEnabled());
    page.UpdateData(false);  // a refill
    EXPECT_EQ(GridColumn(page.Grid(), CIPList::kAddress),
              (std::vector<QString>{"10.0.0.5", "192.168.1.3", "192.168.1.20"}));
    EXPECT_FALSE(SaveScreenshot(sheet, "firewall").empty());
    for (int twice = 0; twice < 2; ++twice) {  // a second click sorts the same way
      // Posting hands over ownership of the record, so each round needs a new one, and the message
      // is handled only when the events are pumped.
      auto click = std::make_unique<widgets::NMLISTVIEW>();
      click->iSubItem = CIPList::kName;
      widgets::PostWindowMessage(&page, widgets::WM_GRID_COLUMNCLICK, std::move(click));
      PumpPostedEvents();
      // Names sort as text, unlike addresses: "desk 20" comes before "desk 3" because '2' is less
      // than '3'.
      EXPECT_EQ(GridColumn(page.Grid(), CIPList::kName),
                (std::vector<QString>{"desk 20", "desk 3", "desk 5"}));
    }
  });
}

TEST_P(FirewallPageTest, AnEditedRowIsCheckedAsAWhole) {
  LoadConfig();
  AddClient("10.0.0.7", "100", "desk");
  LoadConfig();
  RunOnFirewall([&](CQVRSheet& sheet, CPageFirewall& page) {
    CIPList& grid = page.Grid();
    struct Case {
      const char* text;
      std::vector<QString> messages;
      const char* stored;
    };
    // The cases build on each other: the first stores 11 digits, and each refusal after it must
    // fall back to that text. A text that breaks both rules gets both messages, the one on
    // characters first.
    const Case cases[] = {
        {"12345678901", {}, "12345678901"},
        {"1234567890123", {Text(kStrCallNumberLength)}, "12345678901"},
        {"12a", {Text(kStrCallNumberCharacters)}, "12345678901"},
        {"12a4567890123",
         {Text(kStrCallNumberCharacters), Text(kStrCallNumberLength)},
         "12345678901"},
    };
    for (const Case& c : cases) {
      const std::size_t before = boxes.boxes().size();
      EditGridCell(grid, 0, CIPList::kCallNumber, c.text);
      std::vector<QString> shown;
      for (std::size_t i = before; i < boxes.boxes().size(); ++i)
        shown.push_back(boxes.boxes()[i].text);
      EXPECT_EQ(shown, c.messages) << c.text;
      // A refusal must restore both sides, the entry in the configuration and the cell on screen.
      EXPECT_EQ(config.GetFirewallEntry(0).sExtensionId, c.stored) << c.text;
      EXPECT_EQ(grid.GetItemText(0, CIPList::kCallNumber), QString(c.stored)) << c.text;
    }
    // The accepted edit above has set these marks. They are cleared so that a mark found after the
    // next edit can only come from it.
    config.m_arrSingleLine[0].bModified = false;
    page.SetModified(false);
    widgets::GetSheetResult().bModified = 0;
    EditGridCell(grid, 0, CIPList::kName, "desk");  // the same text
    EXPECT_FALSE(config.m_arrSingleLine[0].bModified);
    EXPECT_EQ(widgets::GetSheetResult().bModified, 0);
    EXPECT_FALSE(sheet.GetButton(widgets::ID_APPLY_NOW)->isEnabled());
  });
}

TEST_P(FirewallPageTest, DeletingRowsRemovesExactlyTheirClients) {
  LoadConfig();
  // List order (by key) against address order: the grid shows them sorted by address.
  const std::int32_t c = AddClient("10.0.0.3", "303", "c");
  // The insert order c, a, d, b gives the list indexes 0 to 3, while the grid shows a, b, c, d.
  const std::int32_t a = AddClient("10.0.0.1", "101", "a");
  const std::int32_t d = AddClient("10.0.0.4", "404", "d");
  const std::int32_t b = AddClient("10.0.0.2", "202", "b");
  LoadConfig();
  RunOnFirewall([&](CQVRSheet& sheet, CPageFirewall& page) {
    CIPList& grid = page.Grid();
    // An ASSERT, as the rows selected below by number mean b and c only in this order.
    ASSERT_EQ(GridColumn(grid, CIPList::kName), (std::vector<QString>{"a", "b", "c", "d"}));
    // Rows 1 and 2 (b and c) have the list indexes 3 and 0.
    grid.SetItemState(1, widgets::LVIS_SELECTED, widgets::LVIS_SELECTED);
    // The indexes move while rows are deleted: once c at index 0 is gone, b is at 2 and no longer
    // at 3. Using the old 3 would run past the end of the list.
    grid.SetItemState(2, widgets::LVIS_SELECTED, widgets::LVIS_SELECTED);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(GridColumn(grid, CIPList::kName), (std::vector<QString>{"a", "d"}));
    EXPECT_EQ(config.GetFirewallCount(), 2u);
    EXPECT_EQ(config.GetFirewallEntry(0).sTxt, "a");
    EXPECT_EQ(config.GetFirewallEntry(1).sTxt, "d");
    // OK asks whether to save. Yes is needed here, because the checks below read the database and
    // not the configuration.
    boxes.Answer(widgets::IDYES);
    Click(sheet, widgets::IDOK);
  });
  // Deleted clients keep their rows, with the flag set and the links to extension and PC put to 0.
  // Scalar gives -1 when no row is found, so a 0 or 1 also proves that the row still exists.
  for (const std::int32_t gone : {b, c}) {
    const std::string row = " FROM TSP1Line WHERE cntTSP1Line = " + std::to_string(gone);
    EXPECT_EQ(Scalar("SELECT bFlagDelete" + row), 1);
    EXPECT_EQ(Scalar("SELECT cntExtension" + row), 0);
    EXPECT_EQ(Scalar("SELECT cntQVR" + row), 0);
  }
  for (const std::int32_t kept : {a, d}) {
    EXPECT_EQ(
        Scalar("SELECT bFlagDelete FROM TSP1Line WHERE cntTSP1Line = " + std::to_string(kept)), 0);
  }
  // Deleting a client does not flag its extension, so all four call numbers remain.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Extension WHERE bFlagDelete = 0"), 4) << "kept";
}

// The refusal texts of the edited row come from the string table, so they are checked in both
// languages.
INSTANTIATE_TEST_SUITE_P(Languages, FirewallPageTest,
                         ::testing::Values(widgets::Language::English, widgets::Language::German),
                         testing::LanguageName);

}  // namespace
}  // namespace korvane::applet
