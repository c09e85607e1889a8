// Both pages in one sheet over the store loaded from the configuration database, used as a
// user would: nodes added through the insert-nodes dialog and one deleted, lines added
// through the add-lines dialog while it stays open and a line list imported; after the
// store's save the database holds exactly what the pages show. Screenshots of both pages in
// both languages.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QPushButton>
#include <QTest>
#include <fstream>

#include "korvane/platform/locations.h"
#include "korvane/provider_ui/dlg_add_lines.h"
#include "korvane/provider_ui/dlg_add_nodes.h"
#include "korvane/provider_ui/dlg_sep.h"
#include "korvane/provider_ui/node_ids_page.h"
#include "korvane/provider_ui/tsp_ui_page2.h"
#include "korvane/ui_testing/ui_controls.h"
#include "pages_fixture.h"

namespace korvane::provider_ui {
namespace {

using testing::FindControl;
using testing::ResultOr;
using widgets::Dialog;

// The texts of the first column of every row the statement gives.
std::vector<std::string> Column(configdb::CDatabase& db, const std::string& sql, std::int64_t key) {
  std::vector<std::string> values;
  sqlite3_stmt* statement = nullptr;
  // A statement that does not compile leaves the pointer null. The loop is then skipped and
  // finalizing null does nothing, so the caller gets an empty list and its comparison fails.
  sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &statement, nullptr);
  sqlite3_bind_int64(statement, 1, key);
  while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
    // SQLite owns this text only until the next step, so it is copied at once. Integer columns are
    // converted too, so iVNode 11 arrives as "11".
    values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  }
  sqlite3_finalize(statement);
  return values;
}

// As a base class PagesFixture is built before the members below and destroyed after them, so the
// settings instance exists before the database is opened here and its rows are written.
class PagesIntegrationTest : public ::testing::TestWithParam<widgets::Language>,
                             protected testing::PagesFixture {
 protected:
  PagesIntegrationTest() : language(GetParam()) {
    db.OpenFile(configdb::DatabaseFilePath());
    north = Insert("INSERT INTO Box (iVNode, sBoxName) VALUES (11, 'north')");
    south = Insert("INSERT INTO Box (iVNode, sBoxName) VALUES (12, 'south')");
    for (const auto& [number, box] : std::vector<std::pair<const char*, std::int64_t>>{
             {"100", north}, {"101", north}, {"200", south}}) {
      db.Execute("INSERT INTO Extension (sExtensionId, cntBox, sName) VALUES (?, ?, ?)",
                 {configdb::SqlValue(std::string(number)), configdb::SqlValue(box),
                  configdb::SqlValue("Ext " + std::string(number))});
    }
    Insert("INSERT INTO QVR (cntBox, biQVRIPAddress, iQVRListenerPort) VALUES (?, 167772165, 8601)",
           north);
    Insert("INSERT INTO QVR (cntBox, biQVRIPAddress, iQVRListenerPort) VALUES (?, 167772166, 8602)",
           south);
  }
  // Returns the new row's key, which the constructor uses to tie extensions and QVR rows to their
  // box. A value of 0 means the statement has no parameter, so 0 itself cannot be bound.
  std::int64_t Insert(const std::string& sql, std::int64_t value = 0) {
    db.Execute(sql, value != 0 ? std::vector<configdb::SqlValue>{configdb::SqlValue(value)}
                               : std::vector<configdb::SqlValue>{});
    return db.GetLastInsertRowId();
  }
  // Runs the add dialog: selects the rows of these first-column texts, inserts, closes.
  void ThenPick(const std::vector<QString>& picks) {
    // The picks are captured by copy because the step runs later, when the caller's list is gone.
    runner.Then([picks](Dialog& shown) {
      auto& dialog = static_cast<AddListDialog&>(shown);
      for (int row = 0; row < dialog.List().topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = dialog.List().topLevelItem(row);
        item->setSelected(std::find(picks.begin(), picks.end(), item->text(0)) != picks.end());
      }
      testing::ClickButton(shown, AddListDialog::kInsertId);
      testing::PumpPostedEvents();  // the page takes them while the dialog is open
      testing::ClickButton(shown, AddListDialog::kCloseId);
      return ResultOr(shown, -1);
    });
  }

  testing::FixedLanguage language;
  configdb::CDatabase db;
  std::int64_t north = 0, south = 0;
};

