// CPageFirewall (dialog 1005, "CTI Firewall"): the one-line clients allowed to use the
// dispatcher, in a CIPList. Every change goes into the configuration's client list at once
// (the sheet's save writes it): entries added through CDlgAddIP (message 5354), cells edited
// in place (the whole row checked: call number of digits, '*' and '#', at most 12), rows
// deleted by button or Delete key (their entries removed from the highest index down, then
// one refill). A refill sorts by address; a header click sorts by its column.
// User-interface thread only.
#pragma once

#include "korvane/applet/ip_list.h"
#include "korvane/widgets/grid/item_info.h"
#include "korvane/widgets/property_page.h"

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

class CPageFirewall : public widgets::PropertyPage, public widgets::CItemInfoNotifySink {
 public:
  static constexpr int kIdd = 1005;
  static constexpr int kAdd = 1014;
  static constexpr int kDelete = 1010;

  explicit CPageFirewall(configdb::CQVRConfig& config);
  ~CPageFirewall() override;

  bool OnInitDialog() override;
  void DoDataExchange(widgets::DataExchange& dx) override;

  void FillIPList();
  void SortByColumn(int column);
  void OnAdd();
  void DeleteSelectedRows();
  CIPList& Grid() { return *grid_; }

  // CItemInfoNotifySink
  bool ValidateSubItem(widgets::CItemInfo* item, int subItem) override;
  void ItemDeleted(widgets::CItemInfo* item) override;

 protected:
  bool PreTranslateMessage(widgets::WindowMessageEvent& message) override;

 private:
  void Refill();

  configdb::CQVRConfig& config_;
  CIPList* grid_;
  bool filling_ = false;
};

}  // namespace korvane::applet
