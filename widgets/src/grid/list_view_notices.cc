/*
 * Translates Qt key and mouse events into the Win32 virtual key codes and MK_ flags that list-view
 * style notices carry. Both functions depend on the event alone and keep no state; a key without a
 * counterpart here yields 0, which callers must read as "no key".
 */
#include "korvane/widgets/grid/list_view_notices.h"

namespace korvane::widgets {

unsigned VirtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    return static_cast<unsigned>(key);  // Qt's codes are the upper-case characters
  }
  switch (key) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_F2:
      return VK_F2;
    // The VK codes for these three signs mean the numeric keypad, so the same sign typed on the
    // main keyboard gives 0.
    case Qt::Key_Asterisk:
      return keypad ? VK_MULTIPLY : 0;
    case Qt::Key_Plus:
      return keypad ? VK_ADD : 0;
    case Qt::Key_Minus:
      return keypad ? VK_SUBTRACT : 0;
    default:
      return 0;
  }
}

unsigned MouseKeysOf(const QMouseEvent& event) {
  unsigned keys = 0;
  // This reads the buttons held after the event, so on a release the button just let go is absent.
  // Left button with Shift gives MK_LBUTTON | MK_SHIFT.
  if ((event.buttons() & Qt::LeftButton) != 0) keys |= MK_LBUTTON;
  if ((event.buttons() & Qt::RightButton) != 0) keys |= MK_RBUTTON;
  if ((event.buttons() & Qt::MiddleButton) != 0) keys |= MK_MBUTTON;
  if ((event.modifiers() & Qt::ShiftModifier) != 0) keys |= MK_SHIFT;
  if ((event.modifiers() & Qt::ControlModifier) != 0) keys |= MK_CONTROL;
  return keys;
}

}  // namespace korvane::widgets
