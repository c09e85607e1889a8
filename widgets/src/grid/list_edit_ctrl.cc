/*
 * Edits one grid cell in place: a line edit laid over the cell takes the keys and finishes by
 * handing the grid an LVN_ENDLABELEDIT notice. Create stores the grid that later receives both the
 * focus and that notice. Return, Escape and loss of focus all lead to End, which acts once per
 * editor. The address editor hooks into the same path: it filters characters, rebuilds the text
 * after typing and completes it for the notice.
 */
#include "korvane/widgets/grid/list_edit_ctrl.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

#include "korvane/widgets/dialog_ids.h"
#include "korvane/widgets/grid/ip_address_text.h"
#include "korvane/widgets/grid/list_view_notices.h"
#include "korvane/widgets/grid/super_grid_ctrl.h"

namespace korvane::widgets {

namespace {

bool IsReturnOrEscape(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// The keys an editor keeps from the dialog's buttons and shortcuts.
bool EditorKeepsKey(const QKeyEvent& event) {
  return IsReturnOrEscape(event.key()) || event.key() == Qt::Key_Delete ||
         (event.modifiers() & Qt::ControlModifier) != 0;
}

}  // namespace

ListCellEditor::ListCellEditor(int row, int column, const QString& initialText)
    : row_(row), column_(column), initialText_(initialText) {}

void ListCellEditor::Create(CSuperGridCtrl& grid, const QRect& rect, int id,
                            Qt::Alignment alignment) {
  grid_ = &grid;
  setParent(grid.viewport());
  SetControlId(this, id);
  setFont(grid.font());
  setFrame(true);
  setAlignment(alignment | Qt::AlignVCenter);
  setGeometry(rect);
  setText(initialText_);
  setCursorPosition(0);
  deselect();
  show();
  setFocus(Qt::OtherFocusReason);
}

bool ListCellEditor::event(QEvent* event) {
  // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press, so Escape
  // reaches keyPressEvent instead of closing the dialog.
  if (event->type() == QEvent::ShortcutOverride &&
      EditorKeepsKey(*static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QLineEdit::event(event);
}

void ListCellEditor::keyPressEvent(QKeyEvent* event) {
  event->accept();
  if (IsReturnOrEscape(event->key())) {
    // Must be set before the focus moves, since the focus change can run End at once and End reads
    // the flag.
    if (event->key() == Qt::Key_Escape) cancelled_ = true;
    GiveFocusToGrid();
    return;
  }
  const bool command =
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  const bool backspace = event->key() == Qt::Key_Backspace;
  const QString typed = event->text();
  // Ctrl, Alt and Meta combinations are not filtered as characters, so Ctrl+V gets through to the
  // line edit.
  const bool character = !command && (backspace || (!typed.isEmpty() && typed.at(0).isPrint()));
  if (character && !AcceptsCharacter(backspace ? QChar('\b') : typed.at(0))) return;
  QLineEdit::keyPressEvent(event);
  event->accept();  // keys the line edit passes on stay here too, away from the grid
  if (!character) return;
  CharacterTyped();
  Grow();
}

void ListCellEditor::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() != Qt::PopupFocusReason) End();  // not for its own context menu
}

void ListCellEditor::GiveFocusToGrid() {
  if (grid_ != nullptr) grid_->setFocus(Qt::OtherFocusReason);
  End();  // also where no focus change is told (a window that is not active)
}

// Only ever widens, and never past the parent's right edge. With x 40, width 60, padding 9 and
// text 70 wide, extent is 79; a parent 110 wide limits the right edge to 110, so the editor
// becomes 70 wide.
void ListCellEditor::Grow() {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  // The frame, the line edit's own margin of 2 on each side and the caret.
  const int padding = width() - contents.width() + textMargins().left() + textMargins().right() + 5;
  const int extent = fontMetrics().horizontalAdvance(text()) + std::max(5, padding);
  if (extent <= width() || parentWidget() == nullptr) return;
  const int right = std::min(x() + extent, parentWidget()->width());
  if (right - x() > width()) resize(right - x(), height());
}

void ListCellEditor::End() {
  if (ended_) return;
  // Set before anything else because moving the focus or hiding the editor can re-enter here
  // through focusOutEvent.
  ended_ = true;
  const QString result = FinalText();
  NMLVDISPINFO notice;
  notice.hdr = {grid_, ControlIdOf(*this), LVN_ENDLABELEDIT};
  notice.item.mask = LVIF_TEXT;
  notice.item.iItem = row_;
  notice.item.iSubItem = column_;
  if (!cancelled_) notice.item.pszText = result;
  notice.item.cchTextMax = static_cast<int>(result.size());
  if (grid_ != nullptr) grid_->OnEndLabelEdit(&notice);
  hide();
  // Deletion is deferred because End usually runs inside one of this object's own event handlers.
  deleteLater();
}

CListIPCtrl::CListIPCtrl(int row, int column, const QString& initialText)
    : ListCellEditor(row, column, initialText) {
  connect(this, &QLineEdit::textEdited, this, [this] { OnTextEdited(); });
}

void CListIPCtrl::keyPressEvent(QKeyEvent* event) {
  // Tells OnTextEdited, which fires inside the base call, that the base handler does the rebuild
  // itself. Ctrl combinations and Insert are left out because they can paste.
  plainKeyInProgress_ =
      (event->modifiers() & Qt::ControlModifier) == 0 && event->key() != Qt::Key_Insert;
  ListCellEditor::keyPressEvent(event);
  plainKeyInProgress_ = false;
}

bool CListIPCtrl::AcceptsCharacter(QChar c) const {
  return (c >= '0' && c <= '9') || c == '.' || c == '\b';
}

void CListIPCtrl::CharacterTyped() {
  const IpAddressEditText rebuilt = RebuildIpAddressText(text(), cursorPosition());
  if (rebuilt.text != text()) setText(rebuilt.text);
  setCursorPosition(rebuilt.caret);
  deselect();
}

// Text that came in otherwise than by typing (pasted, dropped, undone) keeps only what an
// address may hold, and is rebuilt as typed text is.
void CListIPCtrl::OnTextEdited() {
  const QString kept = KeepAddressCharacters(text());
  if (kept != text()) {
    // The caret moves back by the characters dropped to its left: if "1x2" with the caret at 3 is
    // cut to "12", the caret lands at 2.
    const int caret = static_cast<int>(KeepAddressCharacters(text().left(cursorPosition())).size());
    setText(kept);
    setCursorPosition(caret);
  }
  if (!plainKeyInProgress_) CharacterTyped();
}

QString CListIPCtrl::FinalText() const { return CompleteIpAddressText(text()); }

}  // namespace korvane::widgets
