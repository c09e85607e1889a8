/*
 * Keeps a grid of nodes and the configuration object in step: what the user adds, edits, deletes
 * or imports is written to config_ and marks the page modified. A row and its node are tied by the
 * key in the row's userData, which the callbacks use to find the node again. New nodes arrive as
 * posted messages through PreTranslateMessage, and cell edits pass ValidateSubItem before they
 * reach config_. While the page itself fills or sorts the grid it raises suppress_, so that grid
 * callbacks are not taken for user edits. The changes stay in config_ until they are saved
 * elsewhere.
 */
#include "korvane/applet/page_nodes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>
#include <exception>
#include <optional>

#include "korvane/applet/applet_strings.h"
#include "korvane/applet/dlg_add_node.h"
#include "korvane/applet/dlg_add_nodes.h"
#include "korvane/applet/modified_mark.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/widgets/file_dialogs.h"
#include "korvane/widgets/message_boxes.h"

namespace korvane::applet {
namespace {

using configdb::CNodeInfo;
using widgets::CItemInfo;
using widgets::CTreeItem;
using widgets::SetControlId;
using widgets::UiText;

// Label and pattern alternate between the bars, and the double bar ends the list.
constexpr const char* kNodeFileFilter = "All (*.*)|*.*|Text (*.txt)|*.TXT||";
constexpr int kNodeNameLength = 16;

void Say(unsigned id) { widgets::AppMessageBox(widgets::LoadString(id)); }

// The node file's open or save dialog; none when cancelled.
std::optional<std::string> AskNodeFile(QWidget* owner, bool open) {
  widgets::FileDialogRequest request;
  request.owner = owner;
  request.open = open;
  request.filter = kNodeFileFilter;
  request.flags =
      open ? widgets::OFN_HIDEREADONLY | widgets::OFN_PATHMUSTEXIST | widgets::OFN_FILEMUSTEXIST
           : widgets::OFN_HIDEREADONLY | widgets::OFN_OVERWRITEPROMPT |
                 widgets::OFN_NOREADONLYRETURN;
  const std::optional<QString> file = widgets::RunFileDialog(request);
  if (!file) return std::nullopt;
  return file->toStdString();
}

// Digits only; none for an empty text or another character (`empty` or `other` said).
std::optional<std::int64_t> Digits(const QString& text, unsigned empty, unsigned other) {
  if (text.isEmpty()) {
    // An `empty` of 0 keeps this case silent, so the caller can report a missing value later
    // itself.
    if (empty != 0) Say(empty);
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') {
      Say(other);
      return std::nullopt;
    }
    // The cap at 2^40 keeps a long run of digits from overflowing, and a capped value is still far
    // above the limits tested later. "70000" gives 70000 and twenty nines give 1099511627776, so
    // both fail a range check in the normal way.
    value = std::min<std::int64_t>(value * 10 + (c.unicode() - u'0'), 1LL << 40);
  }
  return value;
}

// Sub-item texts are counted without the item's own text, so grid column n is found at n - 1. Text
// that is not a number yields 0.
std::int64_t Number(const CTreeItem* item, int column) {
  return item->GetData()->GetSubItemText(column - 1).toLongLong();
}

// Compares instead of subtracting, so large values cannot overflow and turn the order round.
int Compare(std::int64_t a, std::int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

CPageNodes::CPageNodes(configdb::CQVRConfig& config)
    : PropertyPage(UiText("Assignment", "Zuordnung")), config_(config) {
  SetControlId(this, kIdd);
  auto* group = new QGroupBox(UiText("Nodes", "Knoten"), this);
  grid_ = new CIdsList(config, this);  // the page's own child: it gets the header clicks
  auto* buttons = new QHBoxLayout;
  // The buttons are made without a parent; adding their row to the page's layout makes the page
  // their parent and owner.
  auto* add = SetControlId(new QPushButton(UiText("&Add", "&Hinzufügen")), kAdd);
  auto* remove = SetControlId(new QPushButton(UiText("&Delete", "&Löschen")), kDelete);
  import_ = SetControlId(new QPushButton(UiText("Nodes &Import", "Nodes &Import")), kImport);
  export_ = SetControlId(new QPushButton(UiText("Nodes &Export", "Nodes &Export")), kExport);
  for (QPushButton* button : {add, remove, import_, export_}) buttons->addWidget(button);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(import_, &QPushButton::clicked, this, [this] { OnImport(); });
  connect(export_, &QPushButton::clicked, this, [this] { OnExport(); });
}

// The grid is a child widget and is destroyed after this body, by the base class. Without the
// detach it could still call back into a page that is already gone.
CPageNodes::~CPageNodes() { grid_->ClearNotifySink(); }

// The sink is set before the columns are made, and suppress_ covers both the set-up and the first
// sort, so a callback raised by them changes no node.
bool CPageNodes::OnInitDialog() {
  grid_->SetNotifySink(this);
  suppress_ = true;
  grid_->InitColumns();
  SortByColumn(CIdsList::kNodeId);
  suppress_ = false;
  return true;
}

bool CPageNodes::OnSetActive() {
  // Read again at each activation, so a change of iSystem made in the meantime takes effect on the
  // two buttons.
  const bool byHand = !IsMultiNodeSystem(config_.iSystem);
  import_->setEnabled(byHand);
  export_->setEnabled(byHand);
  return PropertyPage::OnSetActive();
}

// The edits are in config_ by now, so there is nothing to collect here and the modified mark can
// be cleared.
bool CPageNodes::OnApply() {
  SetModified(false);
  return PropertyPage::OnApply();
}

// Rebuilds the rows from the configuration, which is needed after a save because the keys held in
// userData may have changed. The node ID order is restored each time, whatever column the user had
// sorted by.
void CPageNodes::RefreshRows() {
  if (!IsCreated()) return;
  suppress_ = true;
  grid_->Refresh();
  SortByColumn(CIdsList::kNodeId);
  suppress_ = false;
}

void CPageNodes::SortByColumn(int column) {
  switch (column) {
    case CIdsList::kName:
      grid_->SortItems([](const CTreeItem* a, const CTreeItem* b) {
        // The names are compared as UTF-8 bytes, so case counts: "Zeta" comes before "alpha".
        // Equal names fall back to the node ID, which keeps their order stable.
        const int order = std::strcmp(a->GetData()->GetItemText().toStdString().c_str(),
                                      b->GetData()->GetItemText().toStdString().c_str());
        return order != 0 ? order
                          : Compare(Number(a, CIdsList::kNodeId), Number(b, CIdsList::kNodeId));
      });
      break;
    case CIdsList::kNodeId:
    case CIdsList::kAddress:
    case CIdsList::kNodePort:
    case CIdsList::kQvrPort: {
      const int by = column == CIdsList::kAddress ? CIdsList::kNodeId : column;
      grid_->SortItems([by](const CTreeItem* a, const CTreeItem* b) {
        return Compare(Number(a, by), Number(b, by));
      });
      break;
    }
    default:
      break;  // the trace column does not sort
  }
}

// The result of DoModal is not used in either branch. A new node enters the page through
// WM_APPLET_ADD_NODE, which ends in AddPostedNode.
void CPageNodes::OnAdd() {
  if (IsMultiNodeSystem(config_.iSystem)) {
    CDlgAddNodes dialog(config_, this);
    dialog.DoModal();
  } else {
    CDlgAddNode dialog(this, config_.GetNextFreeQvrPort(), config_.iSystem == 10 ? 8800 : 7001);
    // A clash is told while the dialog still holds what the user typed.
    dialog.SetClashCheck([this](std::int32_t nodeId, std::int32_t qvrPort) {
      // CheckClashes has already shown the message; this only translates its answer into the
      // dialog field at fault, or 0 for none. No row is excepted because the new node has no row
      // yet.
      switch (CheckClashes(nodeId, qvrPort, nullptr)) {
        case Clash::kNodeId:
          return CDlgAddNode::kNodeId;
        case Clash::kQvrPort:
          return CDlgAddNode::kQvrPort;
        case Clash::kNone:
          break;
      }
      return 0;
    });
    dialog.DoModal();
  }
}

void CPageNodes::OnDelete() {
  grid_->SetRedraw(false);
  // Deleting a row shifts those after it, so the selection is asked for again each time instead of
  // being collected first. -1 means that no selected row is left.
  for (int row = grid_->GetSelectedRow(); row != -1; row = grid_->GetSelectedRow()) {
    CTreeItem* item = grid_->GetTreeItem(row);
    // Must come before DeleteTreeItem, since the node's key is read from the item's data.
    ItemDeleted(item->GetData());
    grid_->DeleteTreeItem(item, row);
  }
  grid_->SetRedraw(true);
}

void CPageNodes::ItemDeleted(CItemInfo* item) {
  // userData is not a real pointer: it carries the node's integer key, which is cast back here.
  config_.DeleteNode(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(item->userData)));
  MarkModified(*this);
}

// Takes over the trace check box, the one value that changes without passing ValidateSubItem. A
// non-zero state means on. A row whose key is not in config_ is accepted without storing anything.
bool CPageNodes::ItemDataChanged(CItemInfo* item, int, int* newState) {
  if (suppress_) return true;
  CNodeInfo node;
  const auto key = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(item->userData));
  if (!config_.GetNode(key, node)) return true;
  node.bTraceFile = *newState != 0;
  config_.SetNode(node);
  MarkModified(*this);
  return true;
}

