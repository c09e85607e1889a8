// A window that dialogs post their entries to: it takes the payload of every message of
// one kind as it arrives (null when it holds no T) and keeps them for the test.
#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/widgets/window_message.h"

namespace korvane::testing {

template <class T>
class TargetWindow final : public QObject {
 public:
  explicit TargetWindow(unsigned message) : message_(message) {}

  // Every payload received so far, in order; pumps the posted events first.
  std::vector<std::unique_ptr<T>> Take() {
    PumpPostedEvents();
    return std::move(received_);
  }

 protected:
  bool event(QEvent* event) override {
    widgets::WindowMessageEvent* message = widgets::AsWindowMessage(event);
    if (message == nullptr) return QObject::event(event);
    if (message->message() == message_) received_.push_back(message->template TakePayload<T>());
    return true;
  }

 private:
  unsigned message_;
  std::vector<std::unique_ptr<T>> received_;
};

}  // namespace korvane::testing
