/*
 * Lists the versions of the product and of its installed files. The constructor builds one label
 * pair per table row with "?" as the value, and OnInitDialog later finds the value labels by id
 * and fills them in. Most values are read from the files themselves, but the product version and
 * the LIB3 version come from the store. Where a file gives no version, the reason is shown
 * instead.
 */
#include "korvane/provider_ui/version_info_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <string_view>

#include "korvane/platform/file_version.h"
#include "korvane/provider_ui/deliverable_files.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/settings.h"
#include "korvane/widgets/language.h"

namespace korvane::provider_ui {
namespace {

using widgets::UiText;

// One line of the file table. The value id is what OnInitDialog uses to find the label, so it has
// to be unique on the page.
struct VersionRow {
  int labelId;  // -1: the label needs no id
  int valueId;
  const char* english;
  const char* german;
};

// The order is the order on screen. A new row also needs an entry in the file list of
// OnInitDialog, or its value stays "?".
constexpr VersionRow kRows[] = {
    {-1, CVersionInfoPage::IDC_TSP_VERSION, "TSP version:", "TSP-Version:"},
    {-1, CVersionInfoPage::IDC_UI_VERSION, "UI version:", "UI-Version:"},
    {-1, CVersionInfoPage::IDC_KX2_VERSION, "KX2 version:", "KX2-Version:"},
    {-1, CVersionInfoPage::IDC_KX3_VERSION, "KX3 version:", "KX3-Version:"},
    {-1, CVersionInfoPage::IDC_KXV_VERSION, "KXV version:", "KXV-Version:"},
    {CVersionInfoPage::IDC_LIB2_LABEL, CVersionInfoPage::IDC_LIB2_VERSION,
     "LIB2 version:", "LIB2-Version:"},
    {CVersionInfoPage::IDC_LIB3_LABEL, CVersionInfoPage::IDC_LIB3_VERSION,
     "LIB3 version:", "LIB3-Version:"},
    {-1, CVersionInfoPage::IDC_ASN1_VERSION, "ASN1 version:", "ASN1-Version:"},
    {-1, CVersionInfoPage::IDC_QADREL_VERSION, "QadrelService:", "QadrelService:"},
};

// The file's version; where there is none, why: no such file installed, or one without a
// version stamp.
std::string VersionOrWhyNot(std::string_view file) {
  // An empty version has two possible causes, and the search for the installed file tells them
  // apart: no path found means not installed, a path means the file has no version.
  const std::string version = CGenFuncs::GetFileVersion(file);
  if (!version.empty()) return version;
  return (platform::FindInstalledFile(file).empty() ? UiText("not installed", "nicht installiert")
                                                    : UiText("no version", "keine Version"))
      .toStdString();
}

// The rows that are never filled are created hidden.
bool NeverShown(int valueId) {
  return valueId == CVersionInfoPage::IDC_KX2_VERSION ||
         valueId == CVersionInfoPage::IDC_LIB2_VERSION;
}

}  // namespace

CVersionInfoPage::CVersionInfoPage() : PropertyPage("Version") {
  setObjectName(QString::number(IDD));
  auto* layout = new QVBoxLayout(this);
  auto* product = new QGroupBox(this);
  auto* productLayout = new QGridLayout(product);
  productLayout->addWidget(new QLabel("TAPI Service Provider", product), 0, 0, 1, 2);
  productLayout->addWidget(new QLabel(UiText("Product version:", "Produkt-Version:")), 1, 0);
  productVersion_ = widgets::SetControlId(new QLabel("?", product), IDC_PRODUCT_VERSION);
  productLayout->addWidget(productVersion_, 1, 1);
  layout->addWidget(product);

  auto* files = new QGroupBox(this);
  auto* filesLayout = new QGridLayout(files);
  int row = 0;
  for (const VersionRow& r : kRows) {
    auto* label = new QLabel(UiText(r.english, r.german), files);
    // Only labels that are looked up later get an id; the LIB3 label needs one because it can be
    // hidden after creation.
    if (r.labelId != -1) widgets::SetControlId(label, r.labelId);
    auto* value = widgets::SetControlId(new QLabel("?", files), r.valueId);
    filesLayout->addWidget(label, row, 0);
    filesLayout->addWidget(value, row, 1);
    if (NeverShown(r.valueId)) {
      label->setVisible(false);
      value->setVisible(false);
    }
    // Hidden rows use up a grid row too, so the numbering simply follows the table.
    ++row;
  }
  filesLayout->setColumnStretch(1, 1);
  layout->addWidget(files);
  layout->addStretch(1);
}

bool CVersionInfoPage::OnInitDialog() {
  PropertyPage::OnInitDialog();
  QFont bold = productVersion_->font();
  bold.setBold(true);
  bold.setPixelSize(12);
  productVersion_->setFont(bold);

  provider::CXeltReg& store = CSettings::GetInstance()->Store();
  // Stays empty when the store has no such value; the version of the provider file then takes its
  // place.
  std::string product;
  store.ReadRegString("ITILVersion", product);
  productVersionText_ = product.empty() ? VersionOrWhyNot(kProviderFile) : product;
  // Moves the text into the label through DoDataExchange, so productVersionText_ has to be set
  // before.
  UpdateData(false);

  // Pairs each value label with the file it describes. The cast below relies on these ids
  // belonging to the QLabels made in the constructor.
  const struct {
    int id;
    std::string_view file;
  } files[] = {{IDC_TSP_VERSION, kProviderFile},    {IDC_UI_VERSION, kUiLibraryFile},
               {IDC_KX3_VERSION, kKavex3File},      {IDC_KXV_VERSION, kKavexVFile},
               {IDC_ASN1_VERSION, kLinkServerFile}, {IDC_QADREL_VERSION, kQadrelServiceFile}};
  for (const auto& f : files) {
    static_cast<QLabel*>(GetDlgItem(f.id))
        ->setText(QString::fromStdString(VersionOrWhyNot(f.file)));
  }
  const QString lib3 = QString::fromStdString(store.m_strAsnel3Version);
  static_cast<QLabel*>(GetDlgItem(IDC_LIB3_VERSION))->setText(lib3);
  // Without a stored version the label goes too; its value is an empty text by then, so nothing of
  // the row can be seen.
  if (lib3.isEmpty()) GetDlgItem(IDC_LIB3_LABEL)->setVisible(false);
  return true;
}

// The product version is the one value exchanged this way; the other labels are set directly.
void CVersionInfoPage::DoDataExchange(widgets::DataExchange& dx) {
  widgets::ExchangeText(dx, IDC_PRODUCT_VERSION, productVersionText_);
}

}  // namespace korvane::provider_ui
