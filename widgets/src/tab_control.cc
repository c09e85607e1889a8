/*
 * Makes a Qt tab bar behave like a Win32 tab control. A selection by the user first asks the
 * notification receiver, which may refuse, then moves the tab and reports it; a selection by the
 * program does neither. One procedure at a time can be installed to step in on selection, keys,
 * mouse presses and drawing, and without one the defaults apply.
 */
#include "korvane/widgets/tab_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace korvane::widgets {

TabControl::TabControl(QWidget* parent, Notifications* notifications)
    : QTabBar(parent), notifications_(notifications) {
  setDrawBase(true);
  setExpanding(false);
  setUsesScrollButtons(true);
}

int TabControl::SetCurSel(int index) {
  // A procedure that wants the normal behaviour must call DefaultSetCurSel, as SetCurSel would
  // lead straight back to it.
  return procedure_ != nullptr ? procedure_->SetCurSel(*this, index) : DefaultSetCurSel(index);
}

int TabControl::DefaultSetCurSel(int index) {
  if (index < 0 || index >= count()) return -1;
  // Read before the change, because the result is the previous index; -1 reports an index out of
  // range.
  const int previous = currentIndex();
  setCurrentIndex(index);
  return previous;
}

bool TabControl::GetItem(int index, QString* text, int* image) const {
  if (index < 0 || index >= count()) return false;
  *text = tabText(index);
  // The tab's data holds its image index, and a tab without data reports -1.
  const QVariant data = tabData(index);
  *image = data.isValid() ? data.toInt() : -1;
  return true;
}

void TabControl::NotifySelChange() {
  if (notifications_ != nullptr) notifications_->OnSelChange();
}

bool TabControl::Subclass(Procedure& procedure) {
  // Another procedure is refused while one is installed; installing the same one again succeeds.
  if (procedure_ != nullptr && procedure_ != &procedure) return false;
  procedure_ = &procedure;
  return true;
}

void TabControl::Unsubclass(Procedure& procedure) {
  // Only the installed procedure can be removed, so a late call from another one changes nothing.
  if (procedure_ != &procedure) return;
  procedure_ = nullptr;
  // Owner drawing depends on the procedure, so it ends with it.
  SetOwnerDraw(false);
}

void TabControl::SetOwnerDraw(bool ownerDraw) {
  ownerDraw_ = ownerDraw;
  update();
}

int TabControl::AddImage(const QPixmap& image) {
  // Images can be added only once an image list exists. The result is the new image's index, so
  // the first one gets 0.
  if (!images_ || image.isNull()) return -1;
  images_->push_back(image);
  return static_cast<int>(images_->size()) - 1;
}

QPixmap TabControl::Image(int image) const {
  if (!images_ || image < 0 || image >= static_cast<int>(images_->size())) return {};
  return (*images_)[static_cast<std::size_t>(image)];
}

bool TabControl::SetItemImage(int index, int image) {
  // Looking the image up also rejects an index that is not in the list.
  if (index < 0 || index >= count() || Image(image).isNull()) return false;
  setTabData(index, image);
  update();
  return true;
}

void TabControl::UserSelects(int index) {
  // The range check also stops the arrow keys at both ends: Right on the last of three tabs asks
  // for index 3 and does nothing.
  if (index < 0 || index >= count() || index == currentIndex()) return;
  // True means refused, and nothing has changed yet.
  if (notifications_ != nullptr && notifications_->OnSelChanging()) return;
  DefaultSetCurSel(index);
  NotifySelChange();
}

void TabControl::keyPressEvent(QKeyEvent* event) {
  // True from the procedure means that the key is dealt with.
  if (procedure_ != nullptr && procedure_->KeyDown(*this, event->key())) return;
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      UserSelects(currentIndex() + 1);
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
      UserSelects(currentIndex() - 1);
      return;
    default:
      // Ignored keys travel on to the parent, so a dialog still gets Enter and Escape.
      event->ignore();
  }
}

void TabControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const QPoint pos = event->position().toPoint();
  const int hit = HitTest(pos);
  // A press on the current tab ends here, before a procedure is asked.
  if (hit >= 0 && hit == currentIndex()) return;
  if (procedure_ == nullptr) {
    UserSelects(hit);
    return;
  }
  // The procedure is asked even when the press hit no tab, so its call must stay ahead of the test
  // on hit. On this path it decides in place of OnSelChanging.
  if (procedure_->SelChanging(*this, pos) || hit < 0) return;
  DefaultSetCurSel(hit);
  NotifySelChange();
}

// The press did all there is to do: the tab bar's own release handling would move tabs.
void TabControl::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// The tab bar's own wheel handling would change tabs without asking the receiver.
void TabControl::wheelEvent(QWheelEvent* event) { event->ignore(); }

void TabControl::paintEvent(QPaintEvent* event) {
  // Drawing needs both the flag and a procedure; otherwise the tab bar paints itself.
  if (!ownerDraw_ || procedure_ == nullptr) {
    QTabBar::paintEvent(event);
    return;
  }
  PaintOwnerDrawn();
}

void TabControl::PaintOwnerDrawn() {
  QStylePainter painter(this);
  const int selected = currentIndex();
  // The selected tab last: its frame overlaps its neighbours'.
  std::vector<int> order;
  for (int i = 0; i < count(); ++i) {
    if (i != selected) order.push_back(i);
  }
  if (selected >= 0) order.push_back(selected);
  for (const int i : order) {
    QStyleOptionTab option;
    initStyleOption(&option, i);
    // Text and icon are cleared so that the style draws only the frame and the procedure fills the
    // inside.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_TabBarTabShape, option);
    // Leaves out two pixels at the left, top and right and one at the bottom: a 60 by 20 tab
    // leaves 56 by 17 for the procedure.
    const QRect inside = option.rect.adjusted(2, 2, -2, -1);
    procedure_->DrawItem(*this, painter, {i, inside, i == selected});
  }
}

}  // namespace korvane::widgets
