// The Linedevices page in a sheet over the loaded store: preselection, deleting, the checks
// of an edited row, the ACD box, the multi-node systems, sorting, and the line list file.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "korvane/platform/locations.h"
#include "korvane/provider_ui/dlg_add_lines.h"
#include "korvane/provider_ui/dlg_lines.h"
#include "korvane/provider_ui/dlg_sep.h"
#include "korvane/provider_ui/tsp_ui_page2.h"
#include "korvane/ui_testing/painted_texts.h"
#include "korvane/ui_testing/ui_controls.h"
#include "korvane/widgets/grid/list_edit_ctrl.h"
#include "pages_fixture.h"

namespace korvane::provider_ui {
namespace {

using testing::FindControl;
using widgets::CItemInfo;

// Drives the line page inside a property sheet, from the grid through to the station store. A test
// fills the store, builds the sheet and the page, adds the page, and passes its checks to Show,
// which runs them while the sheet is up. Checks placed after Show read the store and the settings,
// so they cover what outlasts the page. The neutral line, shown as "---", sits at store index 0
// and grid row 0, so the lines a test adds start at index 1. The store keeps the order of adding
// while the grid sorts, so rows are looked up by call number.
class LineDevicesPageTest : public ::testing::Test, protected testing::PagesFixture {
 protected:
  // Runs before the test's body, so a test that needs another system can overwrite the value
  // before it builds its page, as the multi-node test does with 5.
  LineDevicesPageTest() {
    Store().m_iSystem = 2;  // lines are edited in place
  }
  // Index -1 appends a new station instead of changing one. The returned pointer lets a test set
  // members that SetStation has no argument for, such as m_iType.
  provider::CStation* Add(const char* number, const char* name, std::uint32_t flags = 0) {
    return Store().SetStation(-1, number, name, flags);
  }
  // The call numbers of the grid's rows, in order.
  std::vector<std::string> Numbers(CTspUiPage2& page) {
    std::vector<std::string> numbers;
    for (int row = 0; row < page.RowCount(); ++row) numbers.push_back(page.CallNumber(row));
    return numbers;
  }
  // Gives -1 when no row has the number. Row() passes the result on unchecked, so its callers must
  // name a number that the grid shows at that moment.
  int RowOf(CTspUiPage2& page, const std::string& number) {
    for (int row = 0; row < page.RowCount(); ++row) {
      if (page.CallNumber(row) == number) return row;
    }
    return -1;
  }
  CItemInfo& Row(CTspUiPage2& page, const std::string& number) {
    return *page.Grid().GetTreeItem(RowOf(page, number))->GetData();
  }
  QString Count(CTspUiPage2& page) {
    return FindControl<QLabel>(page, CTspUiPage2::kCountId)->text();
  }
  std::vector<QString> Shown() {
    std::vector<QString> texts;
    for (const auto& box : boxes.boxes()) texts.push_back(box.text);
    return texts;
  }
  bool Enabled(CTspUiPage2& page, int id) {
    return FindControl<QPushButton>(page, id)->isEnabled();
  }
  // Clears the selected state of every row first, so that the selection afterwards is exactly the
  // rows given. In both calls the last argument is the mask of state bits to change and the one
  // before it their new value.
  void Select(CTspUiPage2& page, const std::vector<int>& rows) {
    for (int row = 0; row < page.RowCount(); ++row)
      page.Grid().SetItemState(row, 0, widgets::LVIS_SELECTED);
    for (const int row : rows) {
      page.Grid().SetItemState(row, widgets::LVIS_SELECTED, widgets::LVIS_SELECTED);
    }
  }
  // Sends a real key press to the focused grid instead of calling OnDelete, so the keyboard's way
  // to a deletion is tested apart from the button's.
  void PressDelete(CTspUiPage2& page) {
    page.Grid().setFocus();
    QTest::keyClick(&page.Grid(), Qt::Key_Delete);
  }
};

TEST_F(LineDevicesPageTest, TheStoreLoadedWithItsNeutralLine) {
  ASSERT_GE(Store().m_arrStations.size(), 1u);
  EXPECT_TRUE(Store().m_arrStations[0]->IsNeutralLine());
}

TEST_F(LineDevicesPageTest, APreselectedLineShowsAloneAndOnlyItsNameCanBeEdited) {
  Add("100", "Meier");
  Add("200", "Huber");
  widgets::PropertySheet sheet("Lines");
  CTspUiPage2 page(*settings);
  // The argument is a store index, not a grid row: index 0 is the neutral line, 1 is "100" and 2
  // is "200". The choice is made before the page joins the sheet.
  page.Preselect(2);
  sheet.AddPage(page);
  Show(sheet, [&] {
    EXPECT_EQ(Numbers(page), std::vector<std::string>{"200"});
    for (const int id : {CTspUiPage2::kAddId, CTspUiPage2::kDeleteId, CTspUiPage2::kImportId,
                         CTspUiPage2::kExportId}) {
      EXPECT_FALSE(Enabled(page, id)) << id;
    }
    EXPECT_FALSE(FindControl<QLabel>(page, CTspUiPage2::kCountId)->isVisible());
    EXPECT_FALSE(FindControl<QLabel>(page, CTspUiPage2::kCountLabelId)->isVisible());
    EXPECT_FALSE(page.Grid().CellDoubleClicked(0, 0)) << "its call number is not edited";
    EXPECT_TRUE(page.Grid().CellDoubleClicked(0, 1)) << "its name is";
    // The row has to be selected before the key is pressed; with nothing selected, an unchanged
    // grid would prove nothing about the Delete key.
    Select(page, {0});
    PressDelete(page);
    EXPECT_EQ(Numbers(page), std::vector<std::string>{"200"}) << "the Delete key keeps it";
  });
  // Index 2 shows that "100" still stands before it: the preselection hid the other lines from the
  // grid without removing them from the store.
  EXPECT_EQ(Store().FindStation("200"), 2);
}

// The longest call number a station has is shown whole, not cut to "49170123...".
TEST_F(LineDevicesPageTest, ATwelveDigitCallNumberIsShownWhole) {
  Add("491701234567", "Zentrale Nord");
  widgets::PropertySheet sheet("Lines");
  CTspUiPage2 page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    // Looks at the texts as painted, because a cell's stored text would still be complete when the
    // column is too narrow and the drawing shortens it.
    const QStringList texts = testing::PaintedTexts(page.Grid());
    EXPECT_TRUE(texts.contains("491701234567")) << texts.join(" | ").toStdString();
  });
}

