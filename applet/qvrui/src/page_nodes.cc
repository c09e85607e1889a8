#include "korvane/applet/page_nodes.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "korvane/applet/applet_strings.h"

namespace korvane::applet {

CPageNodes::CPageNodes(configdb::CQVRConfig& config)
    : PropertyPage(widgets::UiText("Assignment", "Zuordnung")), config_(config) {
  widgets::SetControlId(this, kIdd);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QGroupBox(widgets::UiText("Nodes", "Knoten"), this), 1);
}

}  // namespace korvane::applet
