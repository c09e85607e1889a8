/*
 * Gives window messages one Qt event type, registered on first use, and posts them to an object's
 * queue.
 */
#include "korvane/widgets/window_message.h"

#include <QCoreApplication>

namespace korvane::widgets {

QEvent::Type WindowMessageEvent::Type() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

bool PostWindowMessage(QObject* target, std::unique_ptr<WindowMessageEvent> event) {
  if (target == nullptr) return false;
  // Qt owns the event from here; for a null target the unique_ptr still frees it.
  QCoreApplication::postEvent(target, event.release());
  return true;
}

}  // namespace korvane::widgets
