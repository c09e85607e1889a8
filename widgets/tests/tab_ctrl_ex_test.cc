// CTabCtrlEx on a sheet with the tabs General, Nodes (disabled) and Advanced: steps past
// disabled tabs, refused clicks, disabling rules, the selection requests, and painting.
#include <gtest/gtest.h>

#include <QTest>

#include "korvane/ui_testing/ui_answerers.h"
#include "test_sheet.h"

namespace korvane::widgets {
namespace {

// Exercises CTabCtrlEx in two settings. Most tests send keys and clicks to the tab control of a
// shown TestSheet, whose constructor disables the middle tab, and then compare the selected tab,
// the active page and the hook counters of the pages. The rules for direct selection requests are
// run on a bare four-tab control, so no page can interfere. The painting tests grab the control
// into an image and count pixels of exact colours inside a tab's rectangle.
constexpr int kA = 0, kB = 1, kC = 2;

// The sheet is built in the constructor body, not as a plain member, because its captions are
// loaded from the string table installed just before. InitialiseForTest hands the tab control to
// CTabCtrlEx without a modal loop, and showing the sheet gives the clicks real tab rectangles to
// aim at.
class TabCtrlExTest : public ::testing::Test {
 protected:
  TabCtrlExTest() {
    SetModuleStringTable(&kTestSheetStrings);
    sheet = std::make_unique<TestSheet>();
    sheet->resize(520, 300);
    sheet->InitialiseForTest();
    sheet->show();
  }
  ~TabCtrlExTest() override { SetModuleStringTable(nullptr); }

  TabControl& control() { return sheet->GetTabControl(); }
  // The tab and the page agree on what is selected.
  int Selected() {
    EXPECT_EQ(control().GetCurSel(), sheet->GetActiveIndex());
    return sheet->GetActiveIndex();
  }
  void Key(Qt::Key key) { QTest::keyClick(&control(), key); }
  void Click(QPoint pos) { QTest::mouseClick(&control(), Qt::LeftButton, {}, pos); }
  QPoint TabCentre(int index) { return control().tabRect(index).center(); }

