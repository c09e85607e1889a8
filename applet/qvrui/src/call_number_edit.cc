/*
 * Keeps a line edit to digits, '*' and '#' by dropping other typed characters before the base
 * class sees them.
 */
#include "korvane/applet/call_number_edit.h"

#include <QKeyEvent>

namespace korvane::applet {
namespace {

// Keys the dialog or the edit handle before any character arrives.
bool IsNavigationKey(int key) {
  switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool CCallNumberEdit::IsCallNumberCharacter(QChar character) {
  return (character >= u'0' && character <= u'9') || character == u'*' || character == u'#';
}

void CCallNumberEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Arrow keys and the like carry no text and pass. Backspace, Enter or Escape may carry a control
  // character as text, hence the exemption by key code.
  if (!text.isEmpty() && !IsNavigationKey(event->key()) &&
      !(text.size() == 1 && IsCallNumberCharacter(text.front()))) {
    event->accept();  // swallowed
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace korvane::applet
