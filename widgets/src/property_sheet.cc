/*
 * Runs a dialog of tabbed pages in which tabs, page stack and page list share one index. A page is
 * initialised when it is first shown, and the active page must save and validate before the sheet
 * leaves or applies it. User changes arrive from the tab control as a question and then a notice,
 * while program changes go through SetActivePage; both end in ShowPage. OK, Cancel and Apply meet
 * in PressButton, so pressing them by code behaves like a click.
 */
#include "korvane/widgets/property_sheet.h"

#include <QVBoxLayout>

#include "widget_strings.h"

namespace korvane::widgets {

// The tab control gets the sheet twice, as parent and as receiver of its notifications. The start
// page is only remembered, because no pages have been added yet.
PropertySheet::PropertySheet(const QString& caption, QWidget* parent, int selectPage)
    : Dialog(parent),
      tabs_(SetControlId(new TabControl(this, this), kSheetTabControlId)),
      stack_(new QStackedWidget(this)),
      buttonRow_(new QHBoxLayout),
      startPage_(selectPage) {
  setWindowTitle(caption);
  stack_->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->addWidget(tabs_);
  layout->addWidget(stack_, 1);
  layout->addSpacing(8);
  layout->addLayout(buttonRow_);
  buttonRow_->setSpacing(6);
  buttonRow_->addStretch();
  QPushButton* ok = AddButton(IDOK, WidgetText(WidgetString::kOk));
  ok->setDefault(true);
  AddButton(IDCANCEL, WidgetText(WidgetString::kCancel));
  apply_ = AddButton(ID_APPLY_NOW, WidgetText(WidgetString::kApply));
  apply_->setEnabled(false);
  help_ = AddButton(ID_HELP, WidgetText(WidgetString::kHelp));
  help_->hide();
  connect(apply_, &QPushButton::clicked, this, [this] { OnApplyNow(); });
  connect(help_, &QPushButton::clicked, this, [this] { OnHelp(); });
}

QPushButton* PropertySheet::AddButton(int id, const QString& text) {
  auto* button = SetControlId(new QPushButton(text, this), id);
  // Without this, a focused button could take over the Enter key from OK.
  button->setAutoDefault(false);
  buttonRow_->addWidget(button);
  return button;
}

// The sheet stores a pointer and no copy, so the page must live as long as the sheet uses it.
// List, stack and tab are extended together to keep their indices equal.
void PropertySheet::AddPage(PropertyPage& page) {
  page.sheet_ = this;
  pages_.push_back(&page);
  stack_->addWidget(&page);
  tabs_->addTab(page.caption());
}

// An index out of range gives null, which also covers having no active page.
PropertyPage* PropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int PropertySheet::GetPageIndex(const PropertyPage& page) const {
  for (int i = 0; i < GetPageCount(); ++i) {
    if (pages_[static_cast<std::size_t>(i)] == &page) return i;
  }
  return -1;
}

bool PropertySheet::SetActivePage(int index) {
  if (GetPage(index) == nullptr) return false;
  if (index == active_) return true;
  // The old page can refuse, and it is asked before the tab moves.
  if (PropertyPage* page = GetActivePage(); page != nullptr && !page->OnKillActive()) return false;
  const bool selected = tabs_->SetCurSel(index) != -1;
  // An installed tab procedure may answer SetCurSel in its own way, so the page shown follows the
  // tab that is really current.
  ShowPage(tabs_->GetCurSel());
  return selected;
}

QPushButton* PropertySheet::GetButton(int id) const {
  return qobject_cast<QPushButton*>(GetDlgItem(id));
}

void PropertySheet::SetHasHelp(bool hasHelp) { help_->setVisible(hasHelp); }

bool PropertySheet::PressButton(int button) {
  switch (button) {
    case PSBTN_OK:
      // A refusal leaves the dialog open.
      if (!ApplyPages()) return false;
      EndDialog(IDOK);
      return true;
    case PSBTN_APPLYNOW:
      return ApplyPages();
    case PSBTN_CANCEL:
      for (PropertyPage* page : pages_) {
        // A page that was never shown has not been initialised, so it has nothing to cancel.
        if (page->IsCreated()) page->OnCancel();
      }
      EndDialog(IDCANCEL);
      return true;
    case PSBTN_HELP:
      OnHelp();
      return true;
    default:
      return false;
  }
}

bool PropertySheet::ApplyPages() {
  // The active page may hold input not yet saved, so it goes first, before any page applies.
  if (PropertyPage* page = GetActivePage(); page != nullptr && !page->OnKillActive()) return false;
  for (PropertyPage* page : pages_) {
    // Stops at the first refusal. Pages before it have already applied, but the modified marks all
    // stay, since they are cleared only after the loop.
    if (page->IsCreated() && !page->OnApply()) return false;
  }
  // Cleared directly and not through SetModified, so the Apply button is worked out once, after
  // the loop.
  for (PropertyPage* page : pages_) page->modified_ = false;
  PageModifiedChanged();
  return true;
}

bool PropertySheet::OnInitDialog() {
  if (pages_.empty()) return true;
  // A start page that does not exist falls back to the first.
  const int start = GetPage(startPage_) != nullptr ? startPage_ : 0;
  // Goes past an installed procedure. No notification follows from it, so ShowPage is called here.
  tabs_->DefaultSetCurSel(start);
  ShowPage(start);
  return true;
}

void PropertySheet::OnOK() { PressButton(PSBTN_OK); }

void PropertySheet::OnCancel() { PressButton(PSBTN_CANCEL); }

void PropertySheet::OnApplyNow() { PressButton(PSBTN_APPLYNOW); }

void PropertySheet::OnHelp() {}

bool PropertySheet::OnSelChanging() {
  PropertyPage* page = GetActivePage();
  // The meaning turns round here: true stops the change, while OnKillActive returns false to
  // refuse.
  return page != nullptr && !page->OnKillActive();
}

void PropertySheet::OnSelChange() { ShowPage(tabs_->GetCurSel()); }

void PropertySheet::ShowPage(int index) {
  PropertyPage* page = GetPage(index);
  if (page == nullptr || index == active_) return;
  // The mark is set before the call, so OnInitDialog runs once per page and ahead of the first
  // OnSetActive.
  if (!page->created_) {
    page->created_ = true;
    page->OnInitDialog();
  }
  // Set before OnSetActive, so a page that asks the sheet finds itself active. The stack switches
  // last, once the page has refreshed its controls.
  active_ = index;
  page->OnSetActive();
  stack_->setCurrentWidget(page);
}

void PropertySheet::PageCaptionChanged(const PropertyPage& page) {
  if (const int index = GetPageIndex(page); index >= 0) tabs_->setTabText(index, page.caption());
}

void PropertySheet::PageModifiedChanged() {
  bool anyModified = false;
  for (const PropertyPage* page : pages_) anyModified = anyModified || page->IsModified();
  // One modified page is enough to enable Apply.
  apply_->setEnabled(anyModified);
}

}  // namespace korvane::widgets
