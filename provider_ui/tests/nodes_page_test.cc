// The nodes page in a sheet over the loaded store: the two node types it shows, the rebuild
// rule, adding, duplicates, deleting and sorting.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "korvane/provider_ui/dlg_add_nodes.h"
#include "korvane/provider_ui/node_ids_page.h"
#include "korvane/ui_testing/ui_controls.h"
#include "pages_fixture.h"

namespace korvane::provider_ui {
namespace {

using testing::FindControl;

// Runs the nodes page inside a modal sheet and compares its grid with the store behind it. Each
// test sets the node type before the sheet opens, because the type decides which columns and
// entries the page shows, and then works on the page within Show, which cancels the sheet once the
// steps have run. Store checks made after Show therefore also prove that the page's changes went
// straight into the store and outlive a cancel. Messages are posted to the page, so the event
// queue must be pumped before their effect can be checked.
class NodesPageTest : public ::testing::Test, protected testing::PagesFixture {
 protected:
  std::unique_ptr<provider::CNodeIDInfo> Node(std::int32_t id, const char* name,
                                              std::int32_t port = 8601) {
    auto node = std::make_unique<provider::CNodeIDInfo>();
    node->nVNodeID = id;
    node->m_strBoxName = name;
    node->m_dwIPAddress = 0x0A000000 | static_cast<std::uint32_t>(id);
    node->m_iIPPort = port;
    return node;
  }
  void AddStoreNode(std::int32_t id, const char* name, std::int32_t port = 8601) {
    Store().AddNodeEntry(Node(id, name, port));
  }
  std::vector<std::string> Rows(CNodeIdsPage& page) {
    std::vector<std::string> rows;
    CIdsList& grid = page.Grid();
    for (int row = 0; row < grid.GetItemCount(); ++row) {
      const widgets::CItemInfo& info = *grid.GetTreeItem(row)->GetData();
      rows.push_back((info.GetItemText() + "|" + info.GetSubItemText(0) + "|" +
                      info.GetSubItemText(1) + "|" + info.GetSubItemText(2))
                         .toStdString());
    }
    return rows;
  }
  std::vector<QString> Titles(CNodeIdsPage& page) {
    std::vector<QString> titles;
    for (int column = 0; column < page.Grid().GetColumnCount(); ++column) {
      titles.push_back(page.Grid().GetColumnHeading(column));
    }
    return titles;
  }
  bool Enabled(CNodeIdsPage& page, int id) {
    return FindControl<QPushButton>(page, id)->isEnabled();
  }
  // Imitates a header click by posting the notification the grid would send. The message takes
  // ownership of the struct, and the pump delivers it before the caller looks at the order.
  void ClickColumn(CNodeIdsPage& page, int column) {
    auto click = std::make_unique<widgets::NMLISTVIEW>();
    click->iSubItem = column;
    widgets::PostWindowMessage(&page, widgets::WM_GRID_COLUMNCLICK, std::move(click));
    testing::PumpPostedEvents();
  }
};

TEST_F(NodesPageTest, NodeTypeThreeListsEveryPbxNodeReadOnly) {
  Store().m_iSystem = 3;
  Store().m_arrBoxNodes.clear();
  Store().m_arrBoxNodes.push_back(Node(11, "north", 7001));
  Store().m_arrBoxNodes.push_back(Node(12, "south", 7002));
  widgets::PropertySheet sheet("Nodes");
  CNodeIdsPage page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    EXPECT_EQ(Rows(page),
              (std::vector<std::string>{"north|11|10.0.0.11|7001", "south|12|10.0.0.12|7002"}));
    EXPECT_EQ(Titles(page)[2], widgets::LoadString(IDS_COL_IP_ADDRESS));
    EXPECT_FALSE(Enabled(page, CNodeIdsPage::kAddId));
    EXPECT_FALSE(Enabled(page, CNodeIdsPage::kDeleteId));
    // With a row selected and the focus in the grid the key would have something to delete, so the
    // unchanged count means the page refused it.
    page.Grid().SetItemState(0, widgets::LVIS_SELECTED, widgets::LVIS_SELECTED);
    page.Grid().setFocus();
    QTest::keyClick(&page.Grid(), Qt::Key_Delete);
    EXPECT_EQ(page.Grid().GetItemCount(), 2) << "the Delete key does nothing";
  });
  EXPECT_EQ(Store().m_arrBoxNodes.size(), 2u);
}

