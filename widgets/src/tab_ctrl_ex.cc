/*
 * Gives a TabControl disabled tabs, tab images and its own drawing by attaching to it as a
 * subclass. Disabled tabs are kept as a list of indexes, which selection, mouse and paint handling
 * consult through IsTabEnabled. Keys go through SelectTab, which asks the sheet's active page,
 * moves the selection and then notifies; clicks are vetted in SelChanging with the same question.
 * Before a control is attached, tabs can be enabled and disabled but not selected or given images.
 */
#include "korvane/widgets/tab_ctrl_ex.h"

#include <QBitmap>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "korvane/widgets/property_sheet.h"

namespace korvane::widgets {

CTabCtrlEx::~CTabCtrlEx() {
  if (control_ != nullptr) control_->Unsubclass(*this);
}

bool CTabCtrlEx::InstallOnSheet(PropertySheet& sheet) {
  return AttachTabControl(sheet.GetTabControl());
}

bool CTabCtrlEx::AttachTabControl(TabControl& control) {
  // A control that refuses the subclassing is not stored, so the destructor has nothing to undo
  // for it.
  if (!control.Subclass(*this)) return false;
  control_ = &control;
  control.SetOwnerDraw(true);
  return true;
}

// Without a control there is no upper bound, so that tabs can be disabled ahead of attaching.
bool CTabCtrlEx::InRange(int index) const {
  return index >= 0 && (control_ == nullptr || index < control_->GetItemCount());
}

bool CTabCtrlEx::EnableTab(int index, bool enable) {
  if (!InRange(index)) return false;
  int position = -1;
  // Returning here when nothing changes keeps an index from entering the list twice and means
  // position is valid for the erase below.
  if (IsTabEnabled(index, &position) == enable) return true;
  if (enable) {
    disabledTabs_.erase(disabledTabs_.begin() + position);
  } else {
    if (control_ != nullptr && control_->GetCurSel() == index) {
      // The search wraps and reaches the tab itself last, as it still counts as enabled. With
      // three tabs and tab 2 selected it starts at (2 + 1) % 3 = 0; if 0 and 1 are disabled it
      // returns 2, and the request is refused.
      const int next = FindEnabledTab((index + 1) % control_->GetItemCount(), true);
      if (next < 0 || next == index) return false;
      SelectTab(next);
    }
    disabledTabs_.push_back(static_cast<std::uint32_t>(index));
  }
  if (control_ != nullptr) control_->update(control_->tabRect(index));
  return true;
}

// An index out of range is reported as not enabled and leaves *position alone.
bool CTabCtrlEx::IsTabEnabled(int index, int* position) const {
  if (!InRange(index)) return false;
  const auto found =
      std::find(disabledTabs_.begin(), disabledTabs_.end(), static_cast<std::uint32_t>(index));
  if (found == disabledTabs_.end()) return true;
  if (position != nullptr) *position = static_cast<int>(found - disabledTabs_.begin());
  return false;
}

int CTabCtrlEx::FindEnabledTab(int start, bool forward) const {
  if (control_ == nullptr) return -1;
  const int count = control_->GetItemCount();
  if (start < 0 || start >= count) return -1;
  for (int step = 0; step < count; ++step) {
    // Adding count keeps the dividend from going negative: from tab 1 of five, backward step 2
    // gives (1 - 2 + 5) % 5 = 4.
    const int index = forward ? (start + step) % count : (start - step + count) % count;
    if (IsTabEnabled(index)) return index;
  }
  return -1;
}

void CTabCtrlEx::SelectTab(int index) {
  if (control_ == nullptr || index < 0 || index >= control_->GetItemCount()) return;
  if (!AllowPageChange()) return;
  control_->SetCurSel(index);
  // To the sheet, which shows the page: the control itself would not pass it on.
  control_->NotifySelChange();
}

bool CTabCtrlEx::AllowPageChange() {
  // Only a sheet that is the control's direct parent is asked; under another parent, or with no
  // active page, the change is allowed.
  auto* sheet =
      control_ != nullptr ? dynamic_cast<PropertySheet*>(control_->parentWidget()) : nullptr;
  if (sheet == nullptr) return true;
  PropertyPage* page = sheet->GetActivePage();
  return page == nullptr || page->OnKillActive();
}

int CTabCtrlEx::AddTabImage(int index, const QPixmap& image) {
  if (control_ == nullptr || index < 0 || index >= control_->GetItemCount()) return -1;
  const int added = control_->AddImage(image);
  if (added < 0 || !control_->SetItemImage(index, added)) return -1;
  return added;
}

int CTabCtrlEx::SetTabBitmap(int index, const QPixmap& bitmap, const QPixmap* mask) {
  if (bitmap.isNull() || (mask != nullptr && mask->isNull())) return -1;
  QPixmap image = bitmap;
  // setMask detaches the copy from the pixmap data it shares, so the caller's bitmap keeps its own
  // mask.
  if (mask != nullptr) image.setMask(QBitmap::fromPixmap(*mask));
  return AddTabImage(index, image);
}

int CTabCtrlEx::SetTabIcon(int index, const QIcon& icon) {
  if (icon.isNull() || control_ == nullptr) return -1;
  const int extent = control_->style()->pixelMetric(QStyle::PM_TabBarIconSize, nullptr, control_);
  return AddTabImage(index, icon.pixmap(extent, extent));
}

// A request for a disabled tab: one step past it goes on to the next enabled tab in the
// step's direction; any other request for it is refused.
int CTabCtrlEx::SetCurSel(TabControl& control, int index) {
  if (index < 0 || index >= control.GetItemCount() || IsTabEnabled(index)) {
    return control.DefaultSetCurSel(index);
  }
  const int current = control.GetCurSel();
  const int distance = index - current;
  const bool step = distance == 1 || distance == -1 || current == 0 || index == 0;
  if (!step) return -1;
  // With five tabs, 4 to 0 is distance -4 and searches forward; 0 to 4 is distance 4 and searches
  // backward, so a disabled tab 4 leads to 3.
  const bool forward = distance == 1 || distance < -1;  // < -1: wrapped from the last to the first
  const int instead = FindEnabledTab(index, forward);
  if (instead < 0) return -1;
  control.DefaultSetCurSel(instead);
  return 0;
}

bool CTabCtrlEx::KeyDown(TabControl& control, int key) {
  const int current = control.GetCurSel();
  const int last = control.GetItemCount() - 1;
  switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      // In an empty control last is -1, and the 0 or -1 asked for is out of range for SelectTab.
      // The key counts as handled even when the selection stays.
      SelectTab(current < last ? current + 1 : 0);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
      SelectTab(current <= 0 ? last : current - 1);
      return true;
    default:
      return false;
  }
}

