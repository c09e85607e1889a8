/*
 * Takes a node's id, port and IP address from the user and posts them as a new node entry to the
 * target window. Adding an entry does not end the dialog; the focus returns to the node id so that
 * the next node can be typed.
 */
#include "korvane/provider_ui/dlg_ids.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "korvane/provider_config/node_id_info.h"
#include "korvane/widgets/dialog_units.h"
#include "korvane/widgets/language.h"

namespace korvane::provider_ui {

using widgets::UiText;

CDlgIDs::CDlgIDs(QWidget* parent) : InsertDialog(parent) {
  setWindowTitle(UiText("Insert node", "Node hinzufügen"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow("Node ID:", widgets::SetControlId(new QLineEdit(this), kNodeIdId));
  form->addRow("Node Port:", widgets::SetControlId(new QLineEdit(this), kPortId));
  m_ctrlIP = widgets::SetControlId(new widgets::IpAddressEdit(this), kAddressId);
  form->addRow("Node IP:", m_ctrlIP);
  layout->addLayout(form);
  layout->addWidget(MakeButtons());
  widgets::SetDialogUnitSize(*this, 200, 90);
}

void CDlgIDs::DoDataExchange(widgets::DataExchange& dx) {
  // The address control is bound by its pointer; AddEntry reads its address.
  widgets::ExchangeText(dx, kNodeIdId, m_nNodeID);
  widgets::ExchangeText(dx, kPortId, m_nPort);
}

bool CDlgIDs::OnInitDialog() {
  Dialog::OnInitDialog();
  FocusNodeId();
  return true;
}

bool CDlgIDs::AddEntry() {
  if (!UpdateData(true)) return false;
  // Without a target nothing is posted, yet the input passed the exchange, so this still counts as
  // success.
  if (m_hWndTarget == nullptr) return true;
  auto node = std::make_unique<provider::CNodeIDInfo>();
  node->nVNodeID = static_cast<std::int32_t>(m_nNodeID);
  node->m_iIPPort = static_cast<std::int32_t>(m_nPort);
  m_ctrlIP->GetAddress(&node->m_dwIPAddress);
  node->m_bChanged = 1;
  // A target that is gone frees the entry.
  widgets::PostWindowMessage(m_hWndTarget.data(), widgets::WM_INSERT_NODE, std::move(node));
  FocusNodeId();
  // The members are not cleared, so the id and port just added are written back and stay in the
  // fields.
  UpdateData(false);
  return true;
}

void CDlgIDs::FocusNodeId() { GetDlgItem(kNodeIdId)->setFocus(); }

}  // namespace korvane::provider_ui
