// The ACD page over a scripted ACD component registered as an in-process server and the
// scripted TAPI client library: the question, the figures, the TAPI state, the refresh
// timer and the two flags.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "fake_acd_component.h"
#include "fake_tapi32.h"
#include "korvane/platform/com.h"
#include "korvane/provider_ui/acd_component.h"
#include "korvane/provider_ui/drask_ui_page.h"
#include "korvane/provider_ui/ui_strings.h"
#include "sheet_fixture.h"

namespace korvane::provider_ui {
namespace {

using P = CDraskUIPage;

// Position that SetActivePage takes in OnAcdPage to bring up the ACD page.
constexpr int kAcd = 2;

// Opens a module the test reaches by a named script function, kept open for the test.
template <class Script>
Script* OpenScript(const char* path, const char* function, void** handle) {
  *handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  // A failure is only expected here, not asserted: ASSERT_* needs a function returning void. The
  // null result carries the failure to SetUp, which does assert.
  EXPECT_NE(*handle, nullptr) << ::dlerror();
  if (*handle == nullptr) return nullptr;
  // Loading the same file twice in a process yields the same module. The script got through this
  // handle is therefore the one that the registered server or the TAPI loader consults.
  auto* get = reinterpret_cast<Script* (*)()>(::dlsym(*handle, function));
  EXPECT_NE(get, nullptr) << function;
  return get != nullptr ? get() : nullptr;
}

class AcdPageTest : public ::testing::Test, protected testing::SheetFixture {
 protected:
  void SetUp() override {
    acd = OpenScript<testing::FakeAcdScript>(KORVANE_FAKE_ACD, "KorvaneFakeAcd", &acdHandle_);
    tapi32 = OpenScript<testing::FakeTapi32Script>(KORVANE_FAKE_TAPI32, "KorvaneFakeTapi32",
                                                   &tapiHandle_);
    // Both scripts are written through right below. They live in the modules, which can stay
    // loaded from one test to the next, so each test starts by resetting them.
    ASSERT_TRUE(acd != nullptr && tapi32 != nullptr);
    *acd = testing::FakeAcdScript();
    *tapi32 = testing::FakeTapi32Script();
    // Names the scripted library as the TAPI library, before any page is opened.
    platform::RegKey key;
    ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Telephony",
                                       &key),
              platform::ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("Tapi32Library", KORVANE_FAKE_TAPI32), platform::ERROR_SUCCESS);
  }
  void TearDown() override {
    // The counters lie in the modules' own memory, so they are read before the handles are closed.
    EXPECT_EQ(acd->alive, 0) << "every object released";
    EXPECT_EQ(tapi32->lineApps, 0) << "every line application shut down";
    ::dlclose(acdHandle_);
    ::dlclose(tapiHandle_);
  }

  // Not part of SetUp, so that a test can also start without a registered component.
  void RegisterComponent() {
    platform::InprocServerRegistration registration;
    registration.clsid = CLSID_AcdInfo;
    registration.description = "QadrelService ACD information";
    registration.module = KORVANE_FAKE_ACD;
    ASSERT_EQ(platform::RegisterInprocServer(registration), platform::S_OK);
  }

  // Runs the sheet on its ACD page.
  void OnAcdPage(const std::function<void(CDraskUIPage&)>& act) {
    // The sheet outlives its run. That lets the last check ask the page for its timer after the
    // sheet has ended, also when `act` left the timer running.
    CMainSheet sheet(IDS_SHEET_CAPTION, nullptr);
    RunSheet(sheet, [&] {
      ASSERT_TRUE(sheet.SetActivePage(kAcd));
      act(sheet.AcdPage());
    });
    EXPECT_EQ(sheet.AcdPage().RefreshTimer(), 0) << "the sheet's end stops the refreshing";
  }
  // The id must name a label or a line edit, the two kinds of control read here.
  QString Shown(CDraskUIPage& page, int id) {
    QWidget* control = page.GetDlgItem(id);
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    return qobject_cast<QLineEdit*>(control)->text();
  }

  testing::FixedLanguage language{widgets::Language::English};
  testing::FakeAcdScript* acd = nullptr;
  testing::FakeTapi32Script* tapi32 = nullptr;

 private:
  void* acdHandle_ = nullptr;
  void* tapiHandle_ = nullptr;
};

// The component is registered, so a count of 0 created objects comes from the answer No and not
// from a failed creation.
TEST_F(AcdPageTest, NoToTheQuestionTouchesNothing) {
  RegisterComponent();
  boxes.Answer(widgets::IDNO);
  OnAcdPage([&](CDraskUIPage& page) {
    page.OnLoadData();
    EXPECT_EQ(Texts(), std::vector<QString>{LoadUiString(IDS_ACD_START_QUESTION)});
    EXPECT_EQ(acd->created, 0);
    EXPECT_EQ(page.RefreshTimer(), 0);
  });
}