  testing::RecordingMessageBoxes boxes;
  std::unique_ptr<TestSheet> sheet;
};

TEST_F(TabCtrlExTest, ArrowKeysStepPastTheDisabledTabAndWrapAround) {
  ASSERT_EQ(Selected(), kA);
  Key(Qt::Key_Right);
  EXPECT_EQ(Selected(), kC);
  Key(Qt::Key_Left);
  EXPECT_EQ(Selected(), kA);
  Key(Qt::Key_Down);
  EXPECT_EQ(Selected(), kC);
  Key(Qt::Key_Right);
  EXPECT_EQ(Selected(), kA) << "from the last tab to the first";
  Key(Qt::Key_Up);
  EXPECT_EQ(Selected(), kC) << "from the first tab to the last";
  EXPECT_EQ(sheet->nodes.inits, 0) << "the disabled page was never created";
  // The last tab was entered three times: by the first Right, by Down and by Up.
  EXPECT_EQ(sheet->advanced.setActives, 3);
}

TEST_F(TabCtrlExTest, ClicksOnADisabledTabBesideTheTabsOrFromARefusingPageKeepThePage) {
  Click(TabCentre(kB));
  EXPECT_EQ(Selected(), kA);
  Click(QPoint(control().tabRect(kC).right() + 40, TabCentre(kC).y()));
  EXPECT_EQ(Selected(), kA) << "beside the tabs";
  sheet->general.refuseLeave = true;
  Click(TabCentre(kC));
  EXPECT_EQ(Selected(), kA) << "the page refused to be left";
  // A count of 1 also shows that the two earlier clicks, on the disabled tab and beside the tabs,
  // never asked the page whether it may be left.
  EXPECT_EQ(sheet->general.killActives, 1);
  Key(Qt::Key_Right);
  EXPECT_EQ(Selected(), kA);
  sheet->general.refuseLeave = false;
  Click(TabCentre(kC));
  EXPECT_EQ(Selected(), kC);
}

TEST_F(TabCtrlExTest, DisablingTheSelectedTabMovesRightAndTheOnlyEnabledOneStays) {
  CTabCtrlEx& tabs = sheet->tabs;
  sheet->SetActivePage(kC);
  ASSERT_EQ(Selected(), kC);
  // The middle tab is still disabled, so the search to the right passes the end and lands on the
  // first tab.
  ASSERT_TRUE(tabs.EnableTab(kC, false));
  EXPECT_EQ(Selected(), kA) << "wrapping to the first";
  EXPECT_FALSE(tabs.EnableTab(kA, false)) << "no other enabled tab";
  EXPECT_TRUE(tabs.IsTabEnabled(kA));
  EXPECT_EQ(Selected(), kA);
  int position = -1;
  EXPECT_FALSE(tabs.IsTabEnabled(kC, &position));
  // The position is the place in the order of disabling, not the tab index: the sheet's
  // constructor disabled tab 1 first (position 0), then this test disabled tab 2.
  EXPECT_EQ(position, 1) << "disabled second";
  EXPECT_TRUE(tabs.EnableTab(kB, true));
  EXPECT_TRUE(tabs.EnableTab(kB, true)) << "already enabled";
  ASSERT_TRUE(tabs.EnableTab(kA, false));
  EXPECT_EQ(Selected(), kB);
  EXPECT_FALSE(tabs.IsTabEnabled(3)) << "beyond the last tab";
  EXPECT_FALSE(tabs.EnableTab(3, false));
  EXPECT_FALSE(tabs.EnableTab(-1, true));
  // Only the middle tab is enabled now, so a search from the last tab has to reach it, and a
  // search starting on it comes round to itself.
  EXPECT_EQ(tabs.FindEnabledTab(kC, true), kB);
  EXPECT_EQ(tabs.FindEnabledTab(kB, false), kB);
}

TEST(TabCtrlExRulesTest, ASelectionRequestForADisabledTabIsSteppedOverOrRefused) {
  // Four tabs outside any sheet; the request is TCM_SETCURSEL from `current`.
  const struct {
    std::vector<int> disabled;
    // `result` is what SetCurSel returns: -1 for a refusal, but 0 for a request that was stepped
    // over, not the previous index. From 2 to the disabled 1, for example, it returns 0 and
    // selects 0.
    int current, request, result, selected;
  } cases[] = {
      {{1}, 0, 1, 0, 2},        // one step forward
      {{1}, 2, 1, 0, 0},        // one step back
      {{1}, 3, 1, -1, 3},       // two tabs away: refused
      {{0}, 3, 0, 0, 1},        // from the last to the first: forward
      {{3}, 0, 3, 0, 2},        // from the first to the last: back
      {{1, 2, 3}, 0, 1, 0, 0},  // forward finds nothing but the start
      {{1}, 0, 3, 0, 3},        // an enabled tab passes; the result is the previous one
      {{1}, 0, 7, -1, 0},       // out of range
  };
  for (const auto& c : cases) {
    TabControl control(nullptr, nullptr);
    for (const char* text : {"A", "B", "C", "D"}) control.addTab(text);
    CTabCtrlEx tabs;
    ASSERT_TRUE(tabs.AttachTabControl(control));
    for (const int index : c.disabled) tabs.EnableTab(index, false);
    // The start is set after the disabling, because EnableTab moves the selection when it disables
    // the selected tab.
    control.DefaultSetCurSel(c.current);
    EXPECT_EQ(control.SetCurSel(c.request), c.result) << c.current << " -> " << c.request;
    EXPECT_EQ(control.GetCurSel(), c.selected) << c.current << " -> " << c.request;
  }
}

TEST_F(TabCtrlExTest, AttachingTwiceKeepsTheControlAndAnotherProcedureIsRefused) {
  EXPECT_TRUE(sheet->tabs.AttachTabControl(control()));
  EXPECT_TRUE(control().IsOwnerDraw());
  CTabCtrlEx other;
  // The control already has a procedure, so a second CTabCtrlEx is turned away and the first stays
  // in charge.
  EXPECT_FALSE(other.AttachTabControl(control()));
  EXPECT_EQ(control().procedure(), &sheet->tabs);
}

// The pixels of one colour inside the tab, away from its frame.
int CountInTab(const QImage& image, const QRect& tab, QColor colour) {
  int count = 0;
  // QRect's right and bottom are inclusive, hence `<=` in the loops: a tab from x = 0 to 99 is
  // counted from 3 to 96.
  const QRect inside = tab.adjusted(3, 3, -3, -2);
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (image.pixelColor(x, y) == colour) ++count;
    }
  }
  return count;
}

