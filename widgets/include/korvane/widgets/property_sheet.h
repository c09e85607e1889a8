// The base of every property sheet: pages behind a tab control, and the buttons OK
// (IDOK), Cancel (IDCANCEL), Apply (ID_APPLY_NOW) and, when the sheet has help, Help
// (ID_HELP), the tab control carrying kSheetTabControlId.
//
// The sheet's OnInitDialog creates and shows the start page; a derived sheet that closes
// before it shows anything skips that call. Changing the page asks the active page
// (OnKillActive) first. PressButton is the sheet's standard processing of a button:
// - OK and Apply: the active page's OnKillActive, then OnApply of every created page in tab
//   order; a refusal stops there and the sheet stays on its page. When all accept, the
//   pages are no longer modified and Apply is disabled; OK then ends the run with IDOK.
// - Cancel: OnCancel of every created page, then the run ends with IDCANCEL.
// The buttons reach OnOK, OnApplyNow, OnCancel and OnHelp, whose bases press the button.
//
// Pages are not owned: each must stay alive while the sheet shows it, and a page that
// lives in the derived sheet is destroyed before this base. User-interface thread only.
#pragma once

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <vector>

#include "korvane/widgets/dialog.h"
#include "korvane/widgets/property_page.h"
#include "korvane/widgets/tab_control.h"

namespace korvane::widgets {

inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;
inline constexpr int PSBTN_HELP = 6;

class PropertySheet : public Dialog, private TabControl::Notifications {
 public:
  explicit PropertySheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);

  void AddPage(PropertyPage& page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* GetPage(int index) const;
  int GetPageIndex(const PropertyPage& page) const;
  PropertyPage* GetActivePage() const { return GetPage(active_); }
  int GetActiveIndex() const { return active_; }
  // Leaves the active page (which may refuse) and shows the page the tab control then
  // selects; false when the page was kept or the tab control refused the index.
  bool SetActivePage(int index);
  TabControl& GetTabControl() { return *tabs_; }
  QPushButton* GetButton(int id) const;
  void SetHasHelp(bool hasHelp);

  // The standard processing of PSBTN_OK, PSBTN_APPLYNOW, PSBTN_CANCEL or PSBTN_HELP;
  // false when a page refused.
  bool PressButton(int button);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  virtual void OnApplyNow();
  virtual void OnHelp();

 private:
  friend class PropertyPage;

  // TabControl::Notifications
  bool OnSelChanging() override;
  void OnSelChange() override;

  bool ApplyPages();
  void ShowPage(int index);
  void PageCaptionChanged(const PropertyPage& page);
  void PageModifiedChanged();
  QPushButton* AddButton(int id, const QString& text);

  TabControl* tabs_;
  QStackedWidget* stack_;
  QHBoxLayout* buttonRow_;
  std::vector<PropertyPage*> pages_;
  QPushButton* help_ = nullptr;
  QPushButton* apply_ = nullptr;
  int startPage_;
  int active_ = -1;
};

}  // namespace korvane::widgets
