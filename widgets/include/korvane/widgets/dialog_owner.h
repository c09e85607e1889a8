// Every dialog and message box belongs to the window that opened it. The window manager
// keeps an owned window above its owner (it is transient for it), and an owned window of a
// window that stays on top stays on top too: otherwise a modal child of a topmost
// configuration window opens under it, and the window, refusing input while the child
// waits unseen, looks frozen.
//
// Dialog::DoModal, the real message box and the real file dialog give their window its
// owner here; openers only say who they are. User-interface thread only.
#pragma once

#include <QWidget>

namespace korvane::widgets {

// The window that owns what `opener` opens: the opener's own top-level window; without an
// opener, the innermost dialog running modally that is shown (see RunningDialog), else the
// innermost one still initialising, else none.
QWidget* OwnerWindow(QWidget* opener);

// Makes `window`, a top-level dialog or box that is not shown yet, transient for
// OwnerWindow(opener), and topmost when that owner is. No owner: nothing changes.
void GiveOwner(QWidget& window, QWidget* opener);

// While it lives, `dialog` is the innermost dialog running modally, the owner of what is
// opened without an opener. Dialog::DoModal holds one around its run.
class RunningDialog {
 public:
  explicit RunningDialog(QWidget& dialog);
  ~RunningDialog();
  RunningDialog(const RunningDialog&) = delete;
  RunningDialog& operator=(const RunningDialog&) = delete;
};

}  // namespace korvane::widgets
