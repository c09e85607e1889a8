// A three-page sheet (General, Nodes, Advanced) with the tab control taken over by
// CTabCtrlEx and the sheet-result steps of OK and Apply, shared by the tab control's and
// the sheet's tests. Its texts come from a small string table in both languages.
#pragma once

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <string>

#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/property_sheet.h"
#include "korvane/widgets/sheet_result.h"
#include "korvane/widgets/string_table.h"
#include "korvane/widgets/tab_ctrl_ex.h"

namespace korvane::widgets {

inline constexpr StringRow kTestSheetRows[] = {
    {1, "Test sheet", "Testblatt"},
    {2, "General", "Allgemein"},
    {3, "Nodes", "Knoten"},
    {4, "Advanced", "Erweitert"},
    {5, "Call number:", "Rufnummer:"},
    {6, "IP port data synchronisation:", "IP-Port Datensynchronisation:"},
    {7, "The call number may only hold digits.", "Die Rufnummer darf nur Ziffern enthalten."},
};
static_assert(IdsAscend(kTestSheetRows));
inline constexpr StringTable kTestSheetStrings{kTestSheetRows};

// Counts the hooks the sheet calls; may refuse to be left.
class TestPage : public PropertyPage {
 public:
  explicit TestPage(unsigned captionId) : PropertyPage(LoadString(captionId)) {
    layout_ = new QFormLayout(this);
  }

  bool OnInitDialog() override {
    ++inits;
    return PropertyPage::OnInitDialog();
  }
  bool OnSetActive() override {
    ++setActives;
    return PropertyPage::OnSetActive();
  }
  bool OnKillActive() override {
    ++killActives;
    if (refuseLeave) return false;
    return PropertyPage::OnKillActive();
  }
  bool OnApply() override {
    ++applies;
    return PropertyPage::OnApply();
  }

  int inits = 0, setActives = 0, killActives = 0, applies = 0;
  bool refuseLeave = false;

 protected:
  // An edit with its label; each edit marks the page and the sheet result changed.
  QLineEdit* AddEdit(unsigned labelId, int id) {
    auto* edit = SetControlId(new QLineEdit(this), id);
    connect(edit, &QLineEdit::textEdited, this, [this] {
      SetModified(true);
      GetSheetResult().bModified = 1;
    });
    layout_->addRow(new QLabel(LoadString(labelId), this), edit);
    return edit;
  }

 private:
  QFormLayout* layout_;
};

class GeneralPage : public TestPage {
 public:
  static constexpr int kCallNumber = 1027;
  GeneralPage() : TestPage(2) { AddEdit(5, kCallNumber); }
  std::string callNumber = "100";

  // A call number of other characters than digits is refused, as the provider's page does.
  bool OnKillActive() override {
    if (!TestPage::OnKillActive()) return false;
    if (callNumber.find_first_not_of("0123456789") == std::string::npos) return true;
    AppMessageBox(LoadString(7), MB_OK | MB_ICONEXCLAMATION);
    GetSheetResult().bValid = 0;
    return false;
  }

 protected:
  void DoDataExchange(DataExchange& dx) override {
    ExchangeText(dx, kCallNumber, callNumber);
    ValidateMaxChars(dx, callNumber, 12);
  }
};

class NodesPage : public TestPage {
 public:
  NodesPage() : TestPage(3) {}
};

class AdvancedPage : public TestPage {
 public:
  static constexpr int kSyncPort = 2056;
  AdvancedPage() : TestPage(4) { AddEdit(6, kSyncPort); }
  std::uint32_t syncPort = 8503;

 protected:
  void DoDataExchange(DataExchange& dx) override {
    ExchangeText(dx, kSyncPort, syncPort);
    if (dx.failed()) GetSheetResult().bValid = 0;
  }
};

class TestSheet : public PropertySheet {
 public:
  TestSheet() : PropertySheet(LoadString(1)) {
    AddPage(general);
    AddPage(nodes);
    AddPage(advanced);
    SetHasHelp(true);
    tabs.EnableTab(1, false);  // before the tab control is taken over: only the list changes
  }

  // The initialisation DoModal runs, for tests that need no modal run.
  void InitialiseForTest() { OnInitDialog(); }

  GeneralPage general;
  NodesPage nodes;
  AdvancedPage advanced;
  CTabCtrlEx tabs;
  int saves = 0;

 protected:
  bool OnInitDialog() override {
    SetTopmost(*this);
    PropertySheet::OnInitDialog();
    tabs.InstallOnSheet(*this);
    return true;
  }
  // Both as the sheets of the user interfaces do: the pages check and apply, and only
  // when all accepted does the sheet save.
  void OnOK() override { PressAndSave(PSBTN_OK); }
  void OnApplyNow() override { PressAndSave(PSBTN_APPLYNOW); }

 private:
  void PressAndSave(int button) {
    CSheetResult& result = GetSheetResult();
    result.bValid = 1;
    PressButton(button);
    if (result.bValid == 1 && result.bModified == 1) {
      ++saves;
      result.bModified = 0;
    }
    result.bValid = 1;
  }
};

}  // namespace korvane::widgets
