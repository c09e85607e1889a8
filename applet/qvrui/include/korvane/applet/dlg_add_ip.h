// CDlgAddIP (dialog 1006): name, address and call number of a one-line client. Each "&Add"
// posts the entry to the page (message 5354, which the page owns) and puts the focus back
// on the name, so several clients can be added while the dialog stays open; "&Close" ends
// it. User-interface thread only.
#pragma once

#include <QLineEdit>
#include <QPointer>

#include "korvane/applet/call_number_edit.h"
#include "korvane/widgets/dialog.h"
#include "korvane/widgets/ip_address_edit.h"

namespace korvane::applet {

class CDlgAddIP : public widgets::Dialog {
 public:
  static constexpr int kIdd = 1006;
  static constexpr int kName = 1044;
  static constexpr int kAddress = 1011;
  static constexpr int kCallNumber = 1041;
  static constexpr int kAdd = 1009;

  // page: where the entries go; may be none.
  explicit CDlgAddIP(QObject* page, QWidget* parent = nullptr);

  void OnAdd();

 protected:
  void DoDataExchange(widgets::DataExchange& dx) override;

 private:
  QPointer<QObject> page_;
  QLineEdit* name_;
  widgets::IpAddressEdit* address_;
  CCallNumberEdit* callNumber_;
  std::string nameText_;
  std::string callNumberText_;
};

}  // namespace korvane::applet
