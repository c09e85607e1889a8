// CTarnopDlg (dialog 102): the PC's IPv4 addresses in a sorted list; OK stores the chosen
// one for every other program (WriteSelection). When the PC has no usable address the
// enter-IP dialog asks for one instead and this dialog is never shown; with -Setup and
// fewer than two addresses it ends unseen and writes nothing.
//
// A window manager's system menu cannot be extended, so the about item lives in the
// dialog's context menu, with the system menu's command id. User-interface thread only.
#pragma once

#include <QContextMenuEvent>
#include <string>
#include <vector>

#include "korvane/widgets/data_combo_box.h"
#include "korvane/widgets/dialog.h"

namespace korvane::tarnop {

class CTarnopDlg : public widgets::Dialog {
 public:
  static constexpr int kAddressListId = 1000;
  static constexpr unsigned IDM_ABOUTBOX = 16;

  // arguments: the command line after the program path.
  explicit CTarnopDlg(std::vector<std::string> arguments, QWidget* parent = nullptr);

  // A command of the window menu: the about item opens CAboutDlg.
  void OnSysCommand(unsigned id);
  // The items of the context menu, with their command ids.
  bool HasAboutItem() const { return !aboutText_.isEmpty(); }

  widgets::CDataComboBox& AddressList() { return *addresses_; }

 protected:
  void DoDataExchange(widgets::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Fills the list from the host's addresses other PCs can reach it at (no loopback, no
  // 0.0.0.0); the number of addresses the host has.
  int FillAddressList();
  bool HasUsableAddress() const;
  // Says that there is no usable address, asks for one with the enter-IP dialog and stores
  // it after OK unless it is no usable address either (then it says so).
  void AskForAddress();

  std::vector<std::string> arguments_;
  widgets::CDataComboBox* addresses_;
  QString aboutText_;
};

}  // namespace korvane::tarnop
