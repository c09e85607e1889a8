// The real message box: a QMessageBox with the library's own button texts.
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "korvane/widgets/message_boxes.h"
#include "widget_strings.h"

namespace korvane::widgets {
namespace {

QMessageBox::Icon IconOf(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::Error:
      return QMessageBox::Critical;
    case MessageBoxIcon::Question:
      return QMessageBox::Question;
    case MessageBoxIcon::Warning:
      return QMessageBox::Warning;
    case MessageBoxIcon::Information:
      return QMessageBox::Information;
    case MessageBoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonLook {
  WidgetString text;
  QMessageBox::ButtonRole role;
};

ButtonLook LookOf(int id) {
  switch (id) {
    case IDCANCEL:
      return {WidgetString::kCancel, QMessageBox::RejectRole};
    case IDABORT:
      return {WidgetString::kAbort, QMessageBox::RejectRole};
    case IDRETRY:
      return {WidgetString::kRetry, QMessageBox::AcceptRole};
    case IDIGNORE:
      return {WidgetString::kIgnore, QMessageBox::AcceptRole};
    case IDYES:
      return {WidgetString::kYes, QMessageBox::YesRole};
    case IDNO:
      return {WidgetString::kNo, QMessageBox::NoRole};
    default:
      return {WidgetString::kOk, QMessageBox::AcceptRole};
  }
}

// Escape ends the box only where it has a Cancel button, or only an OK button.
int EscapeId(std::span<const int> ids) {
  for (const int id : ids) {
    if (id == IDCANCEL) return id;
  }
  return ids.size() == 1 ? ids.front() : 0;
}

class QtMessageBoxes final : public MessageBoxes {
 public:
  int Show(const MessageBoxRequest& request) override {
    QMessageBox box(IconOf(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    request.owner.data());
    if (request.systemModal) {
      box.setWindowModality(Qt::ApplicationModal);
      box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    const auto ids = request.ButtonIds();
    std::vector<QPushButton*> buttons;
    for (const int id : ids) {
      const ButtonLook look = LookOf(id);
      QPushButton* button = box.addButton(WidgetText(look.text), look.role);
      SetControlId(button, id);
      buttons.push_back(button);
      if (id == EscapeId(ids)) box.setEscapeButton(button);
    }
    box.setDefaultButton(buttons[static_cast<std::size_t>(request.defaultButton)]);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (box.clickedButton() == buttons[i]) return ids[i];
    }
    return EscapeId(ids) != 0 ? EscapeId(ids) : IDCANCEL;
  }
};

}  // namespace

MessageBoxes& MessageBoxes::Real() {
  static QtMessageBoxes real;
  return real;
}

}  // namespace korvane::widgets
