// CCallNumberEdit: an edit for call numbers that takes only the digits, '*' and '#' as
// typed characters (and Backspace); every other character is swallowed, control characters
// included. Keys that type nothing (arrows, Delete, Home) work as usual.
// User-interface thread only.
#pragma once

#include <QLineEdit>

namespace korvane::applet {

class CCallNumberEdit : public QLineEdit {
 public:
  explicit CCallNumberEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

  static bool IsCallNumberCharacter(QChar character);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace korvane::applet
