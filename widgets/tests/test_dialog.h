// A small dialog with one control for each kind of data exchange, shared by the tests of
// data exchange and of the dialog base.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "korvane/widgets/dialog.h"

namespace korvane::widgets {

// Builds four line edits with OK and Cancel, and ties each edit to a public field through
// DoDataExchange, so a test can preset the fields, type into the edits and read the fields back.
class NodeDialog : public Dialog {
 public:
  static constexpr int kNodeId = 2040, kPort = 2041, kName = 2042, kOffset = 2043;

  NodeDialog() {
    setWindowTitle("Node");
    auto* layout = new QVBoxLayout(this);
    for (const int id : {kNodeId, kPort, kName, kOffset}) {
      layout->addWidget(SetControlId(new QLineEdit(this), id));
    }
    auto* ok = SetControlId(new QPushButton("OK", this), IDOK);
    ok->setDefault(true);
    layout->addWidget(ok);
    layout->addWidget(SetControlId(new QPushButton("Cancel", this), IDCANCEL));
  }

  // The cast is unchecked, so only the four edit ids may be passed, not IDOK or IDCANCEL.
  QLineEdit& Edit(int id) { return *static_cast<QLineEdit*>(GetDlgItem(id)); }

  std::uint32_t nodeId = 7;
  std::uint32_t port = 8001;
  std::string name = "north";
  int offset = -3;
  bool endWhileInitialising = false;

 protected:
  bool OnInitDialog() override {
    Dialog::OnInitDialog();
    // Lets a test end the dialog with result 0 before initialisation has returned.
    if (endWhileInitialising) EndDialog(0);
    return true;
  }
  void DoDataExchange(DataExchange& dx) override {
    ExchangeText(dx, kNodeId, nodeId);
    ExchangeText(dx, kPort, port);
    // Each check follows its own exchange, so it judges the value just read.
    ValidateMinMax(dx, port, 1024u, 65535u);
    ExchangeText(dx, kName, name);
    ValidateMaxChars(dx, name, 16);
    ExchangeText(dx, kOffset, offset);
  }
};

}  // namespace korvane::widgets
