/*
 * Shows the versions of the product, its modules and its database as plain labels. The constructor
 * builds the rows with "?" as text, and OnInitDialog later collects the values into members.
 * UpdateData(false) then runs DoDataExchange, which copies the members into the labels, so they
 * have to be set before that call. The control IDs are what joins a label to its value.
 */
#include "korvane/applet/page_version.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "korvane/applet/applet_strings.h"
#include "korvane/dispatcher_config/qvr_config.h"

namespace korvane::applet {
namespace {

using widgets::SetControlId;

QString FileVersion(const char* file) {
  return QString::fromStdString(configdb::CQVRConfig::GetFileVersion(file));
}

// The text, or "-" when it is missing or empty.
QString OrDash(const std::string& text) {
  return text.empty() ? QStringLiteral("-") : QString::fromStdString(text);
}

}  // namespace

CPageVersion::CPageVersion(configdb::CQVRConfig& config)
    : PropertyPage(widgets::UiText("Version", "Version")), config_(config) {
  SetControlId(this, kIdd);
  auto* title = new QGroupBox(this);
  auto* titleLayout = new QVBoxLayout(title);
  titleLayout->addWidget(new QLabel(widgets::UiText("QVR Relay Service", "QVR Relay Service")));
  auto* values = new QGroupBox(this);
  auto* form = new QFormLayout(values);
  // One line of the form: the caption in both languages and the ID under which DoDataExchange
  // finds the value label.
  struct Row {
    const char* english;
    const char* german;
    int id;
  };
  const Row rows[] = {
      {"Product version:", "Produkt-Version:", kProductVersion},
      {"QVR version:", "QVR-Version:", kQvrVersion},
      {"UI version:", "UI-Version:", kUiVersion},
      {"ASN1 version:", "ASN1-Version:", kAsn1Version},
      {"LIB2 version:", "LIB2-Version:", kLib2Version},
      {"LIB3 version:", "LIB3-Version:", kLib3Version},
      {"MDB version:", "MDB-Version:", kMdbVersion},
  };
  for (const Row& row : rows) {
    form->addRow(new QLabel(widgets::UiText(row.english, row.german)),
                 SetControlId(new QLabel(QStringLiteral("?")), row.id));
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(values);
  layout->addStretch();
}

bool CPageVersion::OnInitDialog() {
  // Derived from the page's own font, so that only the weight differs from the other labels.
  bold_ = font();
  bold_.setBold(true);
  if (QWidget* product = GetDlgItem(kProductVersion)) product->setFont(bold_);

  asn1_ = FileVersion("Asn1.dll");
  qvr_ = FileVersion("QvrService.exe");
  ui_ = FileVersion("QVRUI.cpl");
  std::string lib2;
  std::string lib3;
  // Registry texts may be missing and then show as "-". File and database versions do not go
  // through OrDash and are shown as they are returned.
  lib2_ = OrDash(config_.ReadRegistryString("LIB2", lib2));
  lib3_ = OrDash(config_.ReadRegistryString("LIB3", lib3));
  std::string product;
  product_ = OrDash(config_.ReadRegistryString("Xelt_3rd", "ITILVersion", product));
  mdb_ = QString::fromStdString(config_.GetDBVersion());
  // False selects the direction from members to controls; true would read the "?" texts back over
  // the values.
  UpdateData(false);
  return true;
}

// An ID used here must also be in the constructor's table, or there is no label to receive the
// text.
void CPageVersion::DoDataExchange(widgets::DataExchange& dx) {
  widgets::ExchangeText(dx, kProductVersion, product_);
  widgets::ExchangeText(dx, kQvrVersion, qvr_);
  widgets::ExchangeText(dx, kUiVersion, ui_);
  widgets::ExchangeText(dx, kAsn1Version, asn1_);
  widgets::ExchangeText(dx, kLib2Version, lib2_);
  widgets::ExchangeText(dx, kLib3Version, lib3_);
  widgets::ExchangeText(dx, kMdbVersion, mdb_);
}

}  // namespace korvane::applet
