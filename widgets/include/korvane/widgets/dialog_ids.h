// Numbers that dialogs share: the standard button and result ids, the ids of a property
// sheet's own controls, and the mapping between a control and its id. Every control of
// these user interfaces carries its resource id as its objectName, so code and tests find
// it by number.
#pragma once

#include <QString>
#include <QWidget>

namespace korvane::widgets {

// Buttons, and the results of modal runs and message boxes.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
// A property sheet's Apply and Help buttons and its tab control.
inline constexpr int ID_APPLY_NOW = 12321;
inline constexpr int ID_HELP = 57670;
inline constexpr int kSheetTabControlId = 12320;

// Gives the control its id and returns it, for building dialogs in one expression.
template <class Widget>
Widget* SetControlId(Widget* control, int id) {
  control->setObjectName(QString::number(id));
  return control;
}

// The id the control carries, 0 when it has none.
inline int ControlIdOf(const QWidget& control) { return control.objectName().toInt(); }

// The descendant of `root` with that id, none when there is no such control.
inline QWidget* FindControlById(const QWidget& root, int id) {
  return root.findChild<QWidget*>(QString::number(id));
}

}  // namespace korvane::widgets
