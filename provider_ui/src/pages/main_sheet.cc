/*
 * Runs the provider's settings as a property sheet whose pages, apart from the version page, share
 * one CSettings object and its store. On opening, the PC's own address is settled and the store
 * reloaded if needed, before the sheet is set up. OK and Apply press the framework's button first,
 * read the shared sheet result for a page's refusal, and then let SaveMainSheet write the store to
 * the database. Help works from the active page: its template number becomes a topic name, and the
 * store's system and language choose the help set.
 */
#include "korvane/provider_ui/main_sheet.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <exception>

#include "korvane/configdb/ip_address_text.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/locations.h"
#include "korvane/platform/trace.h"
#include "korvane/provider_config_db/database_back_end.h"
#include "korvane/provider_ui/about_dlg.h"
#include "korvane/provider_ui/drask_ui_page.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/node_ids_page.h"
#include "korvane/provider_ui/progress_dialog.h"
#include "korvane/provider_ui/settings.h"
#include "korvane/provider_ui/tsp_ui_page1.h"
#include "korvane/provider_ui/tsp_ui_page2.h"
#include "korvane/provider_ui/tsp_ui_page3.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/provider_ui/version_info_page.h"
#include "korvane/widgets/enter_ip_dialog.h"
#include "korvane/widgets/help_browser.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/process_launcher.h"
#include "korvane/widgets/sheet_result.h"
#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {
namespace {

// Context numbers of a page's help: the framework's resource base plus the page's template.
constexpr unsigned kHelpResourceBase = 0x20000;
constexpr unsigned kLineDevicesTemplate = 131, kNodesTemplate = 2006;

// An address that names no PC of its own.
bool NamesNoPc(const std::string& address) {
  // The text is turned into a number first, so one test serves both the stored string and the
  // address taken from the dialog.
  return !platform::IsUsableOwnAddress(configdb::IpStringToNumber(address));
}

// These are the system values page 1 stores for its two multi-node items, kTolvar (5) and kBrodmel
// (3); its other items store 2.
bool Multinode(std::int32_t system) { return system == 5 || system == 3; }

std::string SetupLanguage(const provider::CXeltReg& store) {
  std::string language;
  store.ReadRegString("SetupUserLng", language);
  return language;
}

}  // namespace

// Every page is built here, even those AddPages leaves out, so comparisons with the page pointers
// and calls into the Advanced page work in both forms of the sheet.
CMainSheet::CMainSheet(unsigned captionId, QWidget* parent, int selectPage)
    : PropertySheet(LoadUiString(captionId), parent, selectPage),
      settings_(*CSettings::GetInstance()),
      general_(std::make_unique<CTspUiPage1>(settings_)),
      lineDevices_(std::make_unique<CTspUiPage2>(settings_)),
      advanced_(std::make_unique<CTspUiPage3>(settings_)),
      acd_(std::make_unique<CDraskUIPage>(settings_)),
      version_(std::make_unique<CVersionInfoPage>()),
      nodes_(std::make_unique<CNodeIdsPage>(settings_)) {
  SetHasHelp(true);
}

CMainSheet::~CMainSheet() = default;

void CMainSheet::AddPages() {
  // A second call would add the same page objects to the sheet again.
  if (pagesAdded_) return;
  pagesAdded_ = true;
  // With -1 the full sheet is built; any other value gives a short sheet of line devices and
  // version, and goes to the line devices page as its preselection.
  if (preselected_ == -1) {
    AddPage(*general_);
    AddPage(*advanced_);
    AddPage(*acd_);
    AddPage(*nodes_);
    AddPage(*lineDevices_);
    // The General page needs the sheet to switch the nodes tab and to refresh the Advanced page.
    // In the short sheet it is left without one.
    general_->SetSheet(this);
  } else {
    lineDevices_->Preselect(preselected_);
    AddPage(*lineDevices_);
  }
  AddPage(*version_);
}

void CMainSheet::EnableNodesTab(bool enable) {
  // The index is negative when the nodes page was not added, as in the short sheet.
  if (const int index = GetPageIndex(*nodes_); index >= 0) tabCtrl_.EnableTab(index, enable);
}

int CMainSheet::DoModal() {
  const int result = PropertySheet::DoModal();
  // This runs after the modal loop has ended, whichever way the sheet was closed, so a save
  // started from OK or Apply has finished before the database is closed.
  acd_->OnDestroy();
  settings_.Store().CloseDatabase();
  return result;
}

