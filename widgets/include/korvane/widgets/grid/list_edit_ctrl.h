// The in-place cell editors of a tree-list grid: CListEditCtrl for text and CListIPCtrl for
// dotted IPv4 addresses. The grid places one over a cell as a child of its view, with the
// cell's text; the editor takes the focus and lives until it loses it. Then it tells the
// grid its result, once, as an ended label edit (the text, or none after Escape), and
// deletes itself. Nobody keeps a pointer to an editor after creating it.
//
// Return, Escape, Delete and Control keys stay with the editor, away from the dialog's
// buttons and shortcuts; Return and Escape give the focus back to the grid. While text is
// typed the editor widens to show it, up to the right edge of the grid's view, and never
// narrows. User-interface thread only.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>

namespace korvane::widgets {

class CSuperGridCtrl;

class ListCellEditor : public QLineEdit {
 public:
  int row() const { return row_; }
  int column() const { return column_; }
  const QString& initialText() const { return initialText_; }
  bool IsCancelled() const { return cancelled_; }

  // Makes the editor a child of the grid's view over `rect` with that control id and
  // alignment, shows the initial text with the caret at its start, and takes the focus.
  void Create(CSuperGridCtrl& grid, const QRect& rect, int id, Qt::Alignment alignment);
  // Drops the edit without telling anyone (the grid is going).
  void Abandon() { ended_ = true; }

 protected:
  ListCellEditor(int row, int column, const QString& initialText);

  // Whether a typed character may reach the text; all may by default.
  virtual bool AcceptsCharacter(QChar) const { return true; }
  // After a character reached the text.
  virtual void CharacterTyped() {}
  // The text to report when the editor is left.
  virtual QString FinalText() const { return text(); }

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void GiveFocusToGrid();
  void Grow();
  void End();

  int row_;
  int column_;
  QString initialText_;
  bool cancelled_ = false;
  bool ended_ = false;
  QPointer<CSuperGridCtrl> grid_;
};

class CListEditCtrl final : public ListCellEditor {
 public:
  CListEditCtrl(int row, int column, const QString& initialText)
      : ListCellEditor(row, column, initialText) {}
};

// Takes digits, '.' and Backspace only and keeps the text a dotted address as it is typed
// (RebuildIpAddressText); text put in otherwise keeps only its digits and dots. Left, it
// reports the completed address (CompleteIpAddressText).
class CListIPCtrl final : public ListCellEditor {
 public:
  CListIPCtrl(int row, int column, const QString& initialText);

 protected:
  bool AcceptsCharacter(QChar c) const override;
  void CharacterTyped() override;
  QString FinalText() const override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnTextEdited();

  // While a plain key is handled: characters are rebuilt when they went in, and Delete
  // does not rebuild, as typing does it.
  bool plainKeyInProgress_ = false;
};

}  // namespace korvane::widgets
