/*
 * Puts the list model on screen as a scroll area with a separate header widget above the viewport.
 * The model part holds the columns, widths and scroll position; changes there are copied into the
 * header and scroll bars, and user actions on those are written back to the model. The syncing_
 * flag is set during the copying so that Qt's signals do not echo a change back. The constructor
 * attaches the grid as the model's view and the destructor detaches it before taking anything
 * apart.
 */
#include "korvane/widgets/grid/super_grid_ctrl.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>
#include <memory>
#include <vector>

#include "korvane/widgets/dialog_ids.h"
#include "korvane/widgets/window_message.h"

namespace korvane::widgets {

// The header's sections as the list's columns: headings and alignment.
class CSuperGridCtrl::HeaderModel final : public QAbstractTableModel {
 public:
  // Keeps a reference to the list, so this model must be deleted before the list is.
  HeaderModel(const ListControl& list, QObject* parent)
      : QAbstractTableModel(parent), list_(list) {}

  int rowCount(const QModelIndex&) const override { return 0; }
  int columnCount(const QModelIndex& parent) const override {
    // Reports the count taken by the last Follow, not the live one, because Qt expects a model's
    // column count to change only within a reset.
    return parent.isValid() ? 0 : shown_;
  }
  QVariant data(const QModelIndex&, int) const override { return {}; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return list_.GetColumnHeading(section);
    if (role == Qt::TextAlignmentRole) {
      return QVariant::fromValue(AlignmentOfFormat(list_.GetColumnFormat(section)) |
                                 Qt::AlignVCenter);
    }
    return {};
  }

  // Takes the list's columns anew when their count, headings or formats changed.
  void Follow() {
    std::vector<std::pair<QString, int>> columns;
    for (int column = 0; column < list_.GetColumnCount(); ++column) {
      columns.emplace_back(list_.GetColumnHeading(column), list_.GetColumnFormat(column));
    }
    // Without this test each width or order change would reset the header as well.
    if (columns == columns_) return;
    beginResetModel();
    columns_ = std::move(columns);
    shown_ = static_cast<int>(columns_.size());
    endResetModel();
  }

 private:
  const ListControl& list_;
  std::vector<std::pair<QString, int>> columns_;
  int shown_ = 0;
};

CSuperGridCtrl::CSuperGridCtrl(QWidget* parent)
    : QAbstractScrollArea(parent),
      header_(new QHeaderView(Qt::Horizontal, this)),
      headerModel_(new HeaderModel(*this, this)),
      linePen_(QColor(192, 192, 192), 1),
      boxPen_(QColor(198, 198, 198), 1),
      signPen_(QColor(0, 0, 0), 1),
      boxBrush_(QColor(255, 255, 255)) {
  setFocusPolicy(Qt::StrongFocus);
  header_->setModel(headerModel_);
  header_->setSectionsClickable(true);
  header_->setSectionsMovable(false);
  header_->setHighlightSections(false);
  header_->setSortIndicatorShown(false);
  header_->setStretchLastSection(false);
  // Lets a column shrink to width 0; the style's default minimum would otherwise override the
  // list's own width.
  header_->setMinimumSectionSize(0);
  header_->setSectionResizeMode(QHeaderView::Interactive);
  connect(header_, &QHeaderView::sectionClicked, this,
          [this](int column) { OnColumnClick(column); });
  // Only a resize by the user is written to the list; during ColumnsChanged the width came from
  // the list in the first place.
  connect(header_, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (!syncing_) SetColumnWidth(column, width);
  });
  // Scrolling by the user takes the focus first: an open editor closes and commits.
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    connect(bar, &QAbstractSlider::actionTriggered, this, [this] { TakeFocusForScrolling(); });
  }
  UpdateRowHeight();
  SetView(this);
  LayoutHeader();
}

