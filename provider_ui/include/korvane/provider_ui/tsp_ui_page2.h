// CTspUiPage2 (dialog 131, "Linedevices"): the store's stations in CExtList. Add opens the
// insert-line dialog, or for node types 3 and 5 the add-lines dialog, both posting to this
// page; Delete removes the selected stations (the neutral line is only deselected); Import
// and Export run the line list file; call numbers and names are edited in place with their
// checks, the ACD box marks a line for the ACD service. Every change goes straight into the
// bound store and sets the settings' m_bModified. With a preselected line the page shows
// only that line and offers no buttons.
//
// A deleted row removes its own station entry (the row's user data) from the store, so of
// two stations with one call number the chosen one goes.
// User-interface thread only.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <memory>

#include "korvane/provider_config/station.h"
#include "korvane/provider_ui/ext_list.h"
#include "korvane/provider_ui/line_list.h"
#include "korvane/widgets/grid/item_info.h"
#include "korvane/widgets/property_page.h"

namespace korvane::provider_ui {

class CSettings;

class CTspUiPage2 : public widgets::PropertyPage,
                    public widgets::CItemInfoNotifySink,
                    public LineRows {
 public:
  static constexpr int kAddId = 4;
  static constexpr int kDeleteId = 5;
  static constexpr int kImportId = 7;
  static constexpr int kExportId = 8;
  static constexpr int kGridPlaceId = 1008;
  static constexpr int kCountLabelId = 2037;
  static constexpr int kCountId = 2012;

  explicit CTspUiPage2(CSettings& settings);
  ~CTspUiPage2() override;

  // Shows only the station of that index; before the page is created.
  void Preselect(int stationIndex) { preselected_ = stationIndex; }
  CExtList& Grid() { return *grid_; }

  void OnAdd();
  void OnDelete();
  void OnImport();
  void OnExport();

  // LineRows: the grid's rows.
  int RowCount() const override;
  std::string CallNumber(int row) const override;
  std::string Name(int row) const override;
  std::uint32_t Flags(int row) const override;

  // PropertyPage
  bool OnInitDialog() override;
  bool OnSetActive() override;

  // CItemInfoNotifySink
  bool ItemDataChanged(widgets::CItemInfo* item, int column, int* newState) override;
  bool ValidateSubItem(widgets::CItemInfo* item, int subItem) override;
  void ItemDeleted(widgets::CItemInfo* item) override;

 protected:
  bool PreTranslateMessage(widgets::WindowMessageEvent& message) override;

 private:
  enum class SortKey { CallNumber, Name, Acd };

  // A row for a new station entry, which the store takes over.
  void AddStationRow(std::unique_ptr<provider::CStation> entry);
  void OnInsertLine(std::unique_ptr<provider::CStation> entry);
  void OnInsertLines(std::vector<std::unique_ptr<provider::CStation>> entries);
  void Sort(SortKey key);
  // Deletes the ordinary rows (the selected ones, or all), each reported through
  // ItemDeleted; the neutral line is only deselected.
  void DeleteRows(bool onlySelected);
  void UpdateCount(bool deleting = false);
  void MarkModified();
  bool RowHasCallNumber(const QString& callNumber, const widgets::CItemInfo* except) const;
  // Shows the message, with `value` for a %d in it.
  void Say(unsigned stringId, int value = 0) const;

  CSettings& settings_;
  CExtList* grid_;
  QPushButton* buttons_[4];
  QLabel* countLabel_;
  QLabel* count_;
  int preselected_ = CExtList::kAllLines;
  bool filling_ = true;
  bool deleting_ = false;
};

}  // namespace korvane::provider_ui
