// CDlgAddNodes (dialog 1008): the PBX nodes of the configuration database ([Box] rows, on a
// connection of its own) whose node id is not in the node list yet, each with a proposed
// QVR port counting up from GetNextFreeQvrPort. Insert posts each selected row's node to
// the page (message 5353, which the page owns) and removes the row; the dialog stays open.
// A database error while reading shows its text and keeps the rows read so far.
// User-interface thread only.
#pragma once

#include <QPointer>
#include <QTreeWidget>
#include <map>
#include <memory>

#include "korvane/dispatcher_config/node_info.h"
#include "korvane/widgets/dialog.h"

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

class CDlgAddNodes : public widgets::Dialog {
 public:
  static constexpr int kIdd = 1008;
  static constexpr int kList = 1025;
  static constexpr int kSelectAll = 1026;
  static constexpr int kInsert = 1027;
  static constexpr int kClose = 1028;

  CDlgAddNodes(const configdb::CQVRConfig& config, QObject* page, QWidget* parent = nullptr);

  QTreeWidget& List() { return *list_; }
  void OnSelectAll();
  void OnInsert();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ReadNodes();
  void CloseList(int result);

  const configdb::CQVRConfig& config_;
  QPointer<QObject> page_;
  QTreeWidget* list_;
  std::map<QTreeWidgetItem*, std::unique_ptr<configdb::CNodeInfo>> nodes_;
};

}  // namespace korvane::applet