TEST_F(NodesPageTest, TheGridIsRebuiltOnlyWhenTheTypeMovesIntoOrOutOfThreeOrFive) {
  Store().m_iSystem = 5;
  widgets::PropertySheet sheet("Nodes");
  CNodeIdsPage page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    EXPECT_EQ(Titles(page), (std::vector<QString>{widgets::LoadString(IDS_COL_NAME),
                                                  widgets::LoadString(IDS_COL_VNODE_IDS),
                                                  widgets::LoadString(IDS_COL_QVR_ADDRESS),
                                                  widgets::LoadString(IDS_COL_QVR_PORT)}));
    EXPECT_EQ(page.Grid().GetItemCount(), 0);
    EXPECT_TRUE(Enabled(page, CNodeIdsPage::kAddId));

    Store().m_iSystem = 3;
    page.OnSetActive();
    EXPECT_EQ(Titles(page)[2], widgets::LoadString(IDS_COL_IP_ADDRESS));
    EXPECT_EQ(Titles(page)[3], widgets::LoadString(IDS_COL_IP_PORT));

    Store().m_iSystem = 2;
    page.OnSetActive();
    EXPECT_EQ(page.Grid().GetColumnCount(), 0) << "no columns for other types";
    // The store now holds an entry the grid has not taken, so a count still at 0 after the move
    // from 2 to 4 shows that the grid was not refilled.
    AddStoreNode(7, "seven");
    Store().m_iSystem = 4;
    page.OnSetActive();
    EXPECT_EQ(page.Grid().GetItemCount(), 0) << "2 to 4 rebuilds nothing";
  });
}

TEST_F(NodesPageTest, InsertedNodesAreAddedUnlessTheirIdIsListed) {
  Store().m_iSystem = 5;
  AddStoreNode(11, "north");
  widgets::PropertySheet sheet("Nodes");
  CNodeIdsPage page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    // Cleared so that the 1 expected below can come from nothing but the insert, which sets it
    // even when the node is refused. The refusal goes by ID alone: the names "again" and "north"
    // differ.
    settings->m_bModified = 0;
    widgets::PostWindowMessage(&page, widgets::WM_INSERT_NODE, Node(11, "again"));
    testing::PumpPostedEvents();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, widgets::LoadString(IDS_NODE_EXISTS));
    EXPECT_EQ(page.Grid().GetItemCount(), 1);
    EXPECT_EQ(settings->m_bModified, 1) << "set all the same";

    widgets::PostWindowMessage(&page, widgets::WM_INSERT_NODE, Node(12, "south"));
    testing::PumpPostedEvents();
    EXPECT_EQ(Rows(page).back(), "south|12|10.0.0.12|8601");
    // The answer must be queued before OnAddNode, which runs its dialog modally. Returning 0 ends
    // that dialog without inserting a node.
    runner.Then([](widgets::Dialog& shown) {
      EXPECT_NE(dynamic_cast<CDlgAddNodes*>(&shown), nullptr);
      return 0;
    });
    page.OnAddNode();
  });
  ASSERT_EQ(Store().m_nNumNodes, 2);
  EXPECT_EQ(Store().m_arrQVRNodes[1]->nVNodeID, 12);
  EXPECT_EQ(Store().m_arrQVRNodes[1]->m_bChanged, 1);
}

TEST_F(NodesPageTest, DeletingSelectedRowsRemovesTheirOwnEntries) {
  Store().m_iSystem = 5;
  AddStoreNode(11, "north");
  AddStoreNode(12, "south");
  AddStoreNode(11, "twin");  // the same node ID twice
  widgets::PropertySheet sheet("Nodes");
  CNodeIdsPage page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    // Rows 1 and 2 are "south" and "twin". The twin shares ID 11 with "north", so a removal that
    // looked entries up by ID could take the wrong one; "north" has to survive.
    page.Grid().SetItemState(1, widgets::LVIS_SELECTED, widgets::LVIS_SELECTED);
    page.Grid().SetItemState(2, widgets::LVIS_SELECTED, widgets::LVIS_SELECTED);
    page.OnDeleteNodes();
    EXPECT_EQ(Rows(page), std::vector<std::string>{"north|11|10.0.0.11|8601"});
  });
  ASSERT_EQ(Store().m_nNumNodes, 1);
  EXPECT_EQ(Store().m_arrQVRNodes[0]->m_strBoxName, "north");
  EXPECT_EQ(Store().m_arrRemovedNodes.size(), 2u);
}

