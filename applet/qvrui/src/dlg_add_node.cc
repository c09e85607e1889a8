/*
 * Enters one PBX node and posts it to the page. OK and Apply share Transfer, which validates the
 * fields, asks the optional clash check and only then builds and posts the node. OK closes the
 * dialog after a successful transfer, while Apply prepares the fields for the next node. After a
 * refusal both leave the dialog open with the input as typed.
 */
#include "korvane/applet/dlg_add_node.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "korvane/applet/applet_strings.h"
#include "korvane/dispatcher_config/node_info.h"
#include "korvane/widgets/dialog_buttons.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/string_table.h"
#include "korvane/widgets/window_message.h"

namespace korvane::applet {

using widgets::SetControlId;
using widgets::UiText;

CDlgAddNode::CDlgAddNode(QObject* page, std::uint32_t qvrPort, std::uint32_t nodePort,
                         QWidget* parent)
    : Dialog(parent),
      page_(page),
      address_(SetControlId(new widgets::IpAddressEdit, kAddress)),
      nodePort_(nodePort),
      qvrPort_(qvrPort) {
  SetControlId(this, kIdd);
  setWindowTitle(UiText("Insert node", "Node hinzufügen"));
  auto* form = new QFormLayout;
  // Only the address edit is kept as a member; the other edits are found again by their control id
  // through GetDlgItem, so each id must stay on a QLineEdit.
  form->addRow(new QLabel(UiText("Node ID:", "Node ID:")), SetControlId(new QLineEdit, kNodeId));
  form->addRow(new QLabel(UiText("Node Name:", "Node Name:")), SetControlId(new QLineEdit, kName));
  form->addRow(new QLabel(UiText("Node IP:", "Node IP:")), address_);
  form->addRow(new QLabel(UiText("Node Port:", "Node Port:")),
               SetControlId(new QLineEdit, kNodePort));
  form->addRow(new QLabel(UiText("QVR Port:", "QVR Port:")), SetControlId(new QLineEdit, kQvrPort));
  QDialogButtonBox* buttons = widgets::OkCancelButtons(*this);
  QPushButton* apply = widgets::AddButton(*buttons, kApply, UiText("&Apply", "&Übernehmen"));
  connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

bool CDlgAddNode::OnInitDialog() {
  Dialog::OnInitDialog();
  GetDlgItem(kNodeId)->setFocus();
  // False because the focus has been set here, the convention of MFC's OnInitDialog.
  return false;
}

void CDlgAddNode::DoDataExchange(widgets::DataExchange& dx) {
  widgets::ExchangeText(dx, kNodeId, nodeId_);
  widgets::ValidateMinMax(dx, nodeId_, 0u, 255u);
  widgets::ExchangeText(dx, kName, name_);
  widgets::ValidateMaxChars(dx, name_, 16);
  // No port above 65535 can be served or reached.
  widgets::ExchangeText(dx, kNodePort, nodePort_);
  widgets::ValidateMinMax(dx, nodePort_, 1024u, 65535u);
  widgets::ExchangeText(dx, kQvrPort, qvrPort_);
  widgets::ValidateMinMax(dx, qvrPort_, 1u, 65535u);
  // A node without a name cannot be told apart in the list; asked for after the numbers.
  if (dx.saveAndValidate() && QString::fromStdString(name_).trimmed().isEmpty() &&
      dx.PrepareControl(kName) != nullptr) {
    dx.Fail(widgets::LoadString(kStrNodeNameMissing));
  }
}

bool CDlgAddNode::Transfer() {
  if (!UpdateData(true)) return false;
  if (clashCheck_) {
    // The check returns 0 for no clash, else the control id of the field to correct. That id must
    // be one of the line edits, as the cast below is unchecked.
    if (const int clashing =
            clashCheck_(static_cast<std::int32_t>(nodeId_), static_cast<std::int32_t>(qvrPort_));
        clashing != 0) {
      auto* edit = static_cast<QLineEdit*>(GetDlgItem(clashing));
      edit->setFocus();
      edit->selectAll();
      return false;
    }
  }
  auto node = std::make_unique<configdb::CNodeInfo>();
  node->iVNode = static_cast<std::int32_t>(nodeId_);
  node->sBoxName = name_;
  address_->GetAddress(&node->dwAddress);
  node->iIPPort = static_cast<std::int32_t>(nodePort_);
  node->iQVRListenerPort = static_cast<std::int32_t>(qvrPort_);
  if (page_ != nullptr)
    widgets::PostWindowMessage(page_, widgets::WM_APPLET_ADD_NODE, std::move(node));
  GetDlgItem(kNodeId)->setFocus();
  return true;
}

void CDlgAddNode::OnApply() {
  if (!Transfer()) return;
  // Proposes the next port: after a node on 3000 the field shows 3001. The node port is kept,
  // since only the name and the QVR port change before the fields are written back.
  ++qvrPort_;
  name_.clear();
  UpdateData(false);
  // Must come after UpdateData(false), which would write the old number from nodeId_ back into the
  // field. The address has no part in the exchange and is cleared on its own.
  static_cast<QLineEdit*>(GetDlgItem(kNodeId))->clear();
  address_->ClearAddress();
}

void CDlgAddNode::OnOK() {
  if (Transfer()) EndDialog(widgets::IDOK);
}

}  // namespace korvane::applet
