// The Version page: the database version with commas, "-" for missing registry texts.
#include <gtest/gtest.h>

#include <QLabel>

#include "applet_fixture.h"
#include "korvane/applet/qvr_sheet.h"

namespace korvane::applet {
namespace {

using korvane::testing::FindControl;
using korvane::testing::ResultOr;
using korvane::testing::SaveScreenshot;
using testing::AppletTest;

// Adds nothing to the fixture but gives these tests a suite name of their own to instantiate.
class VersionPageTest : public AppletTest {};

TEST_P(VersionPageTest, ShowsTheVersionsItFinds) {
  LoadConfig();
  // The texts are put in place before the sheet is built, so the page finds them whenever it reads
  // them.
  db.Execute(
      "UPDATE INI SET sTxt = '1.4.2' WHERE sAppId = 'Global' AND sTopic = 'System' AND "
      "sItem = 'DBVersion'");
  SetRegistryString("QVR", "LIB2", "2.0.1");
  SetRegistryString("Xelt_3rd", "ITILVersion", "");
  CQVRSheet sheet(config);
  runner.Then([&](widgets::Dialog&) {
    EXPECT_TRUE(sheet.SetActivePage(CQVRSheet::kVersion));
    auto text = [&](int id) { return FindControl<QLabel>(sheet.VersionPage(), id)->text(); };
    // The points of the database version become commas, 1.4.2 to 1,4,2, while the registry text
    // below keeps its points.
    EXPECT_EQ(text(CPageVersion::kMdbVersion), "1,4,2");
    EXPECT_EQ(text(CPageVersion::kLib2Version), "2.0.1");
    // No LIB3 text was set, which gives the dash; the product version gets the same dash from a
    // text that is present but empty.
    EXPECT_EQ(text(CPageVersion::kLib3Version), "-");
    EXPECT_EQ(text(CPageVersion::kProductVersion), "-") << "empty counts as missing";
    EXPECT_TRUE(
        FindControl<QLabel>(sheet.VersionPage(), CPageVersion::kProductVersion)->font().bold());
    EXPECT_NE(text(CPageVersion::kAsn1Version), "?");
    EXPECT_FALSE(SaveScreenshot(sheet, "version").empty());
    // These two pages are opened here just to take their screenshots.
    for (int page : {CQVRSheet::kNodes, CQVRSheet::kFirewall}) {
      EXPECT_TRUE(sheet.SetActivePage(page));
      EXPECT_FALSE(SaveScreenshot(sheet, page == CQVRSheet::kNodes ? "nodes" : "firewall").empty());
    }
    return ResultOr(sheet, widgets::IDCANCEL);
  });
  sheet.DoModal();
}

INSTANTIATE_TEST_SUITE_P(Languages, VersionPageTest,
                         ::testing::Values(widgets::Language::English, widgets::Language::German),
                         testing::LanguageName);

}  // namespace
}  // namespace korvane::applet
