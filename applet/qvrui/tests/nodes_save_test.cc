// The Nodes page through the Control Panel entry, in process, over the test root's
// database: nodes added and saved, one edited after the save and saved again, and the
// exported node file read on another PC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "applet_fixture.h"
#include "korvane/applet/dlg_add_node.h"
#include "korvane/applet/qvrui_app.h"
#include "korvane/platform/locations.h"

namespace korvane::applet {
namespace {

using korvane::testing::FindControl;
using korvane::testing::PumpPostedEvents;
using korvane::testing::ResultOr;
using testing::AppletTest;
using testing::Click;
using testing::FakeServiceManager;
using testing::Retype;

// Runs the applet through its Control Panel entry and follows two nodes from typing to the
// database and into an exported file. The steps are queued as scripts first and run inside the
// single CPlApplet call, so the checks after it see the finished result. Between two saves one
// node is edited, to show that the second save updates its row. The exported file is then read
// under a different root, as another PC would.
class NodesSaveTest : public AppletTest {
 protected:
  FakeServiceManager services;  // the dispatcher is not running: saves only
};

TEST_P(NodesSaveTest, AStoredNodeEditedAfterTheSaveIsWrittenOnce) {
  SetRegistryString("Xelt_3rd", "Modus", "Alone");  // nodes typed by hand
  // Naming the entry is enough to create it: the service is then known but not running, so a
  // reload cannot be delivered.
  services.services["QVRService"];
  const auto file = platform::RootDirectory() / "plan.nodes";
  korvane::testing::RecordingFileDialogs files;
  // Meant for the Export click, which comes much later in the script.
  files.Answer(QString::fromStdString(file.string()));

  runner.Then([&](widgets::Dialog& dialog) {
    auto& sheet = dynamic_cast<CQVRSheet&>(dialog);
    EXPECT_TRUE(sheet.SetActivePage(CQVRSheet::kNodes));
    CPageNodes& page = sheet.NodesPage();
    // Queued from within the sheet's script, just before Add opens the second dialog; together
    // they make the two runs counted below.
    runner.Then([&](widgets::Dialog& add) {
      for (const char* id : {"1", "2"}) {
        Retype(add, CDlgAddNode::kNodeId, id);
        Retype(add, CDlgAddNode::kName, QString("node ") + id);
        Click(add, CDlgAddNode::kApply);
        PumpPostedEvents();
      }
      Click(add, widgets::IDCANCEL);
      return ResultOr(add, -1);
    });
    Click(page, CPageNodes::kAdd);
    EXPECT_EQ(page.Grid().GetItemCount(), 2);
    // The answer must be waiting before the click, as the question comes up inside it.
    boxes.Answer(widgets::IDYES);
    Click(sheet, widgets::ID_APPLY_NOW);

    // The node now has a row in the database. The next save must find that row again; a second
    // insert would make the count 3.
    testing::EditGridCell(page.Grid(), 1, CIdsList::kQvrPort, "8200");
    boxes.Answer(widgets::IDYES);
    Click(sheet, widgets::ID_APPLY_NOW);
    Click(page, CPageNodes::kExport);
    // Nothing has changed since the second save, so OK asks no question and the total stays at
    // four boxes.
    Click(sheet, widgets::IDOK);
    return ResultOr(sheet, -1);
  });
  EXPECT_EQ(CQVRUIApp::Instance().CPlApplet(nullptr, CPL_DBLCLK, 0, 0), 0);
  EXPECT_EQ(runner.runs(), 2);
  ASSERT_EQ(boxes.boxes().size(), 4u) << "two questions, each told that no dispatcher ran";
  EXPECT_EQ(boxes.boxes()[1].text, widgets::LoadString(kStrReloadNotDelivered));

  // The condition leaves out this PC's own row.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR WHERE cntBox <> 0"), 2) << "no duplicate";
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR WHERE cntBox <> 0 AND iQVRListenerPort = 8001"), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR WHERE cntBox <> 0 AND iQVRListenerPort = 8200"), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Box"), 2);

  // Another PC reads the plan.
  const std::string thisRoot = platform::RootDirectory().string();
  const auto otherRoot = platform::RootDirectory() / "other-pc";
  std::filesystem::create_directories(otherRoot);
  // The variable holds for the whole process, so the old root was copied first and is put back
  // after the import. The file's path was built before the switch and still leads to the first
  // root.
  setenv("KORVANE_ROOT", otherRoot.c_str(), 1);
  configdb::NodeMap read;
  configdb::CQVRConfig other;
  other.ImportNodes(file, read);
  setenv("KORVANE_ROOT", thisRoot.c_str(), 1);
  std::vector<std::pair<std::int32_t, std::int32_t>> plan;
  for (const auto& [key, node] : read) {
    // The file also carries the exporting PC's own entry, which is not part of the plan.
    if (node.cntBox != 0) plan.emplace_back(node.iVNode, node.iQVRListenerPort);
  }
  // The map is ordered by key, which need not follow the node ids.
  std::sort(plan.begin(), plan.end());
  EXPECT_EQ(plan, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 8001}, {2, 8200}}));
}

INSTANTIATE_TEST_SUITE_P(Languages, NodesSaveTest, ::testing::Values(widgets::Language::English),
                         testing::LanguageName);

}  // namespace
}  // namespace korvane::applet