TEST_F(LineDevicesPageTest, DeletingASelectionWithTheNeutralLineOnlyDeselectsIt) {
  Add("100", "Meier");
  Add("200", "Huber");
  Add("300", "Bauer");
  widgets::PropertySheet sheet("Lines");
  CTspUiPage2 page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    // The grid has four rows here, but the neutral line is left out of the count.
    EXPECT_EQ(Count(page), "3");
    // Rows 0, 1 and 3 are the neutral line, "100" and "300". The neutral line in the selection
    // must not stop the other two from being deleted, and "200" in row 2 has to stay.
    Select(page, {0, 1, 3});
    page.OnDelete();
    EXPECT_EQ(Numbers(page), (std::vector<std::string>{"---", "200"}));
    EXPECT_EQ(page.Grid().GetSelectedCount(), 0) << "the neutral line was deselected";
    EXPECT_EQ(Count(page), "1");
  });
  EXPECT_EQ(Store().m_nNumStations, 1);
  // The stations close up after a deletion: "200" was at index 2 and moves to 1 once "100" is
  // gone.
  EXPECT_EQ(Store().GetStationID(1), "200");
  EXPECT_EQ(settings->m_bModified, 1);
}

TEST_F(LineDevicesPageTest, AnEditedRowIsCheckedAndARefusedOneKeepsItsOldText) {
  Add("100", "Meier");
  // Type 1 makes this line a trunk for the page, which the refused double clicks at the end of the
  // test depend on.
  Add("200", "Trunk-200")->m_iType = 1;
  widgets::PropertySheet sheet("Lines");
  CTspUiPage2 page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    // The message text carries a %d for the greatest length, so it is filled in with 12 before it
    // can be compared with the box.
    const QString tooLong = widgets::LoadString(IDS_CALLNUMBER_TOO_LONG).replace("%d", "12");
    // Each case breaks one rule: thirteen characters where twelve are allowed, a number another
    // line has, a letter in the number, and an empty name.
    const struct {
      const char* number;
      const char* name;
      QString message;
    } refused[] = {
        {"1234567890123", "Meier", tooLong},
        {"200", "Meier", widgets::LoadString(IDS_LINE_EXISTS)},
        {"12a", "Meier", widgets::LoadString(IDS_CALLNUMBER_CHARS)},
        {"100", "", widgets::LoadString(IDS_NAME_EMPTY)},
    };
    for (const auto& c : refused) {
      SCOPED_TRACE(c.number);
      // The row is looked up as "100" again for each case, which works only because the refused
      // edit before it put the old number back.
      CItemInfo& row = Row(page, "100");
      // The recorded boxes pile up over the cases, so each case compares with the count before it:
      // exactly one new message is expected.
      const std::size_t before = boxes.boxes().size();
      if (std::string(c.name).empty()) {
        // Sub-items are counted from the column after the first, so sub-item 0 is the name in grid
        // column 1.
        row.SetSubItemText(0, c.name);
        EXPECT_EQ(row.GetSubItemText(0), "Meier") << "the old text again";
      } else {
        row.SetItemText(c.number);
        EXPECT_EQ(row.GetItemText(), "100") << "the old text again";
      }
      ASSERT_EQ(boxes.boxes().size(), before + 1);
      EXPECT_EQ(boxes.boxes().back().text, c.message);
    }
    // A number may hold "#" besides digits. Once this edit is accepted the row answers to "4711#",
    // so later lookups must use the new number.
    Row(page, "100").SetItemText("4711#");
    EXPECT_TRUE(page.Grid().CellDoubleClicked(RowOf(page, "4711#"), 0));
    EXPECT_NE(
        FindControl<widgets::CListEditCtrl>(page.Grid(), widgets::CSuperGridCtrl::kLabelEditorId),
        nullptr)
        << "the call number's editor over its label";
    EXPECT_FALSE(page.Grid().CellDoubleClicked(RowOf(page, "---"), 1)) << "not the neutral line";
    EXPECT_FALSE(page.Grid().CellDoubleClicked(RowOf(page, "200"), 1)) << "not a trunk's name";
    EXPECT_FALSE(page.Grid().CellDoubleClicked(RowOf(page, "200"), CExtList::kAcdColumn));
  });
  EXPECT_EQ(Store().GetStationID(1), "4711#");
  EXPECT_EQ(Store().m_arrStations[1]->m_bChanged, 1);
}