bool CMainSheet::OnInitDialog() {
  widgets::SetTopmost(*this);
  widgets::SetMessageBoxCaption("TSP");
  auto progress = std::make_unique<CProgressDialog>(this);
  progress->Create();
  progress->SetText(LoadUiString(IDS_INITIALISING));
  progress->SetPos(20);
  // The address comes before the base class call because it may reload the store that the pages
  // read. If the user gives none, the sheet ends with 0 and the progress dialog goes with its
  // unique_ptr.
  if (!EnsureOwnAddress()) {
    EndDialog(0);
    return true;
  }
  PropertySheet::OnInitDialog();
  tabCtrl_.InstallOnSheet(*this);
  progress->SetPos(40);
  AddInfoButton();
  // No work lies between these values; the bar just runs to its end.
  for (const int percent : {60, 80, 100}) progress->SetPos(percent);
  progress.reset();

  const provider::CXeltReg& store = settings_.Store();
  // m_bLoadFailed is tested first, so at most one message appears. Either case ends the sheet with
  // 0.
  if (store.m_bLoadFailed != 0) {
    widgets::AppMessageBox(LoadUiString(IDS_DATABASE_WRITE_FAILED));
    EndDialog(0);
  } else if (store.m_bLoaded == 0) {
    widgets::AppMessageBox(LoadUiString(IDS_DATABASE_READ_FAILED));
    EndDialog(0);
  }
  return true;
}

bool CMainSheet::EnsureOwnAddress() {
  provider::CXeltReg& store = settings_.Store();
  // Without the fallback flag the store keeps what it has loaded: no question is asked and no
  // second load is made.
  if (store.m_bIPFallback == 0) return true;
  std::string address;
  store.ReadRegString("IP_ADDRESS", address);
  if (NamesNoPc(address)) {
    widgets::CDlgEnterIP dialog(this);
    if (dialog.DoModal() != widgets::IDOK) return false;
    address = CGenFuncs::IPToString(dialog.m_dwIPAddress);
    // A blank control gives 0.0.0.0: the rows of no PC are to be chosen by it.
    if (NamesNoPc(address)) return false;
  }
  // The address must be preset before Load, which chooses its rows by it. The outcome is not
  // checked here; OnInitDialog reads the store's load flags later.
  provider::SetPresetIPAddress(store, address);
  store.Load();
  return true;
}

// Finds the button row by looking for the box layout that holds Apply. Items that are not layouts
// give null and are passed over; if no row is found, the sheet stays without an Info button.
void CMainSheet::AddInfoButton() {
  QPushButton* apply = GetButton(widgets::ID_APPLY_NOW);
  QBoxLayout* row = nullptr;
  for (int i = 0; i < layout()->count() && row == nullptr; ++i) {
    auto* candidate = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout());
    if (candidate != nullptr && candidate->indexOf(apply) >= 0) row = candidate;
  }
  if (row == nullptr) return;
  // The buttons sit at the right: one more of Apply's size right of it moves OK, Cancel
  // and Apply left by that much and takes Apply's former place.
  auto* info = widgets::SetControlId(new QPushButton("&Info", this), IDC_INFO);
  info->setFont(apply->font());
  // Qt makes push buttons in a dialog auto-default; switched off, Info does not become the default
  // button for Enter when it gets the focus.
  info->setAutoDefault(false);
  info->setFixedSize(apply->sizeHint());
  row->insertWidget(row->indexOf(apply) + 1, info);
  connect(info, &QPushButton::clicked, this, [this] { OnInfo(); });
}

void CMainSheet::OnInfo() { CAboutDlg(this).DoModal(); }

// bValid is set to 1 before the button is pressed, because a page that refuses its input sets it
// to 0 while the press is handled. It is set back to 1 at the end so that a refusal does not
// outlast this call. Unlike Apply, OK goes to SaveMainSheet only if something was modified.
void CMainSheet::OnOK() {
  widgets::CSheetResult& result = widgets::GetSheetResult();
  result.bValid = 1;
  const bool accepted = PressButton(widgets::PSBTN_OK);
  if (accepted && result.bValid != 0 && settings_.m_bModified != 0) SaveMainSheet(this);
  result.bValid = 1;
}

void CMainSheet::OnApplyNow() {
  widgets::CSheetResult& result = widgets::GetSheetResult();
  result.bValid = 1;
  const bool accepted = PressButton(widgets::PSBTN_APPLYNOW);
  // Apply calls the save even with m_bModified at 0; SaveMainSheet then writes without asking.
  if (accepted && result.bValid != 0) SaveMainSheet(this);
  result.bValid = 1;
}

const char* CMainSheet::TopicOfTemplate(unsigned pageTemplate) {
  switch (pageTemplate) {
    case CTspUiPage1::IDD:
      return "IDD_TSPUI_PAGE1";
    case CTspUiPage3::IDD:
      return "IDD_TSPUI_PAGE3";
    case CDraskUIPage::IDD:
      return "IDD_DRASK_UI_PAGE";
    case kNodesTemplate:
      return "IDD_NODEIDS";
    case kLineDevicesTemplate:
      return "IDD_TSPUI_PAGE2";
    default:
      return "IDD_VERSIONINFO";
  }
}

