// Message boxes, through a seam: the real one shows a QMessageBox and waits for the user;
// tests answer instead (korvane/ui_testing/ui_answerers.h).
//
// Callers describe a box with the system's MB_ flags: buttons, icon, default button and
// modality. The answer is the id of the pressed button (IDOK, IDCANCEL, IDYES, IDNO,
// IDABORT, IDRETRY, IDIGNORE). User-interface thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <span>

#include "korvane/widgets/dialog_ids.h"
#include "korvane/widgets/seam.h"

namespace korvane::widgets {

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_DEFBUTTON1 = 0x0;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_APPLMODAL = 0x0;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;

enum class MessageBoxButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MessageBoxIcon { None, Error, Question, Warning, Information };

struct MessageBoxRequest {
  QPointer<QWidget> owner;  // a top-level window (dialog_owner.h's OwnerWindow), or null
  QString text;
  QString caption;
  MessageBoxButtons buttons = MessageBoxButtons::Ok;
  MessageBoxIcon icon = MessageBoxIcon::None;
  int defaultButton = 0;  // index into the buttons, from the left
  bool systemModal = false;

  static MessageBoxRequest FromFlags(QWidget* owner, const QString& text, const QString& caption,
                                     unsigned flags);
  // The ids of the buttons, from the left.
  std::span<const int> ButtonIds() const;
  // The id of the default button.
  int DefaultId() const;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows the box and returns the id of the button that ended it.
  virtual int Show(const MessageBoxRequest& request) = 0;
  static MessageBoxes& Real();
};

// The box described by the flags, with the given caption, owned by OwnerWindow(owner)
// (dialog_owner.h): the owner's window, else the dialog running now.
int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags);

// The caption of the application's own message boxes ("TSP", "QVR"); empty at start.
void SetMessageBoxCaption(const QString& caption);
QString MessageBoxCaption();

// A box of the application, captioned MessageBoxCaption(), owned by the dialog running now
// (dialog_owner.h), else by the active window.
int AppMessageBox(const QString& text, unsigned flags = MB_OK);

}  // namespace korvane::widgets
