// The main of a test program that needs a real desktop: its own Xvfb and openbox
// (desktop_session.h), a QApplication on them with the fixed style and font of the other UI
// tests, and a fresh temporary root for each test case. Where no desktop can be started
// the QApplication runs offscreen and the test cases skip (DesktopOrSkip).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "korvane/testing/temp_root.h"
#include "korvane/ui_testing/desktop_session.h"

namespace korvane::testing {
namespace {

DesktopSession* session = nullptr;
std::string absence;

}  // namespace

DesktopSession* TestDesktop() { return session; }
const std::string& NoTestDesktopReason() { return absence; }

// The X keyboard library reads its atom names past their ends (strndup of unterminated
// text), which AddressSanitizer's strict string checks stop before the first case: under
// the sanitizer the cases skip, the plain build runs them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace korvane::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  korvane::testing::InstallTempRootPerTest();
  // The desktop's files in a folder of the program's own, which outlives the test cases.
  std::string home = (std::filesystem::temp_directory_path() / "korvane-desktop-XXXXXX").string();
  if (mkdtemp(home.data()) == nullptr) home.clear();
  // Listing the cases (as the build does) needs no desktop.
  std::unique_ptr<korvane::testing::DesktopSession> desktop;
  if (korvane::testing::kUnderAddressSanitizer) {
    korvane::testing::absence = "the X libraries do not run under AddressSanitizer";
  } else if (!GTEST_FLAG_GET(list_tests)) {
    desktop = std::make_unique<korvane::testing::DesktopSession>(home);
  }
  if (desktop != nullptr && desktop->ready()) {
    setenv("DISPLAY", desktop->display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    korvane::testing::session = desktop.get();
  } else {
    if (desktop != nullptr) korvane::testing::absence = desktop->why();
    if (korvane::testing::absence.empty()) korvane::testing::absence = "only listing";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  int result = 0;
  {
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    QApplication::setFont(QFont("DejaVu Sans", 9));
    result = RUN_ALL_TESTS();
  }
  korvane::testing::session = nullptr;
  desktop.reset();
  std::error_code error;
  if (!home.empty()) std::filesystem::remove_all(home, error);
  return result;
}