CSuperGridCtrl::~CSuperGridCtrl() {
  // Detached first, so that nothing done below calls back into a half-destroyed view.
  SetView(nullptr);
  dragTimer_.stop();
  if (QWidget::mouseGrabber() == viewport()) viewport()->releaseMouse();
  // An editor still open is dropped: nobody is left to take its text.
  const QObjectList children = viewport()->children();
  // Walks a copy of the child list, since deleting an editor removes it from the viewport's own
  // list.
  for (QObject* child : children) {
    if (auto* editor = dynamic_cast<ListCellEditor*>(child)) {
      editor->Abandon();
      delete editor;
    }
  }
  // The header reads the columns of the model part, which goes before the window does.
  delete header_;
  delete headerModel_;
}

// The view

// Many changes in a row (filling thousands of rows) bring the scroll bars up to date once,
// when the event loop next runs.
void CSuperGridCtrl::ListChanged() {
  viewport()->update();
  // One queued call serves all changes until it runs. Because the grid is the call's context
  // object, Qt drops the call if the grid is destroyed first.
  if (scrollBarsPending_) return;
  scrollBarsPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the sync, so a change made during it can queue another.
        scrollBarsPending_ = false;
        SyncScrollBars();
      },
      Qt::QueuedConnection);
}

void CSuperGridCtrl::ColumnsChanged() {
  syncing_ = true;
  // The header must have its sections before they can be sized or moved, so the model is refreshed
  // first.
  headerModel_->Follow();
  for (int column = 0; column < GetColumnCount(); ++column) {
    if (header_->sectionSize(column) != GetColumnWidth(column)) {
      header_->resizeSection(column, GetColumnWidth(column));
    }
  }
  // Places sections from left to right, so positions already settled stay put. To get from 0,1,2
  // to 2,0,1, section 2 moves to the front and positions 1 and 2 then already match.
  for (int position = 0; position < GetColumnCount(); ++position) {
    const int column = OrderToIndex(position);
    if (header_->logicalIndex(position) != column) {
      header_->moveSection(header_->visualIndex(column), position);
    }
  }
  syncing_ = false;
  LayoutHeader();
}

void CSuperGridCtrl::LayoutHeader() {
  const int height = header_->sizeHint().height();
  // Changing the margins resizes the viewport, which calls back here through resizeEvent; the
  // comparison ends that recursion.
  if (viewportMargins().top() != height) setViewportMargins(0, height, 0, 0);
  const QRect view = viewport()->geometry();
  header_->setGeometry(view.left(), view.top() - height, view.width(), height);
  SetViewSize(view.width(), view.height());
}

void CSuperGridCtrl::SyncScrollBars() {
  if (syncing_) return;
  syncing_ = true;
  QScrollBar* vertical = verticalScrollBar();
  // Ranges are set before values because Qt clamps a value to the current range: with an old
  // maximum of 10, a top row of 30 would stop at 10.
  vertical->setRange(0, GetMaxTopIndex());
  vertical->setPageStep(std::max(GetCountPerPage(), 1));
  vertical->setSingleStep(1);
  vertical->setValue(GetTopIndex());
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setRange(0, GetMaxScrollX());
  horizontal->setPageStep(std::max(GetViewWidth(), 1));
  horizontal->setSingleStep(std::max(fontMetrics().averageCharWidth(), 1));
  horizontal->setValue(GetScrollX());
  header_->setOffset(GetScrollX());
  syncing_ = false;
}

// Takes the bars' absolute values rather than the deltas, and ignores moves that SyncScrollBars
// makes itself.
void CSuperGridCtrl::scrollContentsBy(int, int) {
  if (syncing_) return;
  SetTopIndex(verticalScrollBar()->value());
  SetScrollX(horizontalScrollBar()->value());
}

void CSuperGridCtrl::TakeFocusForScrolling() {
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
}

void CSuperGridCtrl::UpdateRowHeight() {
  const QFontMetrics metrics = fontMetrics();
  // Text height plus leading plus 4 pixels: a font 15 high with leading 1 gives rows of 20.
  SetRowHeight(metrics.height() + metrics.leading() + 4);
}

void CSuperGridCtrl::resizeEvent(QResizeEvent*) { LayoutHeader(); }

void CSuperGridCtrl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    UpdateRowHeight();
    LayoutHeader();
  }
  if (event->type() == QEvent::EnabledChange) viewport()->update();
  QAbstractScrollArea::changeEvent(event);
}