TEST_F(AcdPageTest, TheFiguresAndTheTapiStateOfTheService) {
  const struct {
    const char* name;
    std::int32_t established;
    tapi::LONG lineInitialize;
    const char* status;
    // The calls of one refresh. An established service (1) needs none, a failing lineInitialize is
    // not followed by lineShutdown, and a successful one is undone at once.
    std::vector<std::string> tapiCalls;
  } cases[] = {
      {"established", 1, 0, "TAPI-Established", {}},
      {"not initialisable",
       0,
       static_cast<tapi::LONG>(0x80000048),
       "Tapi not established. lineInitialize returns 0x80000048",
       {"lineInitialize"}},
      {"initialisable", 0, 0, "Tapi not established.", {"lineInitialize", "lineShutdown"}},
  };
  RegisterComponent();
  for (const auto& c : cases) {
    *acd = testing::FakeAcdScript{.groups = 4, .agents = 17, .tapiEstablished = c.established};
    // The ACD script is replaced whole for each case, which also restarts its count of created
    // objects. The TAPI script is kept, so its calls must be cleared.
    tapi32->calls.clear();
    tapi32->lineInitializeResult = c.lineInitialize;
    boxes.Answer(widgets::IDYES);
    OnAcdPage([&](CDraskUIPage& page) {
      EXPECT_FALSE(page.GetDlgItem(P::IDC_STATUS)->isEnabled());
      page.OnLoadData();
      EXPECT_EQ(Shown(page, P::IDC_GROUPS), "4") << c.name;
      EXPECT_EQ(Shown(page, P::IDC_AGENTS), "17") << c.name;
      EXPECT_EQ(Shown(page, P::IDC_STATUS), c.status) << c.name;
      EXPECT_TRUE(page.GetDlgItem(P::IDC_STATUS)->isEnabled()) << c.name;
      EXPECT_EQ(page.RefreshTimer(), P::kRefreshTimerId) << c.name;
      // Changed behind the open page: 17 stays on show until the timer fires and the figures are
      // read again.
      acd->agents = 18;
      page.FireRefreshTimerForTest();
      EXPECT_EQ(Shown(page, P::IDC_AGENTS), "18") << c.name;
      EXPECT_EQ(acd->created, 2) << "a new object for each refresh";
    });
    // The load and the timer each refresh once, so the calls of one refresh are expected twice, in
    // order.
    std::vector<std::string> twice = c.tapiCalls;
    twice.insert(twice.end(), c.tapiCalls.begin(), c.tapiCalls.end());
    EXPECT_EQ(tapi32->calls, twice) << c.name;
  }
}

TEST_F(AcdPageTest, AnUnreachableComponentIsSaidOnceAndStopsTheRefreshing) {
  boxes.Answer(widgets::IDYES);
  OnAcdPage([&](CDraskUIPage& page) {
    page.OnLoadData();  // not registered
    EXPECT_EQ(Texts().back(), LoadUiString(IDS_ACD_NOT_ACTIVE));
    EXPECT_EQ(page.RefreshTimer(), 0);

    // Registering while the sheet is open shows that a failed load can be repeated on the same
    // page.
    RegisterComponent();
    boxes.Answer(widgets::IDYES);
    page.OnLoadData();
    ASSERT_EQ(page.RefreshTimer(), P::kRefreshTimerId);
    // Now the object can be created but the call for the agents fails, which ends in the same
    // message.
    acd->agentsResult = platform::E_FAIL;
    page.FireRefreshTimerForTest();
    EXPECT_EQ(page.RefreshTimer(), 0);
    // The whole list shows that the timer's refresh asks no question: its failure adds one message
    // only.
    EXPECT_EQ(Texts(),
              (std::vector<QString>{
                  LoadUiString(IDS_ACD_START_QUESTION), LoadUiString(IDS_ACD_NOT_ACTIVE),
                  LoadUiString(IDS_ACD_START_QUESTION), LoadUiString(IDS_ACD_NOT_ACTIVE)}));
  });
}

TEST_F(AcdPageTest, BothFlagsGoBackToTheStoreTheHiddenOneUnchanged) {
  Store().m_bACDSignal = 0;
  Store().m_bACDFunction = 1;
  OnAcdPage([&](CDraskUIPage& page) {
    // Asks for visibility relative to the page, which does not depend on whether the sheet itself
    // is shown.
    EXPECT_FALSE(page.GetDlgItem(P::IDC_TAKE_OVER)->isVisibleTo(&page));
    auto* signal = qobject_cast<QCheckBox*>(page.GetDlgItem(P::IDC_SIGNAL_BUSY));
    // Goes from 0 to 1 as a user's click would, with the click signal that a plain setChecked does
    // not send.
    signal->click();
    EXPECT_EQ(settings->m_bModified, 1);
    ASSERT_TRUE(page.GetSheet()->PressButton(widgets::PSBTN_APPLYNOW));
  });
  EXPECT_EQ(Store().m_bACDSignal, 1);
  EXPECT_EQ(Store().m_bACDFunction, 1);
}

}  // namespace
}  // namespace korvane::provider_ui
