// The grids of the CTI Firewall and Nodes pages size their columns once the sheet is laid
// out: every header text shows whole and no column starts off the grid.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStyle>

#include "applet_fixture.h"

namespace korvane::applet {
namespace {

using korvane::testing::PumpPostedEvents;
using korvane::testing::SaveScreenshot;
using testing::AppletTest;

void ExpectHeadersWhole(widgets::CSuperGridCtrl& grid, const char* page) {
  QHeaderView& header = grid.GetHeaderCtrl();
  const int margin = 2 * grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  ASSERT_GT(header.count(), 0) << page;
  for (int i = 0; i < header.count(); ++i) {
    const QString text = header.model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_GE(header.sectionSize(i), header.fontMetrics().horizontalAdvance(text) + margin)
        << page << ": " << text.toStdString();
    EXPECT_LE(header.sectionViewportPosition(i) + header.sectionSize(i), grid.viewport()->width())
        << page << ": " << text.toStdString() << " runs off the grid";
  }
}

class GridColumnsTest : public AppletTest {};

TEST_P(GridColumnsTest, EveryHeaderTextShowsWholeOnBothPages) {
  LoadWith("iLineUsage = 9");  // the Nodes page is open for a TCP/IP link
  RunSheet([&](CQVRSheet& sheet) {
    struct Page {
      CQVRSheet::PageIndex index;
      const char* name;
      widgets::CSuperGridCtrl* grid;
    };
    const Page pages[] = {{CQVRSheet::kFirewall, "firewall-columns", &sheet.FirewallPage().Grid()},
                          {CQVRSheet::kNodes, "nodes-columns", &sheet.NodesPage().Grid()}};
    for (const Page& page : pages) {
      ASSERT_TRUE(sheet.SetActivePage(page.index)) << page.name;
      PumpPostedEvents();
      EXPECT_FALSE(SaveScreenshot(sheet, page.name).empty());
      ExpectHeadersWhole(*page.grid, page.name);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Languages, GridColumnsTest,
                         ::testing::Values(widgets::Language::English, widgets::Language::German),
                         testing::LanguageName);

}  // namespace
}  // namespace korvane::applet