bool CTabCtrlEx::SelChanging(TabControl& control, QPoint pos) {
  const int hit = control.HitTest(pos);
  if (hit < 0) return true;
  // The enabled test comes first, so a click on a disabled tab does not run the active page's
  // OnKillActive. The result is inverted because true bars the change.
  const bool allowed = IsTabEnabled(hit) && AllowPageChange();
  return !allowed;
}

void CTabCtrlEx::DrawItem(TabControl& control, QPainter& painter, const TabDrawItem& item) {
  QString text;
  int image = -1;
  if (!control.GetItem(item.index, &text, &image)) return;
  text.truncate(255);
  const QPalette& palette = control.palette();
  painter.save();
  painter.fillRect(item.rect, palette.color(QPalette::Window));
  // For an item at left 10 with an image 16 pixels wide, the text starts at 10 + 7 + 16 + 2 = 35
  // when selected and at 32 when not.
  QRect textRect = item.selected ? item.rect.translated(7, 0) : item.rect.translated(4, 2);
  const bool enabled = IsTabEnabled(item.index);
  const QPixmap pixmap = control.HasImageList() ? control.Image(image) : QPixmap();
  if (!pixmap.isNull()) {
    const QPoint at = textRect.topLeft() + QPoint(0, item.selected ? 3 : 0);
    if (enabled) {
      painter.drawPixmap(at, pixmap);
    } else {
      QStyleOption option;
      option.initFrom(&control);
      painter.drawPixmap(at,
                         control.style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option));
    }
    textRect.setLeft(textRect.left() + pixmap.width() + 2);
  }
  constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  if (enabled) {
    painter.setPen(palette.color(QPalette::ButtonText));
    painter.drawText(textRect, kFlags, text);
  } else {
    // The light copy, one pixel down and right, goes first; the disabled colour painted over it
    // leaves an etched edge.
    painter.setPen(palette.color(QPalette::Light));
    painter.drawText(textRect.translated(1, 1), kFlags, text);
    painter.setPen(palette.color(QPalette::Disabled, QPalette::Text));
    painter.drawText(textRect, kFlags, text);
  }
  painter.restore();
}

}  // namespace korvane::widgets