TEST_F(TabCtrlExTest, ADisabledTabIsGreyWithALightShadowOnePixelRightAndDown) {
  const QColor background(200, 200, 200), text(0, 0, 255), light(255, 255, 255),
      grey(128, 128, 128);
  // Four distinct colours let each counted pixel be traced to one palette role.
  QPalette palette = control().palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Light, light);
  palette.setColor(QPalette::Disabled, QPalette::Text, grey);
  control().setPalette(palette);
  QFont font = control().font();
  // Antialiasing would blend the text edges into in-between colours, which the exact comparisons
  // would miss.
  font.setStyleStrategy(QFont::NoAntialias);
  control().setFont(font);
  const QImage image = control().grab().toImage();

  EXPECT_GT(CountInTab(image, control().tabRect(kA), text), 0);
  EXPECT_EQ(CountInTab(image, control().tabRect(kA), grey), 0);
  const QRect disabled = control().tabRect(kB);
  EXPECT_EQ(CountInTab(image, disabled, text), 0);
  EXPECT_GT(CountInTab(image, disabled, grey), 0);
  int shadow = 0;
  for (int y = disabled.top() + 3; y < disabled.bottom() - 2; ++y) {
    for (int x = disabled.left() + 3; x < disabled.right() - 3; ++x) {
      if (image.pixelColor(x, y) != light) continue;
      ++shadow;
      // The shadow is the same text moved by one pixel, so each visible light pixel must have the
      // grey pixel that cast it up and to the left.
      EXPECT_EQ(image.pixelColor(x - 1, y - 1), grey)
          << "the shadow lies under the text at " << x << "," << y;
    }
  }
  // Without any light pixel the loop above would pass having checked nothing.
  EXPECT_GT(shadow, 0);
}

TEST_F(TabCtrlExTest, TabImagesNeedTheControlsImageList) {
  QPixmap red(8, 8);
  red.fill(Qt::red);
  CTabCtrlEx& tabs = sheet->tabs;
  EXPECT_EQ(tabs.SetTabBitmap(kA, red), -1) << "no image list";
  control().CreateImageList();
  EXPECT_EQ(tabs.SetTabBitmap(5, red), -1) << "no such tab";
  EXPECT_EQ(tabs.SetTabBitmap(kA, QPixmap()), -1) << "no bitmap";
  // The first image gets index 0, so the refused calls before it added nothing to the list.
  EXPECT_EQ(tabs.SetTabBitmap(kA, red), 0);
  EXPECT_EQ(tabs.SetTabIcon(kB, QIcon(red)), 1);
  QString text;
  int image = -1;
  ASSERT_TRUE(control().GetItem(kB, &text, &image));
  EXPECT_EQ(image, 1);
  const QImage shown = control().grab().toImage();
  EXPECT_GT(CountInTab(shown, control().tabRect(kA), Qt::red), 0);
  EXPECT_EQ(CountInTab(shown, control().tabRect(kB), Qt::red), 0) << "drawn disabled";
}

}  // namespace
}  // namespace korvane::widgets