TEST_P(PagesIntegrationTest, WhatThePagesShowIsWhatTheSaveWrites) {
  Store().m_iSystem = 5;
  widgets::PropertySheet sheet("Provider");
  CNodeIdsPage nodes(*settings);
  CTspUiPage2 lines(*settings);
  sheet.AddPage(nodes);
  sheet.AddPage(lines);
  std::vector<std::string> shownLines;
  Show(sheet, [&] {
    ThenPick({"north", "south"});
    nodes.OnAddNode();
    EXPECT_EQ(nodes.Grid().GetItemCount(), 2);
    testing::SaveScreenshot(sheet, "nodes-type-5");
    // Row 1 is "south", which leaves node 11 alone for the lines page and for the save.
    nodes.Grid().SetItemState(1, widgets::LVIS_SELECTED, widgets::LVIS_SELECTED);
    nodes.OnDeleteNodes();

    sheet.SetActivePage(1);
    ThenPick({"100"});
    lines.OnAdd();
    EXPECT_EQ(lines.RowCount(), 2) << "the neutral line and 100; 200 is not on a listed node";

    const std::string path = (platform::RootDirectory() / "lines.txt").string();
    // Each record holds a call number, a name and a flag. 101 is already an extension in the
    // database, while 300 is not and must have an Extension row by the time of the query below.
    std::ofstream(path, std::ios::binary) << "101;Ext 101;2\r\n300;Neu;0\r\n";
    testing::RecordingFileDialogs files;
    // The file, the yes and the separator are all queued before OnImport, which asks for them
    // while it runs. Entry 2 of the separator list has to match the semicolons in the file.
    files.Answer(QString::fromStdString(path));
    boxes.Answer(widgets::IDYES);
    runner.Then([](Dialog& shown) {
      static_cast<QComboBox*>(shown.GetDlgItem(CDlgSep::kSeparatorListId))->setCurrentIndex(2);
      testing::ClickButton(shown, widgets::IDOK);
      return ResultOr(shown, -1);
    });
    lines.OnImport();
    testing::SaveScreenshot(sheet, "line-devices");
    // Starts at 1 because row 0 is the neutral line, which has no extension to compare with.
    for (int row = 1; row < lines.RowCount(); ++row) shownLines.push_back(lines.CallNumber(row));
  });
  EXPECT_EQ(shownLines, (std::vector<std::string>{"101", "300"})) << "the import replaced 100";
  ASSERT_TRUE(Store().Save(0));

  const std::int64_t tsp = Store().m_cntTSP;
  // Removed rows may stay in the tables with bFlagDelete set, so both tables are filtered by it.
  // Sorting by number gives 101 before 300, the order in which the grid showed them.
  EXPECT_EQ(Column(db,
                   "SELECT e.sExtensionId FROM TSPLink l JOIN Extension e ON e.cntExtension = "
                   "l.cntLink WHERE l.bFlagDelete = 0 AND e.bFlagDelete = 0 AND l.iType = 0 AND "
                   "l.cntTsp = ? ORDER BY e.sExtensionId",
                   tsp),
            shownLines);
  // Follows the provider's links through QVR to the box, whose node number must be that of "north"
  // alone.
  EXPECT_EQ(Column(db,
                   "SELECT b.iVNode FROM TSPQVRLink t JOIN QVR q ON q.cntQVR = t.cntQVR JOIN Box b "
                   "ON b.cntBox = q.cntBox WHERE t.bFlagDelete = 0 AND t.cntTSP = ?",
                   tsp),
            std::vector<std::string>{"11"});
}

TEST_P(PagesIntegrationTest, ScreenshotsOfOnePreselectedLineAndOfNodeTypeThree) {
  Store().m_iSystem = 3;
  Store().SetStation(-1, "100", "Meier", 2);
  Store().SetStation(-1, "101", "Huber", 4);
  auto box = std::make_unique<provider::CNodeIDInfo>();
  box->nVNodeID = 11;
  box->m_strBoxName = "north";
  box->m_dwIPAddress = 0x0A000001;
  box->m_iIPPort = 7001;
  Store().m_arrBoxNodes.push_back(std::move(box));
  {
    // The inner block destroys this sheet and its pages before the second sheet is built over the
    // same store.
    widgets::PropertySheet sheet("Provider");
    CTspUiPage2 lines(*settings);
    CNodeIdsPage nodes(*settings);
    sheet.AddPage(lines);
    sheet.AddPage(nodes);
    Show(sheet, [&] {
      testing::SaveScreenshot(sheet, "line-devices-all");
      sheet.SetActivePage(1);
      testing::SaveScreenshot(sheet, "nodes-type-3");
    });
  }
  widgets::PropertySheet sheet("Provider");
  CTspUiPage2 lines(*settings);
  // Chosen before the page is shown, this cuts the grid to one row although the store holds two
  // stations.
  lines.Preselect(2);
  sheet.AddPage(lines);
  Show(sheet, [&] {
    EXPECT_EQ(lines.RowCount(), 1);
    testing::SaveScreenshot(sheet, "one-preselected-line");
  });
}

// Runs both tests once per language; the fixture's constructor passes the parameter on to
// FixedLanguage.
INSTANTIATE_TEST_SUITE_P(Languages, PagesIntegrationTest, testing::BothLanguages(),
                         testing::LanguageCaseName);

}  // namespace
}  // namespace korvane::provider_ui
