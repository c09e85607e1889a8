// CDlgAddLines (dialog 2011): the extensions, trunks, ACD groups and groups of the
// configuration database that are not yet stations of the store, for the Linedevices page
// to add. Insert posts the selected rows to the target window as one WM_INSERT_LINES
// (StationEntries, possibly empty), which the receiver owns; the dialog stays open. A
// header click sorts the list ascending by that column.
//
// Node type 3 reads every node's rows once; other types read once per entry of the store's
// node list, node type 5 only that entry's node. Trunks of transport 1 are never offered,
// nor groups that stand for virtual groups. When the database cannot be opened the failure
// goes to the debugger output and the list stays empty.
// User-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "korvane/configdb/database.h"
#include "korvane/provider_config/station.h"
#include "korvane/provider_ui/add_list_dialog.h"

namespace korvane::provider {
class CXeltReg;
}

namespace korvane::provider_ui {

// A station entry made from a database row: a CStation with its node's name.
class CStationExt : public provider::CStation {
 public:
  std::string m_strNodeName;  // [Box].sBoxName
};

// The payload of WM_INSERT_LINES: new station entries (CStationExt) for the store.
using StationEntries = std::vector<std::unique_ptr<provider::CStation>>;

class CDlgAddLines : public AddListDialog {
 public:
  static constexpr int kListId = 2052;

  // store: the configuration store whose stations and node list decide what is offered.
  explicit CDlgAddLines(provider::CXeltReg& store, QWidget* parent = nullptr);
  ~CDlgAddLines() override;

  // Sorts the rows ascending by the column: 0 call numbers as numbers, 1 names, 2 node
  // names (each by character code, equal ones by call number).
  void SortByColumn(int column);

 protected:
  bool OnInitDialog() override;
  void OnInsert() override;

 private:
  // The station entries of the database rows, in the order found.
  std::vector<std::unique_ptr<CStationExt>> ReadEntries();

  provider::CXeltReg& store_;
  configdb::CDatabase database_;
};

}  // namespace korvane::provider_ui