TEST_F(LineDevicesPageTest, TheAcdBoxShowsTheGreyStateAndStoresTheFlags) {
  // Flag value 4 alone gives the grey state 2, value 2 gives the checked state 1, and no flag
  // gives 0.
  Add("100", "Meier", 4);
  widgets::PropertySheet sheet("Lines");
  CTspUiPage2 page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    CItemInfo& row = Row(page, "100");
    EXPECT_EQ(row.GetCheck(CExtList::kAcdColumn), 2) << "grey";
    QRect cell;
    page.Grid().GetSubItemRect(RowOf(page, "100"), CExtList::kAcdColumn, widgets::LVIR_BOUNDS,
                               &cell);
    QTest::mouseClick(page.Grid().viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(row.GetCheck(CExtList::kAcdColumn), 1) << "a click checks it";
    // The click adds value 2 and leaves 4 in place, so 4 becomes 6. The page's own Flags, checked
    // next, reports just the 2.
    EXPECT_EQ(Store().GetStationFlag(1), 6u) << "flag value 2 stored";
    EXPECT_EQ(page.Flags(RowOf(page, "100")), 2u);
    // The space key acts on the focused column, so the focus is moved to the ACD column before the
    // key is sent.
    page.Grid().SetFocusColumn(CExtList::kAcdColumn);
    page.Grid().setFocus();
    QTest::keyClick(&page.Grid(), Qt::Key_Space);
    EXPECT_EQ(row.GetCheck(CExtList::kAcdColumn), 0);
    EXPECT_EQ(Store().GetStationFlag(1), 0u) << "unchecking clears 2 and 4";
    // The flags are 0 by now, so this press stores 2 and not the earlier 6; the 4 does not come
    // back.
    QTest::keyClick(&page.Grid(), Qt::Key_Space);
    EXPECT_EQ(row.GetCheck(CExtList::kAcdColumn), 1) << "the third state is not the user's";
    EXPECT_EQ(Store().GetStationFlag(1), 2u);
  });
}

