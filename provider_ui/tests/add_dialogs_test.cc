// The add-lines and add-nodes dialogs over a real configuration database made by configdb
// in the test's root, against a store the test fills, posting to a test window while open.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "korvane/configdb/configdb.h"
#include "korvane/platform/trace.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_ui/dlg_add_lines.h"
#include "korvane/provider_ui/dlg_add_nodes.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/ui_testing/ui_controls.h"
#include "target_window.h"

namespace korvane::provider_ui {
namespace {

using testing::FindControl;
using testing::ResultOr;
using widgets::Dialog;

// The rows of a list, each as its column texts joined by '|'.
std::vector<std::string> Rows(const QTreeWidget& list) {
  // Rows come in the order shown, so a comparison also checks the sorting. An empty column keeps
  // its place between the bars.
  std::vector<std::string> rows;
  for (int row = 0; row < list.topLevelItemCount(); ++row) {
    QStringList texts;
    for (int column = 0; column < list.columnCount(); ++column) {
      texts << list.topLevelItem(row)->text(column);
    }
    rows.push_back(texts.join('|').toStdString());
  }
  return rows;
}

// The call number is column 0. This is enough where only the choice and order of rows matter.
std::vector<std::string> CallNumbers(const QTreeWidget& list) {
  std::vector<std::string> numbers;
  for (int row = 0; row < list.topLevelItemCount(); ++row) {
    numbers.push_back(list.topLevelItem(row)->text(0).toStdString());
  }
  return numbers;
}

void ClickHeader(QTreeWidget& list, int column) {
  QHeaderView* header = list.header();
  // The section's position is in viewport coordinates and so allows for scrolling. The middle of
  // the section keeps the click away from the edges, where a drag would resize columns.
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
  // The header is a scroll area, which gets its mouse events through its viewport.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

class AddDialogsTest : public ::testing::Test {
 protected:
  // The string table is set before any dialog is built. The boxes have node numbers 11 and 12,
  // while `north` and `south` hold their row ids, the values that other tables refer to in cntBox.
  AddDialogsTest() {
    widgets::SetModuleStringTable(&ProviderUiStrings());
    db.OpenFile(configdb::DatabaseFilePath());
    north = AddBox(11, "north");
    south = AddBox(12, "south");
  }
  ~AddDialogsTest() override { widgets::SetModuleStringTable(nullptr); }

  template <class... Values>
  std::int32_t Insert(const std::string& sql, const Values&... values) {
    // The values are bound to the question marks in the order given.
    db.Execute(sql, {configdb::ToSqlValue(values)...});
    // The new row's id, which tests keep to compare with the m_cnt... fields of posted entries.
    return static_cast<std::int32_t>(db.GetLastInsertRowId());
  }
  // The fixed country, area, PBX, LCR and currency values are what the add-nodes test finds again
  // in the posted node.
  std::int32_t AddBox(std::int32_t node, const std::string& name, bool deleted = false) {
    return Insert(
        "INSERT INTO Box (iVNode, sBoxName, sCountryCode, sLocalAreaCode, sPBXNumber, bLCRFlag, "
        "sCurrencyType, bFlagDelete) VALUES (?, ?, '49', '89', '4711', 1, 'EUR', ?)",
        node, name, deleted);
  }
  std::int32_t AddExtension(const std::string& number, std::int32_t box, const std::string& name,
                            bool deleted = false) {
    return Insert(
        "INSERT INTO Extension (sExtensionId, cntBox, sName, bFlagDelete) VALUES (?, ?, ?, ?)",
        number, box, name, deleted);
  }
  // Makes the number a station of the store, which keeps it out of the add-lines list.
  void AddStation(const std::string& number) { store.SetStation(-1, number, "station", 0); }
  // The address goes in as a double because it may exceed the signed 32-bit range, and a double
  // holds every 32-bit value exactly.
  std::int32_t AddDispatcher(std::int32_t box, std::uint32_t address, std::int32_t port,
                             bool deleted = false) {
    return Insert(
        "INSERT INTO QVR (cntBox, biQVRIPAddress, iQVRListenerPort, bFlagDelete) VALUES (?, ?, "
        "?, ?)",
        box, static_cast<double>(address), port, deleted);
  }
  // The entry is handed over to the store. A dispatcher whose box is listed here is no longer
  // offered by the add-nodes dialog.
  void AddStoreNode(std::int32_t nodeId, std::int32_t box) {
    auto node = std::make_unique<provider::CNodeIDInfo>();
    node->nVNodeID = nodeId;
    node->m_cntBox = box;
    store.AddNodeEntry(std::move(node));
  }
  // Runs the dialog; `act` acts on the shown dialog, which then closes.
  template <class DialogType>
  void Run(DialogType& dialog, std::function<void(DialogType&)> act) {
    // The script must be queued before DoModal, which runs it. `act` is captured by copy, as the
    // runner holds the function beyond this statement.
    runner.Then([act](Dialog& shown) {
      act(static_cast<DialogType&>(shown));
      testing::ClickButton(shown, AddListDialog::kCloseId);
      return ResultOr(shown, -1);
    });
    EXPECT_EQ(dialog.DoModal(), 0) << "Close ends with 0";
    // Checked after each run, so one dialog object can be run again and must fill its list afresh.
    EXPECT_EQ(dialog.List().topLevelItemCount(), 0) << "what was left is freed";
  }

  configdb::CDatabase db;
  std::int32_t north = 0, south = 0;
  provider::CXeltReg store;  // node type 3 by default
  testing::RecordingMessageBoxes boxes;
  testing::ScriptedModalRunner runner;
  // Each target window takes one kind of message: lines arrive as an array of entries, nodes as
  // single entries.
  testing::TargetWindow<StationEntries> lines{widgets::WM_INSERT_LINES};
  testing::TargetWindow<provider::CNodeIDInfo> nodes{widgets::WM_INSERT_NODE};
};

TEST_F(AddDialogsTest, AddLinesOffersWhatIsNoStationYetAndPostsItWhileOpen) {
  const std::int32_t meier = AddExtension("100", north, "Meier");
  AddExtension("101", south, "Huber");
  // The last argument marks the row as deleted, so it is not offered.
  AddExtension("102", south, "Gone", true);
  // Transport 0 is offered. The next trunk has transport 1 and is left out.
  const std::int32_t trunk =
      Insert("INSERT INTO Trunk (sTrunk, cntBox, iTransport) VALUES ('7801', ?, 0)", south);
  Insert("INSERT INTO Trunk (sTrunk, cntBox, iTransport) VALUES ('7802', ?, 1)", south);
  // Left out because the store's map of virtual group members, filled below, has an entry for 500.
  // Group 501 has none and is offered.
  Insert("INSERT INTO ExtensionGroup (sExtensionId, cntBox, sName) VALUES ('500', ?, 'V')", north);
  const std::int32_t group = Insert(
      "INSERT INTO ExtensionGroup (sExtensionId, cntBox, sName) VALUES ('501', ?, 'Team')", north);
  const std::int32_t acd = Insert(
      "INSERT INTO ACDGroup (sExtensionId, cntBox, sName) VALUES ('600', ?, 'Hotline')", south);
  store.m_mapVirtualGroupMembers["500"] = "502";  // a virtual group's stand-in
  AddStation("101");

  CDlgAddLines dialog(store);
  dialog.SetTargetWindow(&lines);
  Run<CDlgAddLines>(dialog, [&](CDlgAddLines& shown) {
    // Four of eight rows remain: 101 is a station, 102 is deleted, 7802 has transport 1 and 500 is
    // a virtual group. Rows of all four tables are sorted together by number, and a trunk gets its
    // name from its number.
    EXPECT_EQ(Rows(shown.List()),
              (std::vector<std::string>{"100|Meier|north", "501|Team|north", "600|Hotline|south",
                                        "7801|Trunk-7801|south"}));
    // Rows 0 and 3 are 100 and 7801, an extension and a trunk that are not neighbours, so the
    // array must hold exactly the selected rows.
    shown.List().topLevelItem(0)->setSelected(true);
    shown.List().topLevelItem(3)->setSelected(true);
    testing::ClickButton(shown, AddListDialog::kInsertId);
    const auto posted = lines.Take();  // the page handles it while the dialog is open
    // One click posts one message, whatever the number of selected rows; the array in it has both
    // entries.
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_EQ(posted[0]->size(), 2u);
    const auto& extension = static_cast<const CStationExt&>(*posted[0]->at(0));
    EXPECT_EQ(extension.m_strID, "100");
    EXPECT_EQ(extension.m_strName, "Meier");
    EXPECT_EQ(extension.m_strNodeName, "north");
    // The type tells which table the entry came from: 0 for Extension, 1 for Trunk, 2 for ACDGroup
    // and 3 for ExtensionGroup. m_cntObject is the row id in that table.
    EXPECT_EQ(extension.m_iType, 0);
    EXPECT_EQ(extension.m_cntObject, meier);
    EXPECT_EQ(extension.m_cntLink, meier);
    EXPECT_EQ(extension.m_bChanged, 1) << "new: the next save links it";
    EXPECT_EQ(extension.m_cntTSPLink, -1);
    const auto& trunkEntry = static_cast<const CStationExt&>(*posted[0]->at(1));
    EXPECT_EQ(trunkEntry.m_iType, 1);
    EXPECT_EQ(trunkEntry.m_cntObject, trunk);
    // Inserted rows leave the list at once, so they cannot be posted twice in one run.
    EXPECT_EQ(CallNumbers(shown.List()), (std::vector<std::string>{"501", "600"}));

    testing::ClickButton(shown, AddListDialog::kSelectAllId);
    testing::ClickButton(shown, AddListDialog::kInsertId);
    const auto rest = lines.Take();
    ASSERT_EQ(rest.size(), 1u);
    ASSERT_EQ(rest[0]->size(), 2u);
    // The array follows the list's order: 501 is the extension group (3), 600 the ACD group (2).
    EXPECT_EQ(rest[0]->at(0)->m_iType, 3);
    EXPECT_EQ(rest[0]->at(0)->m_cntObject, group);
    EXPECT_EQ(rest[0]->at(1)->m_iType, 2);
    EXPECT_EQ(rest[0]->at(1)->m_cntObject, acd);

    testing::ClickButton(shown, AddListDialog::kInsertId);
    const auto none = lines.Take();
    ASSERT_EQ(none.size(), 1u) << "nothing selected: an empty array all the same";
    EXPECT_TRUE(none[0]->empty());
  });

  // The second run reads everything again. 100, 501, 600 and 7801 are back as well, because the
  // test window took the posted entries without making them stations of the store.
  store.RemoveStation(store.FindStation("101"));
  Run<CDlgAddLines>(dialog, [](CDlgAddLines& shown) {
    EXPECT_EQ(CallNumbers(shown.List()),
              (std::vector<std::string>{"100", "101", "501", "600", "7801"}))
        << "a removed station is offered again";
  });
}

TEST_F(AddDialogsTest, AddLinesReadsOncePerNodeListEntryAndNodeTypeFiveOnlyItsNode) {
  AddExtension("100", north, "Meier");
  AddExtension("200", south, "Huber");
  const struct {
    const char* name;
    std::int32_t system;
    std::vector<std::int32_t> nodeBoxes;
    // With type 3 the node list does not matter and each row comes once. Type 5 gives only the
    // rows of its node's box. Type 2 gives all rows for each node entry: two entries and two
    // extensions make four rows, and no entry makes none.
    std::vector<std::string> numbers;
  } cases[] = {
      {"type_3_all_nodes_once", 3, {south, north}, {"100", "200"}},
      {"type_5_the_nodes_own", 5, {south}, {"200"}},
      {"type_2_every_row_per_entry", 2, {north, south}, {"100", "100", "200", "200"}},
      {"type_2_without_nodes", 2, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.m_iSystem = c.system;
    // The store is shared by all cases, so the nodes of the case before must go.
    store.m_arrQVRNodes.clear();
    // The node number is offset from the box id, so the two cannot be mistaken for each other.
    for (const std::int32_t box : c.nodeBoxes) AddStoreNode(box + 100, box);
    CDlgAddLines dialog(store);
    Run<CDlgAddLines>(
        dialog, [&](CDlgAddLines& shown) { EXPECT_EQ(CallNumbers(shown.List()), c.numbers); });
  }
}

TEST_F(AddDialogsTest, AHeaderClickSortsAscendingAndEqualTextsByCallNumber) {
  AddExtension("300", north, "Bauer");
  AddExtension("20", south, "Meier");
  AddExtension("10", north, "Meier");
  AddExtension("5", south, "Abel");
  CDlgAddLines dialog(store);
  Run<CDlgAddLines>(dialog, [](CDlgAddLines& shown) {
    using Numbers = std::vector<std::string>;
    // Sorted as texts, the order would be 10, 20, 300, 5.
    EXPECT_EQ(CallNumbers(shown.List()), (Numbers{"5", "10", "20", "300"})) << "as numbers";
    // Abel (5) and Bauer (300) come first. The two Meiers tie and fall back to their call numbers,
    // 10 before 20.
    ClickHeader(shown.List(), 1);
    EXPECT_EQ(CallNumbers(shown.List()), (Numbers{"5", "300", "10", "20"})) << "by name";
    // A second click on the same column must not turn the order round.
    ClickHeader(shown.List(), 1);
    EXPECT_EQ(CallNumbers(shown.List()), (Numbers{"5", "300", "10", "20"})) << "always ascending";
    // The node names tie in pairs: north has 10 and 300, south has 5 and 20, each pair again in
    // number order.
    ClickHeader(shown.List(), 2);
    EXPECT_EQ(CallNumbers(shown.List()), (Numbers{"10", "300", "5", "20"})) << "by node";
    ClickHeader(shown.List(), 0);
    EXPECT_EQ(CallNumbers(shown.List()), (Numbers{"5", "10", "20", "300"}));
  });
}

TEST_F(AddDialogsTest, AddLinesAfterAFailedOpenTracesItAndListsNothing) {
  // Closed before its file is removed. A directory of the same name then takes its place, so the
  // dialog's own attempt to open the database must fail.
  db.Close();
  std::filesystem::remove(configdb::DatabaseFilePath());
  std::filesystem::create_directory(configdb::DatabaseFilePath());  // no file to open
  // Capturing starts before the dialog is built, so nothing it traces is missed.
  platform::TraceCaptureForTest trace;
  CDlgAddLines dialog(store);
  Run<CDlgAddLines>(dialog,
                    [](CDlgAddLines& shown) { EXPECT_EQ(shown.List().topLevelItemCount(), 0); });
  const auto traced = trace.Lines();
  // Only the first two lines are compared; what follows them is left open.
  ASSERT_GE(traced.size(), 2u);
  EXPECT_EQ(traced[0], "CDlgAddLines: Caught exception opening the database\n");
  EXPECT_EQ(traced[1], "CDlgAddLines: Database Exception:\n");
}

TEST_F(AddDialogsTest, AddNodesOffersDispatchersWhoseNodeIsNotInTheNodeList) {
  // A deleted box: a dispatcher that refers to it is not offered, though its own row is not
  // deleted.
  const std::int32_t gone = AddBox(13, "gone", true);
  AddDispatcher(0, 0x0A000009, 8600);  // the dispatcher's own row
  // The only row with a live box, no deletion mark and no entry in the node list. The others each
  // miss one of these conditions.
  const std::int32_t offered = AddDispatcher(north, 0x0A000005, 8601);
  AddDispatcher(south, 0x0A000006, 8602);
  AddDispatcher(gone, 0x0A000007, 8603);
  AddDispatcher(north, 0x0A000008, 8604, true);
  // Puts south's box in the node list, which rules out its dispatcher at 10.0.0.6.
  AddStoreNode(12, south);

  CDlgAddNodes dialog(store);
  dialog.SetTargetWindow(&nodes);
  Run<CDlgAddNodes>(dialog, [&](CDlgAddNodes& shown) {
    // The address is shown with its highest byte first: 0x0A000005 reads as 10.0.0.5. The node
    // number 11 comes from the box, the port from the dispatcher.
    EXPECT_EQ(Rows(shown.List()), std::vector<std::string>{"north|11|10.0.0.5|8601"});
    testing::ClickButton(shown, AddListDialog::kSelectAllId);
    testing::ClickButton(shown, AddListDialog::kInsertId);
    const auto posted = nodes.Take();
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_TRUE(posted[0]);
    EXPECT_EQ(posted[0]->nVNodeID, 11);
    EXPECT_EQ(posted[0]->m_dwIPAddress, 0x0A000005u);
    EXPECT_EQ(posted[0]->m_iIPPort, 8601);
    EXPECT_EQ(posted[0]->m_bChanged, 1);
    // The node keeps both row ids, that of its box and that of its dispatcher.
    EXPECT_EQ(posted[0]->m_cntBox, north);
    EXPECT_EQ(posted[0]->m_cntQVR, offered);
    EXPECT_EQ(posted[0]->m_strBoxName, "north");
    EXPECT_EQ(posted[0]->m_strCountryCode, "49");
    EXPECT_EQ(posted[0]->m_strLocalAreaCode, "89");
    EXPECT_EQ(posted[0]->m_strPBXNumber, "4711");
    EXPECT_EQ(posted[0]->m_bLCRFlag, 1);
    EXPECT_EQ(posted[0]->m_strCurrencyType, "EUR");
    EXPECT_EQ(shown.List().topLevelItemCount(), 0);
  });
}

// Runs once per language. The base class sets the string table first, then the member fixes the
// language for the rest of the test, before a dialog is built.
class AddDialogsScreenshotTest : public AddDialogsTest,
                                 public ::testing::WithParamInterface<widgets::Language> {
 protected:
  AddDialogsScreenshotTest() : language(GetParam()) {}
  testing::FixedLanguage language;
};

TEST_P(AddDialogsScreenshotTest, BothListsFilled) {
  AddExtension("100", north, "Meier");
  AddExtension("101", south, "Huber");
  Insert("INSERT INTO Trunk (sTrunk, cntBox, iTransport) VALUES ('7801', ?, 0)", south);
  AddDispatcher(north, 0x0A000005, 8601);
  AddDispatcher(south, 0x0A000006, 8602);
  CDlgAddLines addLines(store);
  Run<CDlgAddLines>(addLines, [](CDlgAddLines& shown) {
    ASSERT_EQ(CallNumbers(shown.List()), (std::vector<std::string>{"100", "101", "7801"}));
    // Gives the picture a selected row beside unselected ones.
    shown.List().topLevelItem(1)->setSelected(true);
    testing::SaveScreenshot(shown, "add-lines");
  });
  CDlgAddNodes addNodes(store);
  Run<CDlgAddNodes>(addNodes, [](CDlgAddNodes& shown) {
    // With no store nodes, the dispatchers of both boxes are offered.
    EXPECT_EQ(Rows(shown.List()),
              (std::vector<std::string>{"north|11|10.0.0.5|8601", "south|12|10.0.0.6|8602"}));
    testing::SaveScreenshot(shown, "add-nodes");
  });
}

INSTANTIATE_TEST_SUITE_P(Languages, AddDialogsScreenshotTest, testing::BothLanguages(),
                         testing::LanguageCaseName);

}  // namespace
}  // namespace korvane::provider_ui
