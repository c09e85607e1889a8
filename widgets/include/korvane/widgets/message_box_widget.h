// The real message box for a request, set up and given its owner (dialog_owner.h) but not
// shown: what the real MessageBoxes runs, and what a test looks at to see where a box of
// the program would stand.
#pragma once

#include <QMessageBox>
#include <QPushButton>
#include <memory>
#include <vector>

#include "korvane/widgets/message_boxes.h"

namespace korvane::widgets {

struct MessageBoxWidget {
  std::unique_ptr<QMessageBox> box;
  std::vector<QPushButton*> buttons;  // in the order of request.ButtonIds()
};

MessageBoxWidget BuildMessageBox(const MessageBoxRequest& request);

}  // namespace korvane::widgets
