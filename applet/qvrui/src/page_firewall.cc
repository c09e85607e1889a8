#include "korvane/applet/page_firewall.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "korvane/applet/applet_strings.h"

namespace korvane::applet {

CPageFirewall::CPageFirewall(configdb::CQVRConfig& config)
    : PropertyPage(widgets::UiText("CTI Firewall", "CTI-Firewall")), config_(config) {
  widgets::SetControlId(this, kIdd);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      new QGroupBox(
          widgets::UiText("TAPI Kedmar Service Providers", "TAPI Kedmar Service Provider"), this),
      1);
}

}  // namespace korvane::applet