// The pages are told apart by pointer. No active page, like the version page, gives the version
// template.
unsigned CMainSheet::TemplateOfActivePage() const {
  const widgets::PropertyPage* page = GetActivePage();
  if (page == general_.get()) return CTspUiPage1::IDD;
  if (page == advanced_.get()) return CTspUiPage3::IDD;
  if (page == acd_.get()) return CDraskUIPage::IDD;
  if (page == nodes_.get()) return kNodesTemplate;
  if (page == lineDevices_.get()) return kLineDevicesTemplate;
  return CVersionInfoPage::IDD;
}

// With system 5, language folder DE and the General page active, the result names the DE folder,
// the QuarnMN help and the topic IDD_TSPUI_PAGE1.
std::string CMainSheet::HelpPage() const {
  const provider::CXeltReg& store = settings_.Store();
  const std::string language = widgets::HelpLanguageFolder(SetupLanguage(store));
  const std::string help = Multinode(store.m_iSystem)
                               ? "/QuarnMN/index.htm?single=true&context=tapiquarnmultinode"
                               : "/QuarnSN/index.htm?single=true&context=tapiquarnsinglenode";
  return "/Help/Palvex TAPI/" + language + help +
         "&topic=" + TopicOfTemplate(TemplateOfActivePage());
}

std::vector<std::string> CMainSheet::HelpCommand() const {
  return widgets::HelpPageCommand(HelpPage());
}

void CMainSheet::OnHelp() { widgets::ShowHelpPage(HelpCommand(), HelpPage()); }

std::filesystem::path CMainSheet::ContextHelpFile() const {
  const provider::CXeltReg& store = settings_.Store();
  // System 5 with German gives tapi_V_D.chm, system 2 with another language tapi_S_EN.chm.
  // ContextHelpPage takes these endings apart again, so both must change together.
  const char* system = store.m_iSystem == 5 ? "_V" : store.m_iSystem == 3 ? "_A" : "_S";
  const char* language = widgets::HelpLanguageFolder(SetupLanguage(store)) == "DE" ? "_D" : "_EN";
  return platform::WindowsDirectory() / "Help" / (std::string("tapi") + system + language + ".chm");
}

std::string CMainSheet::ContextHelpPage(const std::filesystem::path& file, unsigned context) {
  // "tapi" + "_V" | "_A" | "_S" + "_D" | "_EN" + ".chm": the HTML pages hold the same topics.
  const std::string name = file.stem().string();
  const bool multinode = name.starts_with("tapi_V") || name.starts_with("tapi_A");
  const std::string language = name.ends_with("_D") ? "DE" : "EN";
  // The mask drops the resource base: 0x20000 + 131 is 0x20083, which leaves 0x83, or 131, the
  // line devices template.
  return "/Help/Palvex TAPI/" + language +
         (multinode ? "/QuarnMN/index.htm?single=true&context=tapiquarnmultinode"
                    : "/QuarnSN/index.htm?single=true&context=tapiquarnsinglenode") +
         "&topic=" + TopicOfTemplate(context & 0xFFFF);
}

void CMainSheet::WinHelp(unsigned context) {
  const std::string page = ContextHelpPage(ContextHelpFile(), context);
  widgets::ShowHelpPage(widgets::HelpPageCommand(page), page);
}

void CMainSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    WinHelp(kHelpResourceBase + TemplateOfActivePage());
    event->accept();
    return;
  }
  PropertySheet::keyPressEvent(event);
}

// Asks only when something is modified. A refusal returns false and leaves both the flag and the
// store's values as they are; the flag is cleared only after Save has succeeded.
bool SaveMainSheet(QWidget* owner) {
  CSettings& settings = *CSettings::GetInstance();
  if (settings.m_bModified != 0 &&
      widgets::MessageBox(owner, LoadUiString(IDS_SAVE_QUESTION), widgets::MessageBoxCaption(),
                          widgets::MB_YESNO | widgets::MB_ICONQUESTION) != widgets::IDYES) {
    return false;
  }
  provider::CXeltReg& store = settings.Store();
  // Override cursors stack in Qt, so this needs its matching restore. Catching the exception below
  // lets the code reach it after a failed save too.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool saved = false;
  try {
    saved = store.Save(1);
  } catch (const std::exception& e) {
    platform::OutputDebugString(std::string("Xelt_3rd_UI: save failed: ") + e.what() + "\n");
    store.CloseDatabase();
  }
  QApplication::restoreOverrideCursor();
  if (!saved) {
    // The change stays marked: the next OK or the entry point's save asks again.
    widgets::MessageBox(owner, LoadUiString(IDS_SAVE_FAILED), widgets::MessageBoxCaption(),
                        widgets::MB_OK);
    return false;
  }
  settings.m_bModified = 0;
  return true;
}

}  // namespace korvane::provider_ui
