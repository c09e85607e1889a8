// The Version page and the Info dialog: product version, file versions, the LIB3 row and
// the Info text with the provider's extension identity, in both languages.
#include <QLabel>
#include <QPlainTextEdit>
#include <filesystem>
#include <fstream>

#include "korvane/provider_ui/about_dlg.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/version_info_page.h"
#include "korvane/testing/temp_root.h"
#include "korvane/widgets/property_sheet.h"
#include "ui_test_support.h"

namespace korvane::provider_ui {
namespace {

using testing::SetProviderText;
using widgets::Language;
using P = CVersionInfoPage;

QString LabelText(QWidget& page, int id) {
  auto* label = testing::FindControl<QLabel>(page, id);
  return label != nullptr ? label->text() : QString("<none>");
}

class VersionDisplaysTest : public testing::ProviderUiTest,
                            public ::testing::WithParamInterface<Language> {
 protected:
  // The fixture's members are constructed before SetUp runs, so the case's language is already
  // chosen when the strings are installed and when a test builds its page.
  testing::FixedLanguage language{GetParam()};
};

TEST_P(VersionDisplaysTest, VersionPageShowsTheProductAndTheFiles) {
  // The LIB3 value is set before OnInitDialog, where the labels are checked straight afterwards.
  // No LIB2 value is set, which is why the LIB2 label is expected to be hidden below.
  SetProviderText("Asnel3.LIB", "3.1.4");
  CVersionInfoPage page;
  page.OnInitDialog();
  const QString notInstalled =
      GetParam() == Language::German ? "nicht installiert" : "not installed";
  EXPECT_EQ(LabelText(page, P::IDC_PRODUCT_VERSION), notInstalled)
      << "no ITILVersion: the provider file's, which is not installed here";
  EXPECT_TRUE(testing::FindControl<QLabel>(page, P::IDC_PRODUCT_VERSION)->font().bold());
  EXPECT_EQ(LabelText(page, P::IDC_KX3_VERSION), notInstalled) << "no such file";
  EXPECT_EQ(LabelText(page, P::IDC_LIB3_VERSION), "3.1.4");
  EXPECT_FALSE(page.GetDlgItem(P::IDC_LIB3_LABEL)->isHidden());
  EXPECT_TRUE(page.GetDlgItem(P::IDC_LIB2_LABEL)->isHidden());
  EXPECT_TRUE(page.GetDlgItem(P::IDC_KX2_VERSION)->isHidden());

  widgets::PropertySheet sheet(LoadUiString(IDS_SHEET_CAPTION));
  CVersionInfoPage shown;
  sheet.AddPage(shown);
  // The step is queued before DoModal is called, because the sheet is shown only then. It captures
  // the sheet by reference, which holds since the sheet outlives the call, and its IDCANCEL is the
  // answer that ends the dialog.
  runner.Then([&](widgets::Dialog&) {
    EXPECT_FALSE(testing::SaveScreenshot(sheet, "version-page").empty());
    return widgets::IDCANCEL;
  });
  sheet.DoModal();
}

// The versions come from the stamps of the installed files, found by the system's names:
// the provider module (libkorvane-xelt3rd.so) gives the TSP and the product version.
TEST_P(VersionDisplaysTest, VersionPageReadsTheStampsOfTheInstalledFiles) {
  const std::filesystem::path install = testing::CurrentTestRoot() / "install";
  std::filesystem::create_directories(install);
  // One stamped fixture is copied under two names, so the product, TSP and QADREL rows all expect
  // the same version. The KX3 file exists without a stamp and the KXV file is left out, which
  // covers the other two outcomes: a file with no version and a file not installed.
  std::filesystem::copy_file(KORVANE_STAMPED_FIXTURE, install / "libkorvane-xelt3rd.so");
  std::filesystem::copy_file(KORVANE_STAMPED_FIXTURE, install / "qadrelservice");
  { std::ofstream(install / "libkorvane-kavex3.so") << "no stamp"; }
  CVersionInfoPage page;
  page.OnInitDialog();
  const bool german = GetParam() == Language::German;
  EXPECT_EQ(LabelText(page, P::IDC_PRODUCT_VERSION), "3, 2, 9, 679");
  EXPECT_EQ(LabelText(page, P::IDC_TSP_VERSION), "3, 2, 9, 679");
  EXPECT_EQ(LabelText(page, P::IDC_QADREL_VERSION), "3, 2, 9, 679");
  EXPECT_EQ(LabelText(page, P::IDC_KX3_VERSION), german ? "keine Version" : "no version");
  EXPECT_EQ(LabelText(page, P::IDC_KXV_VERSION), german ? "nicht installiert" : "not installed");
}

TEST_P(VersionDisplaysTest, WithoutLib3ItsLabelGoes) {
  SetProviderText("ITILVersion", "2.0.7");
  CVersionInfoPage page;
  page.OnInitDialog();
  // The configured ITILVersion is what the page shows here; without it, the first test expects the
  // same label to read as not installed.
  EXPECT_EQ(LabelText(page, P::IDC_PRODUCT_VERSION), "2.0.7");
  EXPECT_EQ(LabelText(page, P::IDC_LIB3_VERSION), "");
  EXPECT_TRUE(page.GetDlgItem(P::IDC_LIB3_LABEL)->isHidden());
}

TEST_P(VersionDisplaysTest, InfoTextEndsWithTheExtensionIdentity) {
  const QString text = CAboutDlg::InfoText();
  // The ending is compared with the same literal in both languages, so the identity lines must
  // stay untranslated; only the opening words depend on the language.
  EXPECT_TRUE(
      text.endsWith("Extension Versions: 0x00018000, 0x00020000, 0x00030000, 0x00040000\n"
                    "Extension IDs 0,1,2,3: 0x3ab39627, 0x9fa111d3, 0xbd250050, 0x046786eb"))
      << text.toStdString();
  EXPECT_TRUE(text.startsWith(GetParam() == Language::German ? "Folgende Leistungsmerkmale"
                                                             : "The following features"));
  CAboutDlg dialog;
  runner.Then([&](widgets::Dialog& shown) {
    auto* edit = testing::FindControl<QPlainTextEdit>(shown, CAboutDlg::IDC_INFO_TEXT);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->toPlainText(), text);
    EXPECT_FALSE(testing::SaveScreenshot(shown, "info-dialog").empty());
    testing::Click(shown, widgets::IDOK);
    // The script passes on the result that the click on OK left in the dialog. The fallback of -1
    // makes the IDOK check below fail if the click set no result.
    return testing::ResultOr(static_cast<widgets::Dialog&>(shown), -1);
  });
  EXPECT_EQ(dialog.DoModal(), widgets::IDOK);
  EXPECT_EQ(dialog.m_strText, text);
}

INSTANTIATE_TEST_SUITE_P(Languages, VersionDisplaysTest,
                         ::testing::Values(Language::English, Language::German),
                         testing::CaseNames([](Language l) {
                           // These names become part of the test names, so they must be distinct
                           // and hold only characters that GoogleTest accepts there.
                           return l == Language::German ? "German" : "English";
                         }));

}  // namespace
}  // namespace korvane::provider_ui
