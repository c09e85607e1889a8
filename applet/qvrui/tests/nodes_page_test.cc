// The Nodes page: the checks of an edited row and of a posted node, the trace box, the
// multi-node rules, the add dialogs, and the node file's import and export.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "applet_fixture.h"
#include "korvane/applet/dlg_add_node.h"
#include "korvane/applet/dlg_add_nodes.h"
#include "korvane/platform/locations.h"
#include "korvane/widgets/file_dialogs.h"

namespace korvane::applet {
namespace {

using configdb::CNodeInfo;
using korvane::testing::FindControl;
using korvane::testing::PumpPostedEvents;
using korvane::testing::ResultOr;
using korvane::testing::SaveScreenshot;
using testing::AppletTest;
using testing::Click;
using testing::EditGridCell;
using testing::GridColumn;
using testing::Retype;

// Drives the Nodes page and its add dialogs over a config that holds this PC's own entry and two
// PBX nodes. RunOnNodes opens the sheet on that page and hands it to the test, which edits rows,
// posts nodes or clicks buttons. Scripts for modal dialogs and answers for file dialogs are queued
// before the click that needs them, because the click does not return until the dialog is done.
// Results are read from the grid, from config and from the last message box. Node counts in config
// include the own entry, the grid's do not.
class NodesPageTest : public AppletTest {
 protected:
  // Loads with this PC's row (listener port 7700) and two PBX nodes, 3 and 7.
  void LoadWithNodes(const std::string& assignments = "iSystem = 6") {
    LoadWith(assignments);
    // The clash cases rest on these numbers: ids 3 and 7 and ports 8001 and 8002 are taken, 7700
    // belongs to this PC, and the next port to be offered is 8003.
    for (auto [id, port] : {std::pair{3, 8001}, std::pair{7, 8002}}) {
      CNodeInfo node;
      node.iVNode = id;
      node.sBoxName = "node " + std::to_string(id);
      node.iQVRListenerPort = port;
      config.SetNode(node);
    }
  }
  void RunOnNodes(const std::function<void(CQVRSheet&, CPageNodes&)>& act) {
    RunSheet([&](CQVRSheet& sheet) {
      EXPECT_TRUE(sheet.SetActivePage(CQVRSheet::kNodes));
      act(sheet, sheet.NodesPage());
    });
  }
  // Reads the node behind a row from config through the row's key, so a test sees what was stored
  // and not merely what the grid displays.
  CNodeInfo NodeOfRow(CIdsList& grid, int row) {
    CNodeInfo node;
    config.GetNode(CIdsList::KeyOf(*grid.GetTreeItem(row)), node);
    return node;
  }
  // Gives an empty text while no box has been shown, so a comparison fails plainly instead of
  // reading the back of an empty list.
  QString LastBox() const { return boxes.boxes().empty() ? QString() : boxes.boxes().back().text; }
};

TEST_P(NodesPageTest, EditedRowsAreCheckedInTheirOrder) {
  LoadWithNodes();
  RunOnNodes([&](CQVRSheet& sheet, CPageNodes& page) {
    CIdsList& grid = page.Grid();
    ASSERT_EQ(GridColumn(grid, CIdsList::kNodeId), (std::vector<QString>{"3", "7"}));
    EXPECT_FALSE(SaveScreenshot(sheet, "nodes").empty());
    struct Case {
      int column;
      const char* text;
      unsigned message;    // 0: accepted
      unsigned field = 0;  // the column the message names, if any
    };
    // Every case edits row 0, node 3. Ids compare as numbers, so "07" clashes with node 7. The
    // names sit on either side of the limit, with 17 characters refused and 16 accepted. The
    // accepted edits come last, so the refusals before them are all tried against the loaded
    // values.
    const Case cases[] = {
        {CIdsList::kNodeId, "07", kStrNodeIdInUse},
        {CIdsList::kNodeId, "3x", kStrIdNotANumber},
        {CIdsList::kNodeId, "", kStrIdMissing},
        {CIdsList::kNodeId, "256", kStrNodeIdRange},
        {CIdsList::kNodePort, "", kStrPortMissing},
        {CIdsList::kNodePort, "70000", kStrPortRange, kStrColumnNodePort},
        {CIdsList::kQvrPort, "0", kStrPortRange, kStrColumnQvrPort},
        {CIdsList::kQvrPort, "8002", kStrPortInUse},
        {CIdsList::kQvrPort, "7700", kStrPortReserved},
        {CIdsList::kName, "seventeen chars!!", kStrNodeNameLength},
        {CIdsList::kName, " ", kStrNodeNameMissing},
        {CIdsList::kName, "sixteen chars!!!", 0},
        {CIdsList::kQvrPort, "8100", 0},
    };
    for (const Case& c : cases) {
      const std::size_t before = boxes.boxes().size();
      // Taken anew for each case, since this is the text a refusal has to put back.
      const QString old = grid.GetItemText(0, c.column);
      EditGridCell(grid, 0, c.column, c.text);
      if (c.message == 0) {
        EXPECT_EQ(boxes.boxes().size(), before) << c.text;
        EXPECT_EQ(grid.GetItemText(0, c.column), c.text);
      } else {
        EXPECT_EQ(boxes.boxes().size(), before + 1) << c.text;
        // Two port columns share the range message, so the column's name is filled in; the other
        // messages stand as they are.
        EXPECT_EQ(LastBox(), c.field != 0 ? Text(c.message).arg(Text(c.field)) : Text(c.message))
            << c.text;
        EXPECT_EQ(grid.GetItemText(0, c.column), old) << "restored: " << c.text;
      }
    }
    // Only the two accepted edits may have reached config; the id is still 3 after four refused
    // ones.
    const CNodeInfo edited = NodeOfRow(grid, 0);
    EXPECT_EQ(edited.sBoxName, "sixteen chars!!!");
    EXPECT_EQ(edited.iQVRListenerPort, 8100);
    EXPECT_EQ(edited.iVNode, 3);
    EXPECT_TRUE(sheet.GetButton(widgets::ID_APPLY_NOW)->isEnabled());
  });
}

TEST_P(NodesPageTest, TheSpaceBarStoresTheTraceSwitchAtOnce) {
  LoadWithNodes();
  RunOnNodes([&](CQVRSheet&, CPageNodes& page) {
    CIdsList& grid = page.Grid();
    // A row the checks would refuse (its QVR port is the own entry's) does not stop it.
    config.m_mapNodes.at(CIdsList::KeyOf(*grid.GetTreeItem(1))).iQVRListenerPort = 7700;
    // The key acts on the trace cell only with the row selected, the focus column set and the grid
    // holding the keyboard focus.
    grid.SetItemState(1, widgets::LVIS_SELECTED, widgets::LVIS_SELECTED);
    grid.SetFocusColumn(CIdsList::kTrace);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Space);
    // Read straight after the key press, without leaving the row, so the switch cannot be waiting
    // for the row's checks.
    EXPECT_TRUE(NodeOfRow(grid, 1).bTraceFile);
    EXPECT_TRUE(boxes.boxes().empty());
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_FALSE(NodeOfRow(grid, 1).bTraceFile);
  });
}

TEST_P(NodesPageTest, MultiNodeSystemsEditOnlyTheQvrPort) {
  LoadWithNodes("iSystem = 5");
  RunOnNodes([&](CQVRSheet&, CPageNodes& page) {
    EXPECT_FALSE(FindControl<QWidget>(page, CPageNodes::kImport)->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(page, CPageNodes::kExport)->isEnabled());
    CIdsList& grid = page.Grid();
    grid.SetItemState(0, widgets::LVIS_SELECTED, widgets::LVIS_SELECTED);
    // Columns may open different kinds of editor, so each double click is checked against all
    // three editor ids.
    for (int column : {CIdsList::kName, CIdsList::kNodeId, CIdsList::kAddress}) {
      grid.CellDoubleClicked(0, column);
      // An editor may open from a posted event, so the queue has to run first; otherwise finding
      // none would prove nothing.
      PumpPostedEvents();
      EXPECT_EQ(FindControl<QWidget>(grid, CIdsList::kSubItemEditorId), nullptr) << column;
      EXPECT_EQ(FindControl<QWidget>(grid, CIdsList::kLabelEditorId), nullptr) << column;
      EXPECT_EQ(FindControl<QWidget>(grid, CIdsList::kIpEditorId), nullptr) << column;
    }
    // The same double click does open an editor here, which shows that the columns above refused
    // it by rule and not because the click had no effect.
    grid.CellDoubleClicked(0, CIdsList::kQvrPort);
    PumpPostedEvents();
    EXPECT_NE(FindControl<QWidget>(grid, CIdsList::kSubItemEditorId), nullptr);
  });
}

TEST_P(NodesPageTest, AddNodeCountsTheQvrPortUpAndChecksItsRanges) {
  LoadWithNodes();
  RunOnNodes([&](CQVRSheet&, CPageNodes& page) {
    // This script runs when Add opens the dialog further down, so it must be queued before that
    // click.
    runner.Then([&](widgets::Dialog& dialog) {
      EXPECT_EQ(QApplication::focusWidget(), FindControl<QWidget>(dialog, CDlgAddNode::kNodeId));
      EXPECT_EQ(FindControl<QLineEdit>(dialog, CDlgAddNode::kQvrPort)->text(), "8003");
      EXPECT_EQ(FindControl<QLineEdit>(dialog, CDlgAddNode::kNodePort)->text(), "7001");
      // Port 80 lies below the allowed range. The refused Apply must not use up the offered QVR
      // port either: the first node added afterwards still gets 8003.
      Retype(dialog, CDlgAddNode::kNodePort, "80");
      Retype(dialog, CDlgAddNode::kNodeId, "20");
      Click(dialog, CDlgAddNode::kApply);
      PumpPostedEvents();
      EXPECT_EQ(page.Grid().GetItemCount(), 2) << "node port 80: nothing added";
      // Only the number is looked for, so the check holds in both languages.
      EXPECT_NE(LastBox().indexOf("1024"), -1) << LastBox().toStdString();
      Retype(dialog, CDlgAddNode::kNodePort, "7001");
      // The QVR port is never typed here, so the dialog itself has to count it up from 8003 to
      // 8005. An accepted node empties the id field, ready for the next one.
      for (const char* id : {"20", "21", "22"}) {
        Retype(dialog, CDlgAddNode::kNodeId, id);
        Retype(dialog, CDlgAddNode::kName, QString("n") + id);
        Click(dialog, CDlgAddNode::kApply);
        PumpPostedEvents();
        EXPECT_TRUE(FindControl<QLineEdit>(dialog, CDlgAddNode::kNodeId)->text().isEmpty());
      }
      EXPECT_FALSE(SaveScreenshot(dialog, "add-node").empty());
      // Cancel only closes the dialog; nodes already applied stay in the list.
      Click(dialog, widgets::IDCANCEL);
      return ResultOr(dialog, -1);
    });
    Click(page, CPageNodes::kAdd);
    EXPECT_EQ(GridColumn(page.Grid(), CIdsList::kQvrPort),
              (std::vector<QString>{"8001", "8002", "8003", "8004", "8005"}));
  });
  // The own entry, the two loaded nodes and the three added ones: 1 + 2 + 3 = 6.
  EXPECT_EQ(config.nNodeCount, 6u);
}

// A clash or a missing name is told while Insert node stays open with what was typed, so the
// user mends one field and tries again.
TEST_P(NodesPageTest, InsertNodeStaysOpenWithItsValuesOnARefusal) {
  LoadWithNodes();
  RunOnNodes([&](CQVRSheet&, CPageNodes& page) {
    runner.Then([&](widgets::Dialog& dialog) {
      struct Case {
        const char* id;
        const char* name;
        const char* qvrPort;
        unsigned message;
        int focus;
      };
      // Each case has exactly one fault, so the message and the focused field can have only one
      // cause: id 7 is taken, port 8002 belongs to node 7, or the name is empty.
      const Case cases[] = {
          {"7", "seven", "8010", kStrNodeIdInUse, CDlgAddNode::kNodeId},
          {"9", "nine", "8002", kStrPortInUse, CDlgAddNode::kQvrPort},
          {"9", "", "8010", kStrNodeNameMissing, CDlgAddNode::kName},
      };
      for (const Case& c : cases) {
        Retype(dialog, CDlgAddNode::kNodeId, c.id);
        Retype(dialog, CDlgAddNode::kName, c.name);
        Retype(dialog, CDlgAddNode::kQvrPort, c.qvrPort);
        Click(dialog, widgets::IDOK);
        PumpPostedEvents();
        // OK must not even have begun to close the dialog, or the typed values would be lost with
        // it.
        EXPECT_FALSE(dialog.IsEnding()) << c.id << " " << c.name;
        EXPECT_EQ(LastBox(), Text(c.message));
        EXPECT_EQ(FindControl<QLineEdit>(dialog, CDlgAddNode::kNodeId)->text(), c.id);
        EXPECT_EQ(FindControl<QLineEdit>(dialog, CDlgAddNode::kName)->text(), c.name);
        EXPECT_EQ(FindControl<QLineEdit>(dialog, CDlgAddNode::kQvrPort)->text(), c.qvrPort);
        EXPECT_EQ(QApplication::focusWidget(), FindControl<QWidget>(dialog, c.focus));
        EXPECT_EQ(page.Grid().GetItemCount(), 2);
      }
      // The last case left id 9 and port 8010 in the fields, so the name is all that is missing
      // for OK to succeed.
      Retype(dialog, CDlgAddNode::kName, "nine");
      Click(dialog, widgets::IDOK);
      return ResultOr(dialog, -1);
    });
    Click(page, CPageNodes::kAdd);
    PumpPostedEvents();
    EXPECT_EQ(GridColumn(page.Grid(), CIdsList::kNodeId), (std::vector<QString>{"3", "7", "9"}));
  });
}

TEST_P(NodesPageTest, PostedNodesClashingWithTheRowsAreDropped) {
  LoadWithNodes();
  RunOnNodes([&](CQVRSheet&, CPageNodes& page) {
    struct Case {
      std::int32_t id;
      std::int32_t port;
      unsigned message;
    };
    // These nodes reach the page without any dialog, so the page's own checks must catch them.
    // Node 7 comes with the free port 8009, which leaves its id as the only clash.
    for (const Case& c : {Case{9, 7700, kStrPortReserved}, Case{7, 8009, kStrNodeIdInUse},
                          Case{9, 8002, kStrPortInUse}}) {
      auto node = std::make_unique<CNodeInfo>();
      node->iVNode = c.id;
      node->iQVRListenerPort = c.port;
      // The message takes over the node, so each case builds a new one.
      widgets::PostWindowMessage(&page, widgets::WM_APPLET_ADD_NODE, std::move(node));
      PumpPostedEvents();
      EXPECT_EQ(LastBox(), Text(c.message));
    }
    EXPECT_EQ(page.Grid().GetItemCount(), 2);
  });
  // The own entry and the two loaded nodes; none of the three posted ones was kept.
  EXPECT_EQ(config.nNodeCount, 3u);
}

TEST_P(NodesPageTest, AddNodesOffersTheDatabaseNodesNotInTheList) {
  LoadWithNodes("iSystem = 5");
  db.Execute(
      "INSERT INTO Box (iVNode, sBoxName, sIP, iIPPort, bFlagDelete) VALUES "
      "(3, 'three', '10.0.0.3', 7003, 0), (11, 'eleven', '10.0.0.11', 7011, 0), "
      "(12, 'gone', '10.0.0.12', 7012, 1), (14, 'fourteen', '10.0.0.14', 7014, 0)");
  RunOnNodes([&](CQVRSheet&, CPageNodes& page) {
    runner.Then([&](widgets::Dialog& dialog) {
      auto* list = FindControl<QTreeWidget>(dialog, CDlgAddNodes::kList);
      // Of the four rows, 3 is already on the page and 12 is flagged as deleted, which leaves 11
      // and 14.
      EXPECT_EQ(list->topLevelItemCount(), 2);
      EXPECT_FALSE(SaveScreenshot(dialog, "add-nodes").empty());
      Click(dialog, CDlgAddNodes::kSelectAll);
      Click(dialog, CDlgAddNodes::kInsert);
      PumpPostedEvents();
      EXPECT_EQ(list->topLevelItemCount(), 0);
      Click(dialog, CDlgAddNodes::kClose);
      return ResultOr(dialog, -1);
    });
    Click(page, CPageNodes::kAdd);
    EXPECT_EQ(GridColumn(page.Grid(), CIdsList::kNodeId),
              (std::vector<QString>{"3", "7", "11", "14"}));
    // The new nodes take the QVR ports after 8002; their database ports 7011 and 7014 belong to
    // another column.
    EXPECT_EQ(GridColumn(page.Grid(), CIdsList::kQvrPort),
              (std::vector<QString>{"8001", "8002", "8003", "8004"}));

    // With 7 in the table as well, every undeleted box has a row on the page, so the dialog must
    // open empty.
    db.Execute(
        "INSERT INTO Box (iVNode, sBoxName, sIP, iIPPort, bFlagDelete) VALUES "
        "(7, 'seven', '10.0.0.7', 7007, 0)");
    runner.Then([&](widgets::Dialog& dialog) {
      EXPECT_EQ(FindControl<QTreeWidget>(dialog, CDlgAddNodes::kList)->topLevelItemCount(), 0)
          << "every node id in use";
      Click(dialog, CDlgAddNodes::kClose);
      return ResultOr(dialog, -1);
    });
    Click(page, CPageNodes::kAdd);
  });
}

TEST_P(NodesPageTest, ImportReplacesThePbxNodesOnly) {
  LoadWithNodes();
  // Noted before the import, to show afterwards that the own entry was kept and not replaced by an
  // equal one.
  const std::int32_t ownKey = config.GetNodes()[0].cntQVR;
  // A file from another PC: its own entry (cntBox 0, port 7800) and one node.
  configdb::NodeMap other;
  CNodeInfo otherOwn;
  // A cntBox of 0 marks an entry as a PC's own. The import must pass over this one, or port 7800
  // would replace 7700.
  otherOwn.cntBox = 0;
  otherOwn.iQVRListenerPort = 7800;
  CNodeInfo otherNode;
  otherNode.iVNode = 40;
  otherNode.cntBox = 5;
  otherNode.iQVRListenerPort = 8040;
  other.emplace(1, otherOwn);
  other.emplace(2, otherNode);
  const auto file = platform::RootDirectory() / "other-pc.nodes";
  {
    configdb::CQVRConfig writer;
    writer.m_mapNodes = other;
    writer.ExportNodes(file);
  }
  korvane::testing::RecordingFileDialogs files;
  // The answers are used up in this order, one for each of the three Import clicks below.
  files.Answer(std::nullopt);  // cancelled
  files.Answer(QString::fromStdString(file.string()));
  files.Answer(QString::fromStdString((platform::RootDirectory() / "missing").string()));
  RunOnNodes([&](CQVRSheet&, CPageNodes& page) {
    Click(page, CPageNodes::kImport);
    EXPECT_EQ(page.Grid().GetItemCount(), 2) << "cancelled";
    Click(page, CPageNodes::kImport);
    EXPECT_EQ(GridColumn(page.Grid(), CIdsList::kNodeId), std::vector<QString>{"40"});
    Click(page, CPageNodes::kImport);
    EXPECT_EQ(LastBox(), Text(kStrFileReadFailed));
    // A file that cannot be read must leave the rows alone: node 40 from the import before is
    // still there.
    EXPECT_EQ(page.Grid().GetItemCount(), 1);
  });
  const auto nodes = config.GetNodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].cntQVR, ownKey) << "this PC's own entry stays";
  EXPECT_EQ(nodes[0].iQVRListenerPort, 7700);
  EXPECT_EQ(nodes[1].iVNode, 40);
  // The node had key 2 in the file; keys from another PC mean nothing here, so it gets a negative
  // one until it is saved.
  EXPECT_LT(nodes[1].cntQVR, 0) << "a fresh temporary key";
  EXPECT_EQ(files.dialogs()[0].flags, 0x1804u);
}

TEST_P(NodesPageTest, ADatabaseErrorWhileReadingTheNodesIsShown) {
  LoadWithNodes("iSystem = 5");
  RunOnNodes([&](CQVRSheet&, CPageNodes& page) {
    // Dropped only once the sheet is open, so the read made for the dialog is the one that fails.
    db.Execute("DROP TABLE Box");
    runner.Then([&](widgets::Dialog& dialog) {
      // The dialog still opens after the error, with an empty list, and can be closed as usual.
      EXPECT_EQ(FindControl<QTreeWidget>(dialog, CDlgAddNodes::kList)->topLevelItemCount(), 0);
      Click(dialog, CDlgAddNodes::kClose);
      return ResultOr(dialog, -1);
    });
    Click(page, CPageNodes::kAdd);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(LastBox().indexOf("Box"), -1) << LastBox().toStdString();
  });
}

INSTANTIATE_TEST_SUITE_P(Languages, NodesPageTest,
                         ::testing::Values(widgets::Language::English, widgets::Language::German),
                         testing::LanguageName);

}  // namespace
}  // namespace korvane::applet