TEST_F(LineDevicesPageTest, MultiNodeSystemsAddThroughTheAddLinesDialogAndEditNothing) {
  Store().m_iSystem = 5;
  Add("100", "Meier");
  widgets::PropertySheet sheet("Lines");
  CTspUiPage2 page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    EXPECT_FALSE(page.Grid().CellDoubleClicked(1, 1));
    EXPECT_FALSE(Enabled(page, CTspUiPage2::kImportId));
    EXPECT_FALSE(Enabled(page, CTspUiPage2::kExportId));
    // The handler is queued before OnAdd because it has to be waiting when the dialog opens. Its
    // return value stands as the dialog's result.
    runner.Then([](widgets::Dialog& shown) {
      EXPECT_NE(dynamic_cast<CDlgAddLines*>(&shown), nullptr);
      return 0;
    });
    page.OnAdd();
  });
}

TEST_F(LineDevicesPageTest, SortingKeepsTheNeutralLineFirst) {
  Add("30", "Bauer", 2);
  Add("100", "Abel");
  Add("20", "Abel", 2);
  widgets::PropertySheet sheet("Lines");
  CTspUiPage2 page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    using Numbers = std::vector<std::string>;
    // The local alias Numbers hides the fixture's method of that name, hence the this->. The order
    // is numeric: compared as text, "100" would come before "20".
    EXPECT_EQ(this->Numbers(page), (Numbers{"---", "20", "30", "100"})) << "by number";
    // Flag 2 puts 20 and 30 ahead of 100 in the ACD order. By name the two Abel rows precede
    // Bauer, with 20 before 100. The last click returns to the order by number.
    for (const auto& [column, order] :
         std::vector<std::pair<int, Numbers>>{{CExtList::kAcdColumn, {"---", "20", "30", "100"}},
                                              {1, {"---", "20", "100", "30"}},
                                              {0, {"---", "20", "30", "100"}}}) {
      auto click = std::make_unique<widgets::NMLISTVIEW>();
      click->iSubItem = column;
      widgets::PostWindowMessage(&page, widgets::WM_GRID_COLUMNCLICK, std::move(click));
      // The click is only posted, so the queue has to be emptied before the new order can be read.
      testing::PumpPostedEvents();
      EXPECT_EQ(this->Numbers(page), order) << "column " << column;
    }
  });
}