void CSuperGridCtrl::wheelEvent(QWheelEvent* event) {
  // Runs before the base class scrolls, so an open editor commits while its row is still in place.
  TakeFocusForScrolling();
  QAbstractScrollArea::wheelEvent(event);
}

// A header click goes to the parent as an owned copy of the notice; the grid never sorts.
void CSuperGridCtrl::OnColumnClick(int column) {
  auto click = std::make_unique<NMLISTVIEW>();
  click->hdr = {this, ControlIdOf(*this), LVN_COLUMNCLICK};
  // The click belongs to a column, so there is no row to report.
  click->iItem = -1;
  click->iSubItem = column;
  PostWindowMessage(parentWidget(), WM_GRID_COLUMNCLICK, std::move(click));
}

// Qt stacks override cursors, so every begin needs exactly one end or the wait cursor stays.
void CSuperGridCtrl::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void CSuperGridCtrl::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

// Hook defaults

int CSuperGridCtrl::GetItemImage(CTreeItem*) { return 0; }
COLORREF CSuperGridCtrl::GetFocusCellColor() { return RGB(192, 0, 0); }
bool CSuperGridCtrl::CanExpandItem(CTreeItem*, int) { return true; }
bool CSuperGridCtrl::ItemExpanded(CTreeItem*, int) { return true; }
bool CSuperGridCtrl::CanCollapseItem(CTreeItem*) { return true; }
bool CSuperGridCtrl::ItemCollapsed(CTreeItem*) { return true; }
bool CSuperGridCtrl::CanDeleteItem(CTreeItem*, int) { return true; }
bool CSuperGridCtrl::CanExpandAll(CTreeItem*, int) { return true; }
bool CSuperGridCtrl::CanCollapseOnKey(CTreeItem*, int) { return true; }
bool CSuperGridCtrl::CanExpandOnKey(CTreeItem*, int) { return true; }
bool CSuperGridCtrl::HandleReturnKey() { return false; }
bool CSuperGridCtrl::HandleSpaceKey() { return false; }
bool CSuperGridCtrl::AcceptClick(LVHITTESTINFO*) { return true; }
bool CSuperGridCtrl::CellDoubleClicked(int, int) { return false; }

// Text and geometry

QString CSuperGridCtrl::FitTextToWidth(const QFontMetrics& metrics, const QString& text, int width,
                                       int offset) {
  // The fit is strict: text whose width plus offset equals the column width is already shortened.
  if (text.isEmpty() || metrics.horizontalAdvance(text) + offset < width) return text;
  const QString dots = "...";
  const int dotsWidth = metrics.horizontalAdvance(dots);
  // Drops characters from the end until the rest fits with the dots. With 10-pixel characters,
  // dots 30 wide, width 100 and offset 5, ten characters need 105; six give 60 + 5 + 30 = 95, so
  // six are kept. One character stays however narrow the column, except that a one-character text
  // becomes just the dots.
  int length = static_cast<int>(text.size()) - 1;
  for (; length > 1; --length) {
    if (text.at(length).isLowSurrogate()) continue;  // never half a character
    if (metrics.horizontalAdvance(text.left(length)) + offset + dotsWidth < width) break;
  }
  // The loop stops at length 1 without testing it, so a leading surrogate pair is kept whole here.
  if (length == 1 && text.at(0).isHighSurrogate() && text.size() > 1) length = 2;
  return text.left(length) + dots;
}

// The box is centred in the image-wide slot that ends at the item's indent. For 16 by 16 images,
// bounds at 0,0 with height 20 and indent 1, the centre is 8,10 and the box is 11 by 11 at 3,5. At
// indent 0 it falls to the left of the bounds.
QRect CSuperGridCtrl::ExpandButton(const QRect& bounds, int indent) const {
  const int cx = GetImageWidth(), cy = GetImageHeight(), half = cx / 2;
  const int middle = bounds.top() + half + (bounds.height() - cy) / 2;
  const int boxWidth = half + 3, boxHeight = cy / 2 + 3;
  const int centre = bounds.left() + indent * cx - half;
  return QRect(centre - boxWidth / 2, middle - boxHeight / 2, boxWidth, boxHeight);
}

}  // namespace korvane::widgets
