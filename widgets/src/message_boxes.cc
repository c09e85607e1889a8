/*
 * Turns Win32-style message box calls into a request and passes it to the MessageBoxes that the
 * seam supplies. The flag word is decoded into buttons, icon, default button and modality, and the
 * button set then gives an ordered list of ids in which the default button is an index. The
 * application-level call adds a shared caption and an owner, then takes the same path.
 */
#include "korvane/widgets/message_boxes.h"

#include <QApplication>

#include "korvane/widgets/dialog_owner.h"

namespace korvane::widgets {
namespace {

QString& Caption() {
  // Built on first use, so the caption can be set even while other static objects are still being
  // initialised.
  static QString caption;
  return caption;
}

}  // namespace

MessageBoxRequest MessageBoxRequest::FromFlags(QWidget* owner, const QString& text,
                                               const QString& caption, unsigned flags) {
  MessageBoxRequest request;
  request.owner = owner;
  request.text = text;
  request.caption = caption;
  const unsigned buttons = flags & 0xF;
  // The number is cast directly, so the enumerators must keep the order of the flag values 0 to 5.
  // Values 6 to 15 become a plain OK box.
  request.buttons = buttons <= 5 ? static_cast<MessageBoxButtons>(buttons) : MessageBoxButtons::Ok;
  // The icon bits are compared as one number and not tested singly, because the exclamation value
  // 0x30 contains the bits of both error (0x10) and question (0x20).
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      request.icon = MessageBoxIcon::Error;
      break;
    case MB_ICONQUESTION:
      request.icon = MessageBoxIcon::Question;
      break;
    case MB_ICONEXCLAMATION:
      request.icon = MessageBoxIcon::Warning;
      break;
    case MB_ICONINFORMATION:
      request.icon = MessageBoxIcon::Information;
      break;
    default:
      request.icon = MessageBoxIcon::None;
      break;
  }
  // A default button beyond the last one falls back to the first, as the system's does.
  const int defaultButton = static_cast<int>((flags >> 8) & 0xF);
  // Needs the buttons set above, since ButtonIds reads them. Flags 0x203 ask for index 2 of
  // Yes/No/Cancel, which is Cancel; 0x204 asks for index 2 of Yes/No, which has two buttons, and
  // gets 0.
  request.defaultButton =
      defaultButton < static_cast<int>(request.ButtonIds().size()) ? defaultButton : 0;
  request.systemModal = (flags & MB_SYSTEMMODAL) != 0;
  return request;
}

std::span<const int> MessageBoxRequest::ButtonIds() const {
  // The arrays are static, so the returned span stays valid after the call and after the request
  // is gone.
  static constexpr int kOk[] = {IDOK};
  static constexpr int kOkCancel[] = {IDOK, IDCANCEL};
  static constexpr int kAbortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
  static constexpr int kYesNoCancel[] = {IDYES, IDNO, IDCANCEL};
  static constexpr int kYesNo[] = {IDYES, IDNO};
  static constexpr int kRetryCancel[] = {IDRETRY, IDCANCEL};
  switch (buttons) {
    case MessageBoxButtons::Ok:
      return kOk;
    case MessageBoxButtons::OkCancel:
      return kOkCancel;
    case MessageBoxButtons::AbortRetryIgnore:
      return kAbortRetryIgnore;
    case MessageBoxButtons::YesNoCancel:
      return kYesNoCancel;
    case MessageBoxButtons::YesNo:
      return kYesNo;
    case MessageBoxButtons::RetryCancel:
      return kRetryCancel;
  }
  // Reached only with a value outside the enumerators.
  return kOk;
}

int MessageBoxRequest::DefaultId() const {
  // Needs an index within the button list, which FromFlags ensures.
  return ButtonIds()[static_cast<std::size_t>(defaultButton)];
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
  // Settled here, in the caller's library, which knows the dialogs it runs; the seam may be
  // answered by another copy of this library (a plug-in's host).
  return Seam<MessageBoxes>::Get().Show(
      MessageBoxRequest::FromFlags(OwnerWindow(owner), text, caption, flags));
}

// Affects later AppMessageBox calls; until it is set, their caption is empty.
void SetMessageBoxCaption(const QString& caption) { Caption() = caption; }

QString MessageBoxCaption() { return Caption(); }

int AppMessageBox(const QString& text, unsigned flags) {
  QWidget* owner = OwnerWindow(nullptr);
  // The active window is only the second choice. If there is none either, the box is requested
  // without an owner.
  return MessageBox(owner != nullptr ? owner : QApplication::activeWindow(), text, Caption(),
                    flags);
}

}  // namespace korvane::widgets
