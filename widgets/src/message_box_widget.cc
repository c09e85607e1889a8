// The real message box: a QMessageBox with the library's own button texts.
#include "korvane/widgets/message_box_widget.h"

#include "korvane/widgets/dialog_owner.h"
#include "widget_strings.h"

namespace korvane::widgets {
namespace {

// The switch has no default branch, so a compiler can point out an enumerator added later; a value
// without a case ends as no icon.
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

// The role guides where the platform style places the button. It does not decide the result, which
// comes from the id.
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
    // IDOK is handled here, together with ids that have no case.
    default:
      return {WidgetString::kOk, QMessageBox::AcceptRole};
  }
}

// Escape ends the box only where it has a Cancel button, or only an OK button.
int EscapeId(std::span<const int> ids) {
  for (const int id : ids) {
    if (id == IDCANCEL) return id;
  }
  // Zero means that Escape has no button: Yes/No gives 0, a lone OK gives IDOK, and Retry/Cancel
  // gives IDCANCEL.
  return ids.size() == 1 ? ids.front() : 0;
}

class QtMessageBoxes final : public MessageBoxes {
 public:
  int Show(const MessageBoxRequest& request) override {
    const MessageBoxWidget shown = BuildMessageBox(request);
    shown.box->exec();
    const auto ids = request.ButtonIds();
    // The return value of exec() is no use for custom buttons, so the clicked one is looked up.
    // Position i serves both lists because BuildMessageBox adds one button per id, in the same
    // order.
    for (std::size_t i = 0; i < shown.buttons.size(); ++i) {
      if (shown.box->clickedButton() == shown.buttons[i]) return ids[i];
    }
    // Reached when the box closed without one of its buttons being clicked, so the caller still
    // gets an id.
    return EscapeId(ids) != 0 ? EscapeId(ids) : IDCANCEL;
  }
};

}  // namespace

// Builds the box without running it. The caller owns the box; the button pointers belong to it and
// end with it.
MessageBoxWidget BuildMessageBox(const MessageBoxRequest& request) {
  MessageBoxWidget shown;
  shown.box = std::make_unique<QMessageBox>(IconOf(request.icon), request.caption, request.text,
                                            QMessageBox::NoButton, request.owner.data());
  QMessageBox& box = *shown.box;
  // Set before the box is shown, since changing window flags hides a visible widget.
  if (request.systemModal) {
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
  }
  const auto ids = request.ButtonIds();
  for (const int id : ids) {
    const ButtonLook look = LookOf(id);
    QPushButton* button = box.addButton(WidgetText(look.text), look.role);
    // The button carries the same id that Show returns for it.
    SetControlId(button, id);
    shown.buttons.push_back(button);
    if (id == EscapeId(ids)) box.setEscapeButton(button);
  }
  // The default is an index into the buttons and is not checked here, so the request must keep it
  // in range, as FromFlags does.
  box.setDefaultButton(shown.buttons[static_cast<std::size_t>(request.defaultButton)]);
  GiveOwner(box, request.owner.data());
  return shown;
}

MessageBoxes& MessageBoxes::Real() {
  static QtMessageBoxes real;
  return real;
}

}  // namespace korvane::widgets
