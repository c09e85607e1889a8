// The Control Panel entry: each message's answer and trace line, and the first-run
// defaults that the double click applies before the sheet opens.
#include <gtest/gtest.h>

#include <cstdio>

#include "applet_fixture.h"
#include "korvane/applet/first_run.h"
#include "korvane/applet/qvrui_app.h"
#include "korvane/cpl/cpl.h"

namespace korvane::applet {
namespace {

using testing::AppletTest;

struct MessageCase {
  const char* name;
  UINT message;
  LONG result;
  const char* trace;
};

// "select" gets the same answer and trace as the unknown message 77. CPL_INQUIRE is left to the
// next test because it fills a record.
constexpr MessageCase kMessages[] = {
    {"init", CPL_INIT, 1, "CPL_INIT \n"},    {"getcount", CPL_GETCOUNT, 1, "CPL_GETCOUNT \n"},
    {"select", CPL_SELECT, 1, "default \n"}, {"stop", CPL_STOP, 0, "CPL_STOP \n"},
    {"exit", CPL_EXIT, 0, "CPL_EXIT \n"},    {"newinquire", CPL_NEWINQUIRE, 1, "CPL_NEWINQUIRE \n"},
    {"unknown", 77, 1, "default \n"},
};

TEST(CplAppletTest, EveryMessageAnswersAndTraces) {
  CQVRUIApp::Instance();  // its construction has a line of its own
  for (const MessageCase& c : kMessages) {
    // A new capture for each message, so that its lines are exactly the two of this call.
    platform::TraceCaptureForTest trace;
    EXPECT_EQ(CQVRUIApp::Instance().CPlApplet(reinterpret_cast<HWND>(0xAB), c.message, 0, 0x10),
              c.result)
        << c.name;
    char call[96];
    // The message number is traced in hexadecimal: the unknown 77 must appear as 0x4D.
    std::snprintf(call, sizeof call,
                  "CQVRUIApp::CPlApplet(): hwndCPl=0xAB, uMsg=0x%X, lParam1=0x0, lParam2=0x10\n",
                  c.message);
    EXPECT_EQ(trace.Lines(),
              (std::vector<std::string>{std::string(call),
                                        std::string("CQVRUIApp::CPlApplet(): ") + c.trace}))
        << c.name;
  }
}

TEST(CplAppletTest, InquireFillsTheIdsAndKeepsTheData) {
  // 4711 is a marker in lData: the call must fill the three ids around it without clearing it.
  CPLINFO info{0, 0, 0, 4711};
  EXPECT_EQ(
      CQVRUIApp::Instance().CPlApplet(nullptr, CPL_INQUIRE, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.idIcon, 1000);
  EXPECT_EQ(info.idName, 102);
  EXPECT_EQ(info.idInfo, 103);
  EXPECT_EQ(info.lData, 4711);
  EXPECT_EQ(CQVRUIApp::Instance().CPlApplet(nullptr, CPL_INQUIRE, 0, 0), 0) << "no record";
}

class FirstRunTest : public AppletTest {};

TEST_P(FirstRunTest, TheFirstLoadSetsSystemAndLinkOnce) {
  struct Case {
    const char* modus;  // null: no value
    std::int64_t system;
  };
  // The order matters: the registry value stays set from one case to the next, so the case without
  // a value must come first. A missing value and "Tessival" both give system 5, only "Alone" gives
  // 6.
  const Case cases[] = {{nullptr, 5}, {"Tessival", 5}, {"Alone", 6}};
  for (const Case& c : cases) {
    // Without a row the next Load creates one again, which is the condition for the first-run
    // step.
    db.Execute("DELETE FROM QVR");
    if (c.modus != nullptr) SetRegistryString("Xelt_3rd", "Modus", c.modus);
    configdb::CQVRConfig first;
    first.iSystem = 9;  // what the row would get without the first-run step
    first.iLineUsage = 3;
    first.Load();
    ASSERT_TRUE(first.bRowCreated);
    EXPECT_TRUE(ApplyFirstRunDefaults(first));
    EXPECT_EQ(Scalar("SELECT iSystem FROM QVR WHERE cntBox = 0"), c.system);
    EXPECT_EQ(Scalar("SELECT iLineUsage FROM QVR WHERE cntBox = 0"), 9);
    EXPECT_FALSE(ApplyFirstRunDefaults(first)) << "once per row";

    // Neither value is one that the first-run step writes, so a wrong second run would show: 8
    // would turn into 5 or 6, and 2 into 9.
    db.Execute("UPDATE QVR SET iSystem = 8, iLineUsage = 2");
    configdb::CQVRConfig later;
    later.Load();
    EXPECT_FALSE(ApplyFirstRunDefaults(later));
    EXPECT_EQ(Scalar("SELECT iSystem FROM QVR WHERE cntBox = 0"), 8);
    EXPECT_EQ(Scalar("SELECT iLineUsage FROM QVR WHERE cntBox = 0"), 2);
  }
}

// One language is enough, since no displayed text is checked.
INSTANTIATE_TEST_SUITE_P(Languages, FirstRunTest, ::testing::Values(widgets::Language::English),
                         testing::LanguageName);

}  // namespace
}  // namespace korvane::applet