TEST_F(NodesPageTest, HeaderClicksSortNumbersAsNumbersAndTheAddressColumnNotAtAll) {
  Store().m_iSystem = 5;
  AddStoreNode(100, "b", 8601);
  AddStoreNode(2, "c", 8600);
  AddStoreNode(10, "a", 8601);
  widgets::PropertySheet sheet("Nodes");
  CNodeIdsPage page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    const auto ids = [&] {
      std::vector<std::string> shown;
      for (int row = 0; row < page.Grid().GetItemCount(); ++row) {
        shown.push_back(page.Grid().GetTreeItem(row)->GetData()->GetSubItemText(0).toStdString());
      }
      return shown;
    };
    using Ids = std::vector<std::string>;
    ClickColumn(page, CIdsList::kNodeIdColumn);
    // Compared as text the IDs would come out as 10, 100, 2.
    EXPECT_EQ(ids(), (Ids{"2", "10", "100"}));
    ClickColumn(page, 0);
    // The names a, b and c belong to 10, 100 and 2, so this order comes from the names.
    EXPECT_EQ(ids(), (Ids{"10", "100", "2"}));
    ClickColumn(page, CIdsList::kAddressColumn);
    EXPECT_EQ(ids(), (Ids{"10", "100", "2"})) << "the order as it is";
    ClickColumn(page, CIdsList::kPortColumn);
    EXPECT_EQ(ids(), (Ids{"2", "10", "100"})) << "equal ports by ID";
  });
}

TEST_F(NodesPageTest, CellsOfOtherNodeTypesAreCheckedBeforeTheEntryTakesThem) {
  Store().m_iSystem = 2;
  widgets::PropertySheet sheet("Nodes");
  CNodeIdsPage page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    // Type 2 has no columns, yet inserted nodes still become rows whose cells can be read and set.
    for (const std::int32_t id : {11, 12}) {
      widgets::PostWindowMessage(&page, widgets::WM_INSERT_NODE, Node(id, "node"));
    }
    testing::PumpPostedEvents();
    ASSERT_EQ(page.Grid().GetItemCount(), 2);
    widgets::CItemInfo& row = *page.Grid().GetTreeItem(0)->GetData();
    // Sub-item 0 is the node ID, 1 the address and 2 the port. The ID "12" is a valid number but
    // belongs to the second row, so it is refused as a duplicate.
    const struct {
      int subItem;
      const char* text;
      unsigned message;
    } refused[] = {
        {0, "1a", IDS_NODE_ID_NOT_NUMBER}, {2, "80x", IDS_PORT_NOT_NUMBER}, {2, "", IDS_PORT_EMPTY},
        {0, "", IDS_NODE_ID_EMPTY},        {0, "12", IDS_NODE_EXISTS},
    };
    for (const auto& c : refused) {
      SCOPED_TRACE(c.text);
      const QString before = row.GetSubItemText(c.subItem);
      row.SetSubItemText(c.subItem, c.text);
      EXPECT_EQ(row.GetSubItemText(c.subItem), before) << "the old text again";
      ASSERT_FALSE(boxes.boxes().empty());
      EXPECT_EQ(boxes.boxes().back().text, widgets::LoadString(c.message));
    }
    // Valid texts reach the store's entry: the last byte 99 is 0x63, and 13 is an ID no other row
    // has. The port keeps 8601 because both port edits above were refused.
    row.SetSubItemText(1, "10.0.0.99");
    row.SetSubItemText(0, "13");
  });
  const provider::CNodeIDInfo& node = *Store().m_arrQVRNodes[0];
  EXPECT_EQ(node.nVNodeID, 13);
  EXPECT_EQ(node.m_dwIPAddress, 0x0A000063u);
  EXPECT_EQ(node.m_iIPPort, 8601);
}

}  // namespace
}  // namespace korvane::provider_ui
