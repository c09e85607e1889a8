/*
 * Offers the lines in the database that the store does not have yet and posts the chosen ones to
 * the target window. On opening, extensions, trunks, groups and ACD groups are read together with
 * their box, in one pass for the whole system or one per node, and each line becomes a row that
 * owns its entry. Inserting moves the selected entries out of their rows into a single message;
 * the store is only read here.
 */
#include "korvane/provider_ui/dlg_add_lines.h"

#include <QHeaderView>

#include "korvane/configdb/database_location.h"
#include "korvane/platform/trace.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_ui/page_grid.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/provider_views/provider_views.h"
#include "korvane/widgets/dialog_units.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {
namespace {

enum StationKind : std::int32_t { kExtension = 0, kTrunk = 1, kACDGroup = 2, kGroup = 3 };
constexpr std::int32_t kSystemAllNodes = 3;
constexpr std::int32_t kSystemDispatcher = 5;
// Trunks of this transport are never offered.
constexpr std::int32_t kExcludedTransport = 1;

class LineItem final : public EntryItem<CStationExt> {
 public:
  using EntryItem::EntryItem;

  // Rows with equal names or node names fall back to the leading number of the call number, which
  // is also the order for column 0. An item outside a tree has no sort column and is compared as
  // in column 0.
  bool operator<(const QTreeWidgetItem& other) const override {
    const CStationExt& mine = entry();
    const CStationExt& theirs = static_cast<const LineItem&>(other).entry();
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
    if (column == 1 && mine.m_strName != theirs.m_strName) return mine.m_strName < theirs.m_strName;
    if (column == 2 && mine.m_strNodeName != theirs.m_strNodeName) {
      return mine.m_strNodeName < theirs.m_strNodeName;
    }
    return LeadingNumber(mine.m_strID) < LeadingNumber(theirs.m_strID);
  }
};

std::unique_ptr<CStationExt> MakeEntry(std::string callNumber, std::string name, std::int32_t key,
                                       StationKind kind, std::int32_t box, std::string nodeName) {
  auto entry = std::make_unique<CStationExt>();
  entry->m_strID = std::move(callNumber);
  entry->m_strName = std::move(name);
  entry->m_dwFlag = 0;
  entry->m_bChanged = 1;  // new: the next save links it
  // The key goes into both fields; the kind below tells which of the four tables it came from.
  entry->m_cntObject = key;
  entry->m_cntLink = key;
  entry->m_iType = kind;
  entry->m_cntBox = box;
  entry->m_strNodeName = std::move(nodeName);
  return entry;
}

// One pass over the four views with the pass's filters: node type 5 narrows each to the
// node's box key.
struct Pass {
  // When false, box is ignored and the filters cover all boxes.
  bool oneNode;
  std::int32_t box;
};

template <class View>
void OpenView(View& view, const Pass& pass, const char* allNodes, const char* oneNode) {
  if (pass.oneNode) {
    // The box key is handed over as a value for the ? of the filter, so this text needs exactly
    // one ?, while the text for all nodes has none.
    view.SetFilter(oneNode, pass.box);
  } else {
    view.SetFilter(allNodes);
  }
  view.Open();  // each time anew: Open adds the soft-delete conditions, Requery would not
}

}  // namespace

CDlgAddLines::CDlgAddLines(provider::CXeltReg& store, QWidget* parent)
    : AddListDialog(parent, kListId,
                    widgets::UiText("Select the linedevices you want to add",
                                    "Wählen Sie die Linedevices, die Sie hinzufügen wollen")),
      store_(store) {
  setWindowTitle(widgets::UiText("Add linedevices", "Linedevice hinzufügen"));
  // A header sends sectionClicked only while its sections are clickable, so the sorting below
  // depends on this.
  List().header()->setSectionsClickable(true);
  connect(List().header(), &QHeaderView::sectionClicked, this,
          [this](int column) { SortByColumn(column); });
  widgets::SetDialogUnitSize(*this, 235, 269);
}

CDlgAddLines::~CDlgAddLines() = default;

bool CDlgAddLines::OnInitDialog() {
  Dialog::OnInitDialog();
  SetColumns({widgets::LoadString(IDS_COL_CALLNUMBER), widgets::LoadString(IDS_COL_NAME),
              widgets::LoadString(IDS_COL_NODE)});
  List().clear();
  for (std::unique_ptr<CStationExt>& entry : ReadEntries()) {
    // The texts are taken first, because the entry moves into the row below and the pointer is
    // empty afterwards.
    const QStringList texts = {QString::fromStdString(entry->m_strID),
                               QString::fromStdString(entry->m_strName),
                               QString::fromStdString(entry->m_strNodeName)};
    List().addTopLevelItem(new LineItem(texts, std::move(entry)));
  }
  SortByColumn(0);
  return true;
}