// Tells the user about the first clash found and returns its kind. `except` is the row being
// edited, or null for a new node. In each row the ID is tested before the port, so if a row has ID
// 5 and port 7010, asking for 5 and 7010 reports the ID.
CPageNodes::Clash CPageNodes::CheckClashes(std::int32_t nodeId, std::int32_t qvrPort,
                                           const CTreeItem* except) {
  const std::vector<CNodeInfo> nodes = config_.GetNodes();
  // An entry with cntBox 0 is this PC's own. Its listener port is refused before the rows are
  // searched.
  if (!nodes.empty() && nodes[0].cntBox == 0 && nodes[0].iQVRListenerPort == qvrPort) {
    Say(kStrPortReserved);
    return Clash::kQvrPort;
  }
  for (int row = 0; row < grid_->GetItemCount(); ++row) {
    const CTreeItem* item = grid_->GetTreeItem(row);
    if (item == nullptr || item == except) continue;
    if (Number(item, CIdsList::kNodeId) == nodeId) {
      Say(kStrNodeIdInUse);
      return Clash::kNodeId;
    }
    if (Number(item, CIdsList::kQvrPort) == qvrPort) {
      Say(kStrPortInUse);
      return Clash::kQvrPort;
    }
  }
  return Clash::kNone;
}

