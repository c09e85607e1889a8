/*
 * Maintains the list of clients allowed through the firewall, with the grid as its view. Changes
 * go into the configuration at once: edited cells through ValidateSubItem, deletions by index, new
 * clients through a posted message. Every row carries its entry's index, so removing entries must
 * be followed by a refill that numbers the rows anew. While the page itself fills rows, filling_
 * keeps the validation from treating them as user edits.
 */
#include "korvane/applet/page_firewall.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <vector>

#include "korvane/applet/applet_strings.h"
#include "korvane/applet/call_number_edit.h"
#include "korvane/applet/dlg_add_ip.h"
#include "korvane/applet/modified_mark.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/widgets/message_boxes.h"

namespace korvane::applet {
namespace {

using widgets::CItemInfo;
using widgets::CTreeItem;
using widgets::SetControlId;
using widgets::UiText;

constexpr int kCallNumberLength = 12;

// Sorting uses the number behind the address text, not the text itself.
std::uint32_t AddressOf(const CTreeItem* item) {
  return configdb::CQVRConfig::IpStringToNumber(
      item->GetData()->GetSubItemText(CIPList::kAddress - 1).toStdString());
}

// Compares instead of subtracting, as the difference of two unsigned addresses need not fit an int
// or keep its sign.
int ByAddress(const CTreeItem* a, const CTreeItem* b) {
  const std::uint32_t left = AddressOf(a);
  const std::uint32_t right = AddressOf(b);
  return left < right ? -1 : left > right ? 1 : 0;
}

// Byte by byte as unsigned characters (the names' UTF-8), equal names by address.
int ByName(const CTreeItem* a, const CTreeItem* b) {
  const std::string left = a->GetData()->GetItemText().toStdString();
  const std::string right = b->GetData()->GetItemText().toStdString();
  // Case counts: "Zoe" comes before "adam", because Z is 90 and a is 97.
  const int order = std::strcmp(left.c_str(), right.c_str());
  return order != 0 ? order : ByAddress(a, b);
}

// True for an empty text as well, so an entry may have no call number.
bool AllCallNumberCharacters(const QString& text) {
  return std::all_of(text.begin(), text.end(), CCallNumberEdit::IsCallNumberCharacter);
}

}  // namespace

CPageFirewall::CPageFirewall(configdb::CQVRConfig& config)
    : PropertyPage(UiText("CTI Firewall", "CTI-Firewall")), config_(config) {
  SetControlId(this, kIdd);
  // The grid is the page's own child: it posts its header clicks to its parent.
  auto* group =
      new QGroupBox(UiText("TAPI Kedmar Service Providers", "TAPI Kedmar Service Provider"), this);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(
      new QLabel(UiText("Enter the IP addresses which are allowed to access the QVR.",
                        "Geben Sie die IP-Adressen ein, die Zugriff auf den QVR haben dürfen.")));
  grid_ = new CIPList(this);
  auto* buttons = new QHBoxLayout;
  auto* add = SetControlId(new QPushButton(UiText("&Add", "&Hinzufügen")), kAdd);
  auto* remove = SetControlId(new QPushButton(UiText("&Delete", "&Löschen")), kDelete);
  buttons->addStretch();
  buttons->addWidget(add);
  buttons->addWidget(remove);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteSelectedRows(); });
  // The key and the button share one path, so both delete the whole selection.
  grid_->onDeleteKey = [this] { DeleteSelectedRows(); };
}

// The grid is a child widget and is destroyed only after this part of the page, so it must stop
// pointing to the page as its sink.
CPageFirewall::~CPageFirewall() { grid_->ClearNotifySink(); }

bool CPageFirewall::OnInitDialog() {
  // Comes before the rows are filled, because each row takes over the grid's sink when it is
  // created.
  grid_->SetNotifySink(this);
  filling_ = true;
  grid_->InitColumns();
  FillIPList();
  filling_ = false;
  UpdateData(false);
  return true;
}

// Saving has nothing to collect, since every edit is already in the configuration. Loading
// rebuilds the rows and sorts them by address, so an order by name lasts only until the next
// refill.
void CPageFirewall::DoDataExchange(widgets::DataExchange& dx) {
  if (dx.saveAndValidate()) return;
  filling_ = true;
  FillIPList();
  SortByColumn(CIPList::kAddress);
  filling_ = false;
}

void CPageFirewall::FillIPList() {
  grid_->SetRedraw(false);
  grid_->DeleteAllTreeItems();
  const auto count = static_cast<std::ptrdiff_t>(config_.GetFirewallCount());
  for (std::ptrdiff_t index = 0; index < count; ++index) {
    grid_->AddIPRow(config_.GetFirewallEntry(index), index, false);
  }
  grid_->SetRedraw(true);
}