TEST_F(LineDevicesPageTest, DeletingARowRemovesItsOwnStationOfTwoWithOneNumber) {
  widgets::PropertySheet sheet("Lines");
  CTspUiPage2 page(*settings);
  sheet.AddPage(page);
  provider::CStation* second = nullptr;
  Show(sheet, [&] {
    auto entries = std::make_unique<StationEntries>();
    for (const char* name : {"first", "second"}) {
      auto entry = std::make_unique<CStationExt>();
      // Both entries get the same number. Lines inserted as a list are both taken, while the
      // single insert in the next test refuses a number already present.
      entry->m_strID = "500";
      entry->m_strName = name;
      entries->push_back(std::move(entry));
    }
    // The address is taken before the list is moved into the message, because entries is empty
    // afterwards.
    second = entries->back().get();
    widgets::PostWindowMessage(&page, widgets::WM_INSERT_LINES, std::move(entries));
    testing::PumpPostedEvents();
    EXPECT_EQ(Count(page), "2");
    int secondRow = -1;
    // Searches by name, since RowOf would stop at the first row with "500" whichever station it
    // belongs to.
    for (int row = 0; row < page.RowCount(); ++row) {
      if (page.Name(row) == "second") secondRow = row;
    }
    Select(page, {secondRow});
    page.OnDelete();
  });
  ASSERT_EQ(Store().m_nNumStations, 1);
  EXPECT_EQ(Store().GetStationName(1), "first");
  // Compares addresses, not texts: the deleted station is moved to the removed list as the same
  // object, and it is the one whose row was selected.
  EXPECT_EQ(Store().m_arrRemovedStations.back().get(), second);
}

TEST_F(LineDevicesPageTest, InsertedLinesAreCheckedForDuplicates) {
  Add("100", "Meier");
  widgets::PropertySheet sheet("Lines");
  CTspUiPage2 page(*settings);
  sheet.AddPage(page);
  Show(sheet, [&] {
    for (const char* number : {"100", "101"}) {
      auto entry = std::make_unique<provider::CStation>();
      entry->m_strID = number;
      entry->m_strName = "new";
      widgets::PostWindowMessage(&page, widgets::WM_INSERT_LINE, std::move(entry));
    }
    testing::PumpPostedEvents();
    // Two inserts were handled but one message is expected: "100" is refused and "101" passes
    // silently.
    EXPECT_EQ(Shown(), std::vector<QString>{widgets::LoadString(IDS_LINE_EXISTS)});
    EXPECT_EQ(Numbers(page), (std::vector<std::string>{"---", "100", "101"}));
    EXPECT_EQ(Count(page), "2");
  });
  EXPECT_EQ(Store().FindStation("101"), 2);
  EXPECT_EQ(Store().m_arrStations[2]->m_bChanged, 1);
}

TEST_F(LineDevicesPageTest, ImportReplacesTheLinesOnlyWhenTheFileWasRead) {
  Add("100", "Meier");
  const std::string path = (platform::RootDirectory() / "lines.txt").string();
  testing::RecordingFileDialogs files;
  widgets::PropertySheet sheet("Lines");
  CTspUiPage2 page(*settings);
  sheet.AddPage(page);
  // Queues the answers for the whole import before starting it: the file to open, Yes to the
  // question, and the choice of separator. OnImport then runs through its dialogs without waiting.
  const auto importFile = [&](const std::string& content) {
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the import opens it.
    std::ofstream(path, std::ios::binary) << content;
    files.Answer(QString::fromStdString(path));
    boxes.Answer(widgets::IDYES);  // import it
    runner.Then([](widgets::Dialog& shown) {
      static_cast<QComboBox*>(shown.GetDlgItem(CDlgSep::kSeparatorListId))->setCurrentIndex(2);
      testing::ClickButton(shown, widgets::IDOK);
      return testing::ResultOr(shown, -1);
    });
    page.OnImport();
  };
  Show(sheet, [&] {
    // The first line is valid and the second has a letter in its number. Neither "200" may appear
    // nor "100" vanish, so the old lines can go only after the whole file has been read.
    importFile("200;a;0\r\n3x;b;0\r\n");
    EXPECT_EQ(Numbers(page), (std::vector<std::string>{"---", "100"})) << "a faulty file";
    importFile("200;Huber;2\r\n300;Bauer;0\r\n");
    EXPECT_EQ(Numbers(page), (std::vector<std::string>{"---", "200", "300"}));
    EXPECT_EQ(Count(page), "2");
  });
  EXPECT_EQ(Store().m_nNumStations, 2);
  EXPECT_EQ(Store().GetStationFlag(Store().FindStation("200")), 2u);
  EXPECT_EQ(settings->m_bModified, 1);
}

}  // namespace
}  // namespace korvane::provider_ui
