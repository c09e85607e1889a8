#include "korvane/widgets/dialog_owner.h"

#include <QPointer>
#include <QWindow>
#include <vector>

namespace korvane::widgets {
namespace {

// Innermost last; a dialog destroyed during its run drops out by itself.
std::vector<QPointer<QWidget>>& Running() {
  static std::vector<QPointer<QWidget>> running;
  return running;
}

bool StaysOnTop(const QWidget& window) {
  return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

}  // namespace

QWidget* OwnerWindow(QWidget* opener) {
  if (opener != nullptr) return opener->window();
  // A dialog still initialising is not on the screen yet: what it opens stands over the
  // window the user sees, the one that opened the dialog.
  QWidget* hidden = nullptr;
  const auto& running = Running();
  for (auto it = running.rbegin(); it != running.rend(); ++it) {
    if (it->isNull()) continue;
    if (it->data()->isVisible()) return it->data()->window();
    if (hidden == nullptr) hidden = it->data()->window();
  }
  return hidden;
}

void GiveOwner(QWidget& window, QWidget* opener) {
  QWidget* owner = OwnerWindow(opener);
  if (owner == nullptr || owner == &window || !window.isWindow()) return;
  if (StaysOnTop(*owner) && !StaysOnTop(window)) {
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  }
  // The transient parent is a property of the native windows: both need one now. Without
  // it the window would be transient for the application's hidden leader window, which the
  // window manager stacks nowhere near the owner.
  owner->winId();
  window.winId();
  window.windowHandle()->setTransientParent(owner->windowHandle());
}

RunningDialog::RunningDialog(QWidget& dialog) { Running().emplace_back(&dialog); }

RunningDialog::~RunningDialog() { Running().pop_back(); }

}  // namespace korvane::widgets
