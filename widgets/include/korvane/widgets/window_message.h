// Window messages that one window posts to another, carried as posted Qt events. A
// message's payload belongs to the event: the receiver takes it over with TakePayload,
// and whatever nobody took is freed with the event, also when the receiver is destroyed
// before the event arrives.
//
// Targets are held as QPointer: posting to a target that is gone fails, and the payload is
// freed at once. Post from the user-interface thread; the event arrives in the target's
// event loop, also while a modal dialog of the target runs.
#pragma once

#include <QEvent>
#include <QObject>
#include <memory>
#include <typeinfo>

namespace korvane::widgets {

inline constexpr unsigned WM_USER = 0x0400;
// From the insert-line, insert-node and add-lines dialogs to the pages they add to.
inline constexpr unsigned WM_INSERT_LINE = WM_USER + 2049;   // 3073, one station entry
inline constexpr unsigned WM_INSERT_NODE = WM_USER + 2050;   // 3074, one node entry
inline constexpr unsigned WM_INSERT_LINES = WM_USER + 2051;  // 3075, station entries
// From a grid to its parent: a column header was clicked; a copy of the notice.
inline constexpr unsigned WM_GRID_COLUMNCLICK = 4597;
// The applet's pages: a node from an add-node dialog, an entry from the add-IP dialog, a
// refill the page posts to itself, and a refill after the grid removed a row.
inline constexpr unsigned WM_APPLET_ADD_NODE = 5353;
inline constexpr unsigned WM_APPLET_ADD_CLIENT = 5354;
inline constexpr unsigned WM_APPLET_REFILL = 5355;
inline constexpr unsigned WM_APPLET_ROW_REMOVED = 5356;

class WindowMessageEvent final : public QEvent {
 public:
  // The one Qt event type that carries window messages.
  static QEvent::Type Type();

  explicit WindowMessageEvent(unsigned message) : QEvent(Type()), message_(message) {}
  template <class T>
  WindowMessageEvent(unsigned message, std::unique_ptr<T> payload)
      : QEvent(Type()),
        message_(message),
        payload_(payload.release(), [](void* p) { delete static_cast<T*>(p); }),
        payloadType_(&typeid(T)) {}

  unsigned message() const { return message_; }

  // The payload, if it is a T that nobody has taken yet; null otherwise.
  template <class T>
  std::unique_ptr<T> TakePayload() {
    if (payload_ == nullptr || *payloadType_ != typeid(T)) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(payload_.release()));
  }

 private:
  unsigned message_;
  std::unique_ptr<void, void (*)(void*)> payload_{nullptr, [](void*) {}};
  const std::type_info* payloadType_ = nullptr;
};

// The event as a window message, null for any other event (for a receiver's event()).
inline WindowMessageEvent* AsWindowMessage(QEvent* event) {
  return event->type() == WindowMessageEvent::Type() ? static_cast<WindowMessageEvent*>(event)
                                                     : nullptr;
}

// Posts the message to the target; false, with the payload freed, when the target is gone.
bool PostWindowMessage(QObject* target, std::unique_ptr<WindowMessageEvent> event);

inline bool PostWindowMessage(QObject* target, unsigned message) {
  return PostWindowMessage(target, std::make_unique<WindowMessageEvent>(message));
}

template <class T>
bool PostWindowMessage(QObject* target, unsigned message, std::unique_ptr<T> payload) {
  return PostWindowMessage(target,
                           std::make_unique<WindowMessageEvent>(message, std::move(payload)));
}

}  // namespace korvane::widgets
