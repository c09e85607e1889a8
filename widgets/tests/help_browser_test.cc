// The help: installing the pages and the desktop's opener as the browser, the command a Help
// button starts, and the message box when no help is installed.
#include "korvane/widgets/help_browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "korvane/platform/locations.h"
#include "korvane/platform/registry.h"
#include "korvane/testing/temp_root.h"
#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/widgets/language.h"

namespace korvane::widgets {
namespace {

namespace fs = std::filesystem;

// Names a page below the Windows directory. The folder name has a space and a query follows the
// file name, so both have to survive the way to the browser.
constexpr const char* kPage =
    "/Help/Palvex TAPI/EN/QuarnSN/index.htm?single=true&context=tapiquarnsinglenode"
    "&topic=IDD_GENERAL";

// Reads the whole file with its line ends. A file that cannot be opened gives an empty text, so a
// comparison fails instead of the read.
std::string ReadFile(const fs::path& file) {
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

// Makes PATH hold one folder of the test's own, so the openers found are those the test puts there
// and not the machine's.
class HelpBrowserTest : public ::testing::Test {
 protected:
  HelpBrowserTest() {
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the string getenv points to.
    if (path != nullptr) previousPath_ = path;
    fs::create_directories(bin_);
    ::setenv("PATH", bin_.c_str(), 1);
  }
  ~HelpBrowserTest() override { ::setenv("PATH", previousPath_.c_str(), 1); }

  // A stand-in opener on PATH that writes its arguments to `opened_`.
  fs::path StandIn(const char* name) {
    const fs::path program = bin_ / name;
    // The script writes one line per argument to a temporary file and then renames it, so once
    // opened_ exists its content is complete. mv has a full path because PATH holds only bin_. The
    // stream closes at the end of the statement, before the script can be run.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << opened_.string()
                           << ".tmp' && /bin/mv '" << opened_.string() << ".tmp' '"
                           << opened_.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    return program;
  }

  // Declared first, as the two paths below are built from it.
  const fs::path root_ = korvane::testing::CurrentTestRoot();
  const fs::path bin_ = root_ / "bin";
  const fs::path opened_ = root_ / "opened";
  std::string previousPath_;
};

// The setup's language chooses the help folder where it is set; else the user interface's.
TEST(HelpLanguageFolderTest, TheSetupLanguageElseTheUserInterfacesOwn) {
  const struct {
    const char* setup;
    Language ui;
    const char* folder;
  } cases[] = {
      {"D", Language::English, "DE"}, {"GB", Language::German, "EN"}, {"E", Language::German, "EN"},
      {"", Language::German, "DE"},   {"", Language::English, "EN"},
  };
  for (const auto& c : cases) {
    // Lives for one round of the loop, so each case has its own interface language.
    korvane::testing::FixedLanguage language{c.ui};
    EXPECT_EQ(HelpLanguageFolder(c.setup), c.folder) << '"' << c.setup << '"';
  }
}

TEST_F(HelpBrowserTest, InstallingRegistersTheDesktopOpenerWhichGetsTheAddress) {
  const fs::path opener = StandIn("xdg-open");
  StandIn("sensible-browser");
  ASSERT_TRUE(InstallHelp(KORVANE_HELP_TREE));
  EXPECT_EQ(RegisteredBrowser(), opener.string()) << "xdg-open before sensible-browser";
  EXPECT_TRUE(fs::is_regular_file(platform::WindowsDirectory() / "Help" / "Palvex TAPI" / "DE" /
                                  "Kedmar" / "index.htm"));

  ASSERT_TRUE(ShowHelpPage(HelpPageCommand(kPage), kPage));
  // The opener runs as a process of its own, so wait for its file, at most 500 times 10 ms, or
  // about 5 seconds.
  for (int i = 0; i < 500 && !fs::exists(opened_); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A single line means a single argument: the address was not split at the space.
  EXPECT_EQ(ReadFile(opened_), WindowsDirectoryAddress(kPage) + "\n");
  EXPECT_EQ(WindowsDirectoryAddress(kPage).rfind("file:///", 0), 0u);
}

TEST_F(HelpBrowserTest, TheOpenerRegisteredIsTheOneThereIsAndAValueSetStays) {
  const fs::path fallback = StandIn("sensible-browser");
  RegisterDesktopBrowser();
  EXPECT_EQ(RegisteredBrowser(), fallback.string());
  StandIn("xdg-open");
  RegisterDesktopBrowser();
  EXPECT_EQ(RegisteredBrowser(), fallback.string()) << "a registered browser is kept";

  // The registered value has to go first, or it would simply be kept.
  platform::RegDeleteTree(platform::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft");
  fs::remove_all(bin_);
  RegisterDesktopBrowser();
  EXPECT_EQ(RegisteredBrowser(), "") << "no opener, no value";
}

TEST_F(HelpBrowserTest, WithoutABrowserOrAPageTheUserIsToldThatNoHelpIsInstalled) {
  korvane::testing::FixedLanguage language{Language::German};
  korvane::testing::RecordingMessageBoxes boxes;
  korvane::testing::RecordingProcessLauncher launcher;
  // With no browser registered there is no command to build.
  EXPECT_TRUE(HelpPageCommand(kPage).empty());
  EXPECT_FALSE(ShowHelpPage(HelpPageCommand(kPage), kPage)) << "no browser";
  StandIn("xdg-open");
  RegisterDesktopBrowser();
  // Now there is a command, so the missing page alone causes the refusal.
  EXPECT_FALSE(ShowHelpPage(HelpPageCommand(kPage), kPage)) << "no page installed";
  ASSERT_TRUE(InstallHelpPages(KORVANE_HELP_TREE));
  EXPECT_TRUE(ShowHelpPage(HelpPageCommand(kPage), kPage));
  // One box for each of the two refusals; the call that succeeds shows none and accounts for the
  // one launch.
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "Es ist keine Hilfe installiert.");
  EXPECT_EQ(launcher.launches().size(), 1u);
}

}  // namespace
}  // namespace korvane::widgets
