/*
 * Offers the nodes found in the configuration database that the dispatcher does not yet serve, and
 * posts the chosen ones to the page. Opening the dialog fills the list once; each row has a
 * finished node waiting in nodes_, keyed by the row's pointer. Insert moves the node of each
 * selected row into a message and removes the row, so a node cannot be posted twice. Row and map
 * entry must therefore be added and removed together.
 */
#include "korvane/applet/dlg_add_nodes.h"

#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "korvane/applet/applet_strings.h"
#include "korvane/configdb/configdb.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/widgets/dialog_buttons.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/window_message.h"

namespace korvane::applet {

using widgets::SetControlId;
using widgets::UiText;

CDlgAddNodes::CDlgAddNodes(const configdb::CQVRConfig& config, QObject* page, QWidget* parent)
    : Dialog(parent), config_(config), page_(page), list_(SetControlId(new QTreeWidget, kList)) {
  SetControlId(this, kIdd);
  setWindowTitle(UiText("Insert nodes", "Nodes Hinzufügen"));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels(
      {widgets::LoadString(kStrColumnNodeId), widgets::LoadString(kStrColumnName),
       widgets::LoadString(kStrColumnNodeAddress), widgets::LoadString(kStrColumnNodePort)});
  list_->header()->setSectionResizeMode(QHeaderView::Stretch);
  auto* buttons = new QDialogButtonBox;
  connect(widgets::AddButton(*buttons, kSelectAll, UiText("&Select all", "&Alle auswählen")),
          &QPushButton::clicked, this, [this] { OnSelectAll(); });
  connect(widgets::AddButton(*buttons, kInsert, UiText("&Insert", "&Hinzufügen")),
          &QPushButton::clicked, this, [this] { OnInsert(); });
  connect(widgets::AddButton(*buttons, kClose, UiText("Close", "Schließen")), &QPushButton::clicked,
          this, [this] { CloseList(widgets::IDCANCEL); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  resize(520, 300);
}

bool CDlgAddNodes::OnInitDialog() {
  Dialog::OnInitDialog();
  ReadNodes();
  return true;
}

void CDlgAddNodes::ReadNodes() {
  // Read once; the loop counts on from here, because config_ does not change while the list is
  // being filled.
  std::int32_t port = config_.GetNextFreeQvrPort();
  try {
    configdb::CDatabase db;
    db.OpenEx(configdb::DefaultConnectString());
    configdb::CBoxRecordSet boxes(&db);
    boxes.Open();
    for (; !boxes.IsEOF(); boxes.MoveNext()) {
      // Skipped before a port is taken, so known nodes leave no gap: with a first port of 3000 and
      // nodes 5, 6 and 7, of which 5 is already served, 6 gets 3000 and 7 gets 3001. Each node
      // keeps its port even when the rows before it are not inserted.
      if (config_.HasNodeId(boxes.iVNode)) continue;
      auto node = std::make_unique<configdb::CNodeInfo>();
      node->iVNode = boxes.iVNode;
      node->sBoxName = boxes.sBoxName;
      node->dwAddress = configdb::CQVRConfig::IpStringToNumber(boxes.sIP.value());
      node->iIPPort = boxes.iIPPort;
      node->cntBox = boxes.cntBox;
      node->iQVRListenerPort = port++;
      auto* row = new QTreeWidgetItem(QStringList{
          QString::number(node->iVNode), QString::fromStdString(node->sBoxName),
          QString::fromStdString(configdb::CQVRConfig::IpNumberToString(node->dwAddress)),
          QString::number(node->iIPPort)});
      list_->addTopLevelItem(row);
      nodes_.emplace(row, std::move(node));
    }
  } catch (const configdb::CDBException& e) {
    // Rows read before the error stay in the list and can still be inserted.
    widgets::AppMessageBox(QString::fromStdString(e.m_strError));
  }
}

void CDlgAddNodes::OnSelectAll() {
  list_->selectAll();
  list_->setFocus();
}

void CDlgAddNodes::OnInsert() {
  // The index advances only past rows that stay. Deleting row 2 moves row 3 to index 2, so that
  // index has to be looked at again.
  for (int index = 0; index < list_->topLevelItemCount();) {
    QTreeWidgetItem* row = list_->topLevelItem(index);
    if (!row->isSelected()) {
      ++index;
      continue;
    }
    auto found = nodes_.find(row);
    if (found != nodes_.end()) {
      if (page_ != nullptr) {
        widgets::PostWindowMessage(page_, widgets::WM_APPLET_ADD_NODE, std::move(found->second));
      }
      // Erased while the row still exists, as the row's address is the key; without a page the
      // node is simply dropped here.
      nodes_.erase(found);
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree.
    delete row;
  }
}

// Shared by OK, Cancel and the Close button, so nodes not inserted are freed however the dialog
// ends. The map goes first, since clearing the list deletes the rows its keys point to.
void CDlgAddNodes::CloseList(int result) {
  nodes_.clear();
  list_->clear();
  EndDialog(result);
}

void CDlgAddNodes::OnOK() { CloseList(widgets::IDOK); }

void CDlgAddNodes::OnCancel() { CloseList(widgets::IDCANCEL); }

}  // namespace korvane::applet
