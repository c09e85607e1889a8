// The group box around a page's controls. The grids inside it post their window messages
// (a header click) to their parent, which is this box: it hands them on to the page.
#pragma once

#include <QCoreApplication>
#include <QGroupBox>

#include "korvane/widgets/window_message.h"

namespace korvane::provider_ui {

class PageGroupBox final : public QGroupBox {
 public:
  PageGroupBox(const QString& title, QWidget* page) : QGroupBox(title, page) {}

 protected:
  bool event(QEvent* event) override {
    if (widgets::AsWindowMessage(event) != nullptr && parentWidget() != nullptr) {
      return QCoreApplication::sendEvent(parentWidget(), event);
    }
    return QGroupBox::event(event);
  }
};

}  // namespace korvane::provider_ui