// Checks the whole row, whichever column was edited, and stores it when it passes. False rejects
// the edit. The order of the tests decides which message appears: with an empty ID and a node port
// of 70000, the user hears about the port first.
bool CPageNodes::ValidateSubItem(CItemInfo* item, int) {
  if (suppress_) return true;
  const QString name = item->GetItemText();
  const QString idText = item->GetSubItemText(CIdsList::kNodeId - 1);
  const auto id = Digits(idText, 0, kStrIdNotANumber);
  // Digits returns none both for an empty ID and for a wrong character. Only the wrong character
  // has been reported, so only that case ends here; the empty ID is reported after the ports.
  if (!id && !idText.isEmpty()) return false;
  const auto nodePort =
      Digits(item->GetSubItemText(CIdsList::kNodePort - 1), kStrPortMissing, kStrPortNotANumber);
  if (!nodePort) return false;
  const auto qvrPort =
      Digits(item->GetSubItemText(CIdsList::kQvrPort - 1), kStrPortMissing, kStrPortNotANumber);
  if (!qvrPort) return false;
  // No port above 65535 can be served or reached.
  for (const auto& [port, column] :
       {std::pair{*nodePort, kStrColumnNodePort}, std::pair{*qvrPort, kStrColumnQvrPort}}) {
    if (port < 1 || port > 65535) {
      widgets::AppMessageBox(widgets::LoadString(kStrPortRange).arg(widgets::LoadString(column)));
      return false;
    }
  }
  if (!id) {
    Say(kStrIdMissing);
    return false;
  }
  // Digits lets no minus sign through, so with this test the accepted IDs are 0 to 255.
  if (*id > 255) {
    Say(kStrNodeIdRange);
    return false;
  }
  if (name.size() > kNodeNameLength) {
    Say(kStrNodeNameLength);
    return false;
  }
  // A name of blanks counts as missing, but blanks around a real name are kept when it is stored.
  if (name.trimmed().isEmpty()) {
    Say(kStrNodeNameMissing);
    return false;
  }

  const auto key = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(item->userData));
  CNodeInfo stored;
  if (!config_.GetNode(key, stored)) return false;
  // Starting from the stored node keeps the fields that are not set below, such as bTraceFile and
  // the key.
  CNodeInfo edited = stored;
  edited.iVNode = static_cast<std::int32_t>(*id);
  edited.sBoxName = name.toStdString();
  edited.dwAddress = configdb::CQVRConfig::IpStringToNumber(
      item->GetSubItemText(CIdsList::kAddress - 1).toStdString());
  edited.iIPPort = static_cast<std::int32_t>(*nodePort);
  edited.iQVRListenerPort = static_cast<std::int32_t>(*qvrPort);
  if (edited == stored) return false;  // nothing changed: the cell shows its text again

  // The row has to be excepted from the clash search, or renaming node 5 would find its own ID 5
  // in use.
  const CTreeItem* self = nullptr;
  for (int row = 0; row < grid_->GetItemCount(); ++row) {
    if (grid_->GetTreeItem(row)->GetData() == item) self = grid_->GetTreeItem(row);
  }
  if (CheckClashes(edited.iVNode, edited.iQVRListenerPort, self) != Clash::kNone) return false;
  config_.SetNode(edited);
  MarkModified(*this);
  return true;
}

