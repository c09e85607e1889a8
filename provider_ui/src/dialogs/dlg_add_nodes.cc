/*
 * Offers the nodes whose QVR record leads to a box that is not marked as deleted and whose node
 * number the store does not have. Opening the dialog reads them into entries owned by the rows.
 * Inserting posts each selected entry to the target in a message of its own and removes its row.
 */
#include "korvane/provider_ui/dlg_add_nodes.h"

#include <cmath>

#include "korvane/configdb/node_tables.h"
#include "korvane/platform/trace.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/widgets/dialog_units.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {
namespace {

using NodeItem = EntryItem<provider::CNodeIDInfo>;

// The stored address as a number: the low 32 bits of its integer part, 0 where the value
// has none (NaN, infinities, beyond 64 bits).
std::uint32_t StoredAddress(double stored) {
  // 2^63 is exact as a double, while the largest signed 64-bit integer is not. The check therefore
  // excludes the upper bound and still admits -2^63.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!std::isfinite(stored) || stored < -kTwoTo63 || stored >= kTwoTo63) return 0;
  // Goes through 64 bits because converting a double that does not fit straight to 32 bits is
  // undefined. The second cast keeps the low 32 bits: 4294967297.5 becomes 4294967297 and then 1,
  // and -1 becomes 4294967295.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(stored));
}

}  // namespace

CDlgAddNodes::CDlgAddNodes(provider::CXeltReg& store, QWidget* parent)
    : AddListDialog(parent, kListId,
                    widgets::UiText("Choose the nodes you want to add",
                                    "Wählen Sie die Nodes, die Sie hinzufügen wollen")),
      store_(store) {
  setWindowTitle(widgets::UiText("Insert nodes", "Nodes hinzufügen"));
  widgets::SetDialogUnitSize(*this, 255, 271);
}

bool CDlgAddNodes::OnInitDialog() {
  Dialog::OnInitDialog();
  SetColumns({widgets::LoadString(IDS_COL_NAME), widgets::LoadString(IDS_COL_VNODE_IDS),
              widgets::LoadString(IDS_COL_QVR_ADDRESS), widgets::LoadString(IDS_COL_QVR_PORT)});
  List().clear();
  for (std::unique_ptr<provider::CNodeIDInfo>& entry : ReadEntries()) {
    // The order must match the titles passed to SetColumns.
    const QStringList texts = {QString::fromStdString(entry->m_strBoxName),
                               QString::number(entry->nVNodeID),
                               QString::fromStdString(CGenFuncs::IPToString(entry->m_dwIPAddress)),
                               QString::number(entry->m_iIPPort)};
    List().addTopLevelItem(new NodeItem(texts, std::move(entry)));
  }
  return true;
}

// A CDBException ends the reading and is only traced; the entries gathered until then are still
// returned.
std::vector<std::unique_ptr<provider::CNodeIDInfo>> CDlgAddNodes::ReadEntries() {
  std::vector<std::unique_ptr<provider::CNodeIDInfo>> entries;
  try {
    configdb::CQVRRecordSet qvr;  // on a connection of its own
    qvr.Open();
    // Works on the connection that qvr holds, so it is created after qvr and destroyed before it.
    configdb::CBoxRecordSet box(qvr.m_pDatabase);
    for (; !qvr.IsEOF(); qvr.MoveNext()) {
      // A record with box key 0 is skipped without a query.
      if (qvr.cntBox == 0) continue;
      box.SetFilter("cntBox = ? AND bFlagDelete = 0", qvr.cntBox.value());
      // Opened anew for each QVR record with that record's box key; only the first row found is
      // used.
      box.Open();
      if (box.IsEOF()) continue;
      if (store_.FindNode(box.iVNode) != -1) continue;
      auto entry = std::make_unique<provider::CNodeIDInfo>();
      entry->nVNodeID = box.iVNode;
      entry->m_dwIPAddress = StoredAddress(qvr.biQVRIPAddress);
      entry->m_iIPPort = qvr.iQVRListenerPort;
      entry->m_bChanged = 1;
      entry->m_cntBox = box.cntBox;
      entry->m_cntQVR = qvr.cntQVR;
      entry->m_strBoxName = box.sBoxName;
      entry->m_strCountryCode = box.sCountryCode;
      entry->m_strLocalAreaCode = box.sLocalAreaCode;
      entry->m_strPBXNumber = box.sPBXNumber;
      entry->m_bLCRFlag = box.bLCRFlag ? 1 : 0;
      entry->m_strCurrencyType = box.sCurrencyType;
      entries.push_back(std::move(entry));
    }
  } catch (const configdb::CDBException& error) {
    platform::OutputDebugString("CDlgAddNodes: Database Exception:\n" + error.m_strError + "\n");
  }
  return entries;
}

void CDlgAddNodes::OnInsert() {
  List().setUpdatesEnabled(false);
  for (QTreeWidgetItem* row : SelectedRows()) {
    // A target that is gone frees the entry.
    widgets::PostWindowMessage(Target(), widgets::WM_INSERT_NODE,
                               static_cast<NodeItem*>(row)->TakeEntry());
    // The entry has left the row, so the row goes too and the node cannot be inserted again from
    // this list. The loop runs over a separate vector and is not disturbed.
    delete row;
  }
  List().setUpdatesEnabled(true);
  update();
}

}  // namespace korvane::provider_ui