// Database errors are traced and not passed on. If the database cannot be opened the result is
// empty; if a CDBException stops the reading later, the entries gathered so far are returned and
// the list may be incomplete.
std::vector<std::unique_ptr<CStationExt>> CDlgAddLines::ReadEntries() {
  std::vector<std::unique_ptr<CStationExt>> entries;
  try {
    // The connection is a member and outlasts this call, so it is opened only when it is not open
    // already.
    if (!database_.IsOpen()) database_.OpenFile(configdb::DatabaseFilePath());
  } catch (const configdb::CDBException& error) {
    platform::OutputDebugString("CDlgAddLines: Caught exception opening the database\n");
    platform::OutputDebugString("CDlgAddLines: Database Exception:\n" + error.m_strError + "\n");
    return entries;
  } catch (...) {
    platform::OutputDebugString(
        "CDlgAddLines: ERROR, Opening database: Unknown Exception caught\n");
    return entries;
  }

  std::vector<Pass> passes;
  {
    // Held only while the box keys are copied into the passes, so this method does not keep the
    // store locked during the database reads.
    std::lock_guard lock(store_.m_csLock);
    // System 3 gets one pass without a box, whatever nodes the store has. Under system 5 each node
    // gives a pass of its own: boxes 4 and 7 lead to {true, 4} and {true, 7}, and without nodes
    // there is no pass and nothing is offered.
    if (store_.m_iSystem == kSystemAllNodes) {
      passes.push_back({false, 0});
    } else {
      for (const auto& node : store_.m_arrQVRNodes) {
        passes.push_back({store_.m_iSystem == kSystemDispatcher, node->m_cntBox});
      }
    }
  }
  // FindStation answers -1 for a call number the store does not have, so lines already configured
  // are left out.
  const auto offered = [this](const std::string& callNumber) {
    return store_.FindStation(callNumber) == -1;
  };
  try {
    // The four record sets share the connection and are reused by each pass, which sets a new
    // filter before it opens them again.
    configdb::CExtBoxJoinRecordSet extensions(&database_);
    configdb::CTrkBoxJoinRecordSet trunks(&database_);
    configdb::CGrpBoxJoinRecordSet groups(&database_);
    configdb::CACDGrpBoxJoinRecordSet acdGroups(&database_);
    for (const Pass& pass : passes) {
      OpenView(extensions, pass, "Box.cntBox = Extension.cntBox",
               "(Extension.cntBox = ?) AND (Box.cntBox = Extension.cntBox)");
      for (; !extensions.IsEOF(); extensions.MoveNext()) {
        if (!offered(extensions.sExtensionId)) continue;
        entries.push_back(MakeEntry(extensions.sExtensionId, extensions.sName,
                                    extensions.cntExtension, kExtension, extensions.Box_cntBox,
                                    extensions.sBoxName));
      }
      // Trunks do not go through OpenView because their filter takes the excluded transport as a
      // further value. The values must follow the order of the ? marks: the transport first, then
      // the box.
      if (pass.oneNode) {
        trunks.SetFilter(" ( iTransport <> ? ) AND Box.cntBox = Trunk.cntBox AND Trunk.cntBox = ?",
                         kExcludedTransport, pass.box);
      } else {
        trunks.SetFilter("  ( iTransport  <> ? )  AND Box.cntBox = Trunk.cntBox ",
                         kExcludedTransport);
      }
      trunks.Open();
      for (; !trunks.IsEOF(); trunks.MoveNext()) {
        if (!offered(trunks.sTrunk)) continue;
        // The name is made from the trunk's own number, so trunk 12 is listed as Trunk-12.
        entries.push_back(MakeEntry(trunks.sTrunk, "Trunk-" + std::string(trunks.sTrunk),
                                    trunks.cntTrunk, kTrunk, trunks.Box_cntBox, trunks.sBoxName));
      }
      OpenView(groups, pass, "Box.cntBox = ExtensionGroup.cntBox",
               "Box.cntBox = ExtensionGroup.cntBox AND ExtensionGroup.cntBox = ?");
      for (; !groups.IsEOF(); groups.MoveNext()) {
        if (!offered(groups.sExtensionId)) continue;
        // A group that stands for a virtual group is not a line of its own.
        if (!store_.GetVirtualGroupMember(groups.sExtensionId.value()).empty()) continue;
        entries.push_back(MakeEntry(groups.sExtensionId, groups.sName, groups.cntExtensionGroup,
                                    kGroup, groups.Box_cntBox, groups.sBoxName));
      }
      OpenView(acdGroups, pass, "Box.cntBox = ACDGroup.cntBox",
               "Box.cntBox = ACDGroup.cntBox AND ACDGroup.cntBox = ?");
      for (; !acdGroups.IsEOF(); acdGroups.MoveNext()) {
        if (!offered(acdGroups.sExtensionId)) continue;
        entries.push_back(MakeEntry(acdGroups.sExtensionId, acdGroups.sName, acdGroups.cntACDGroup,
                                    kACDGroup, acdGroups.Box_cntBox, acdGroups.sBoxName));
      }
    }
  } catch (const configdb::CDBException& error) {
    platform::OutputDebugString("CDlgAddLines: Database Exception:\n" + error.m_strError + "\n");
  }
  return entries;
}

// The order is ascending at each call, so a second click on the same header does not reverse it.
void CDlgAddLines::SortByColumn(int column) { List().sortItems(column, Qt::AscendingOrder); }

void CDlgAddLines::OnInsert() {
  List().setUpdatesEnabled(false);
  auto entries = std::make_unique<StationEntries>();
  // SelectedRows returns a vector of its own, so deleting rows inside the loop does not disturb
  // the iteration.
  for (QTreeWidgetItem* row : SelectedRows()) {
    entries->push_back(static_cast<LineItem*>(row)->TakeEntry());
    // The entry now belongs to the message. Deleting the item also takes it out of the tree, so
    // the same row cannot be inserted twice.
    delete row;
  }
  // Sent also when empty; a target that is gone frees the entries.
  widgets::PostWindowMessage(Target(), widgets::WM_INSERT_LINES, std::move(entries));
  List().setUpdatesEnabled(true);
  update();
}

}  // namespace korvane::provider_ui