// Only the name column sorts by name; a click on any other header, the call number's included,
// sorts by address.
void CPageFirewall::SortByColumn(int column) {
  grid_->SortItems(column == CIPList::kName ? ByName : ByAddress);
}

// Painting is off during the rebuild, so the unsorted rows are not seen.
void CPageFirewall::Refill() {
  setUpdatesEnabled(false);
  UpdateData(false);
  setUpdatesEnabled(true);
  update();
}

// The dialog's result is not used: a new client arrives as WM_APPLET_ADD_CLIENT and is added in
// PreTranslateMessage.
void CPageFirewall::OnAdd() {
  CDlgAddIP dialog(this);
  dialog.DoModal();
}

void CPageFirewall::DeleteSelectedRows() {
  std::vector<std::ptrdiff_t> indexes;
  for (int row = grid_->GetNextItem(-1, widgets::LVNI_SELECTED); row != -1;
       row = grid_->GetNextItem(row, widgets::LVNI_SELECTED)) {
    if (const CTreeItem* item = grid_->GetTreeItem(row)) indexes.push_back(CIPList::IndexOf(*item));
  }
  // With nothing selected the page is not marked as modified.
  if (indexes.empty()) return;
  // Each removal moves the later entries up, so the highest index goes first whatever the
  // rows' order on screen.
  std::sort(indexes.begin(), indexes.end(), std::greater<>());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  // With 1 and 4 selected, 4 goes first and 1 still means the same entry. The other way round, the
  // old entry 4 would already be at 3.
  for (const std::ptrdiff_t index : indexes) config_.RemoveFirewallEntry(index);
  Refill();
  MarkModified(*this);
}

// Checks an edited row and writes it to the configuration. Both call number checks run, so one
// text can bring two messages, and a refused text changes nothing in the configuration.
bool CPageFirewall::ValidateSubItem(CItemInfo* item, int) {
  if (filling_) return true;
  const QString callNumber = item->GetSubItemText(CIPList::kCallNumber - 1);
  bool valid = true;
  if (!AllCallNumberCharacters(callNumber)) {
    widgets::AppMessageBox(widgets::LoadString(kStrCallNumberCharacters));
    valid = false;
  }
  if (callNumber.size() > kCallNumberLength) {
    widgets::AppMessageBox(widgets::LoadString(kStrCallNumberLength));
    valid = false;
  }
  if (!valid) return false;

  configdb::FwIPEntry edited;
  edited.sTxt = item->GetItemText().toStdString();
  edited.dwAddress = configdb::CQVRConfig::IpStringToNumber(
      item->GetSubItemText(CIPList::kAddress - 1).toStdString());
  edited.sExtensionId = callNumber.toStdString();
  const auto index = reinterpret_cast<std::ptrdiff_t>(item->userData);
  const configdb::FwIPEntry stored = config_.GetFirewallEntry(index);
  // An edit that ends with the same values neither writes the entry nor marks the page.
  if (stored.dwAddress == edited.dwAddress && stored.sExtensionId == edited.sExtensionId &&
      stored.sTxt == edited.sTxt) {
    return true;
  }
  config_.SetFirewallEntry(index, edited);
  MarkModified(*this);
  return true;
}

void CPageFirewall::ItemDeleted(CItemInfo* item) {
  config_.RemoveFirewallEntry(reinterpret_cast<std::ptrdiff_t>(item->userData));
  MarkModified(*this);
  // Posted, not called, so that the rows are rebuilt only after the grid has finished with the
  // item it is deleting.
  widgets::PostWindowMessage(this, widgets::WM_APPLET_REFILL);
}

bool CPageFirewall::PreTranslateMessage(widgets::WindowMessageEvent& message) {
  switch (message.message()) {
    case widgets::WM_APPLET_ADD_CLIENT:
      // A message without an entry counts as handled but adds nothing.
      if (auto entry = message.TakePayload<configdb::FwIPEntry>()) {
        filling_ = true;
        const std::size_t index = config_.AddFirewallEntry(*entry);
        // The new row gets the index the configuration returned and is scrolled into view. It is
        // not sorted in until the next sort or refill.
        grid_->AddIPRow(*entry, static_cast<std::ptrdiff_t>(index), true);
        filling_ = false;
        MarkModified(*this);
      }
      return true;
    case widgets::WM_GRID_COLUMNCLICK:
      // Sorting moves only the rows; their stored indexes and the order in the configuration stay
      // the same.
      if (auto click = message.TakePayload<widgets::NMLISTVIEW>()) SortByColumn(click->iSubItem);
      return true;
    case widgets::WM_APPLET_REFILL:
      Refill();
      return true;
    case widgets::WM_APPLET_ROW_REMOVED:
      Refill();
      MarkModified(*this);
      return true;
    default:
      return false;
  }
}

}  // namespace korvane::applet