// Checks for clashes itself, because OnAdd gives a clash callback to just one of its two dialogs.
// A clashing node is dropped after the message, before the grid or config_ is touched.
void CPageNodes::AddPostedNode(CNodeInfo node) {
  if (CheckClashes(node.iVNode, node.iQVRListenerPort, nullptr) != Clash::kNone) return;
  suppress_ = true;
  grid_->AddNode(node, true);
  suppress_ = false;
  MarkModified(*this);
  config_.SetNode(node);
}

// True means the message is used up, even when it carries no payload of the expected type.
bool CPageNodes::PreTranslateMessage(widgets::WindowMessageEvent& message) {
  switch (message.message()) {
    case widgets::WM_APPLET_ADD_NODE:
      if (auto node = message.TakePayload<CNodeInfo>()) AddPostedNode(*node);
      return true;
    case widgets::WM_GRID_COLUMNCLICK:
      if (auto click = message.TakePayload<widgets::NMLISTVIEW>()) SortByColumn(click->iSubItem);
      return true;
    default:
      return false;
  }
}

void CPageNodes::OnImport() {
  const std::optional<std::string> file = AskNodeFile(this, true);
  if (!file) return;
  // The file is read into a map of its own, so when reading throws, the method returns before a
  // row or a stored node has been replaced.
  configdb::NodeMap imported;
  try {
    config_.ImportNodes(*file, imported);
  } catch (const std::exception&) {
    Say(kStrFileReadFailed);
    return;
  }
  suppress_ = true;
  // The PBX nodes are replaced; this PC's own entry stays, and the other PC's is not taken.
  std::vector<std::int32_t> replaced;
  for (const auto& [key, node] : config_.m_mapNodes) {
    if (node.cntBox != 0) replaced.push_back(key);
  }
  for (const std::int32_t key : replaced) config_.DeleteNode(key);
  for (auto& [key, node] : imported) {
    if (node.cntBox == 0) continue;
    node.cntQVR = CNodeInfo().cntQVR;  // a fresh temporary key: not stored on this PC
    config_.SetNode(node);
  }
  grid_->Refresh();
  SortByColumn(CIdsList::kNodeId);
  suppress_ = false;
  MarkModified(*this);
}

void CPageNodes::OnExport() {
  const std::optional<std::string> file = AskNodeFile(this, false);
  if (!file) return;
  try {
    config_.ExportNodes(*file);
  } catch (const std::exception&) {
    Say(kStrFileWriteFailed);
  }
}

}  // namespace korvane::applet
