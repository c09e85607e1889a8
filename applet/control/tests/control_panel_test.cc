// korvane-control as a process over a plug-in directory: what it lists, what it passes
// over, and an applet it does not know.
#include "korvane/control/control_panel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "korvane/process_testing/child_process.h"

namespace korvane::control {
namespace {

using korvane::testing::RunProgram;

// KORVANE_ROOT must be set, since a path cannot be built from a null pointer; the non-applet
// plug-in writes its mark under the same root.
std::filesystem::path Root() { return std::getenv("KORVANE_ROOT"); }

// A plug-in directory of the test's own: the applet, a copy of it that others may write, and
// a plug-in that is no applet.
std::filesystem::path PluginDirectoryForTest() {
  const auto dir = Root() / "plugins";
  std::filesystem::create_directories(dir);
  // Set explicitly so that the umask cannot leave the folder group-writable, which would make the
  // trust check refuse every file in it.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all |
                                        std::filesystem::perms::group_read |
                                        std::filesystem::perms::group_exec);
  // copy_file fails when the target exists, so each call needs a root without these files.
  std::filesystem::copy_file(KORVANE_QVRUI_PLUGIN, dir / "libkorvane-qvrui.so");
  std::filesystem::copy_file(KORVANE_QVRUI_PLUGIN, dir / "libkorvane-open.so");
  // The add option keeps the copied mode and turns on one more bit; the default would replace the
  // whole mode.
  std::filesystem::permissions(dir / "libkorvane-open.so", std::filesystem::perms::group_write,
                               std::filesystem::perm_options::add);
  std::filesystem::copy_file(KORVANE_NOT_AN_APPLET, dir / "libkorvane-other.so");
  return dir;
}

TEST(ControlPanelTest, ListsTheTrustedAppletsOfThePluginDirectory) {
  setenv("KORVANE_PLUGIN_DIR", PluginDirectoryForTest().c_str(), 1);
  const auto run = RunProgram({KORVANE_CONTROL});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("qvrui:0\tQVR Relay Service\tUser Interface for QVR Configuration\t"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("other"), std::string::npos) << run.out;
  // The mark is written by a constructor that runs on loading, so its absence shows the library
  // was never loaded, not merely left out of the list.
  EXPECT_FALSE(std::filesystem::exists(Root() / "loaded")) << "a plug-in that is no applet";
  EXPECT_EQ(run.out.find("open:0"), std::string::npos) << "group-writable";
  EXPECT_NE(run.err.find("libkorvane-open.so: not a trusted library path"), std::string::npos)
      << run.err;

  // The name lookup comes before the display check, so this run needs no display.
  const auto unknown = RunProgram({KORVANE_CONTROL, "nosuch"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("no applet 'nosuch'"), std::string::npos) << unknown.err;
  unsetenv("KORVANE_PLUGIN_DIR");
}

TEST(ControlPanelTest, AppletNamesComeFromTheFileName) {
  EXPECT_EQ(PluginName("/lib/korvane/libkorvane-qvrui.so"), "qvrui");
  EXPECT_EQ(PluginName("libfoo.so"), "foo");
  EXPECT_EQ(PluginName("plain.so"), "plain");

  ControlPanel panel;
  panel.Load(PluginDirectoryForTest());
  ASSERT_EQ(panel.applets().size(), 1u);
  EXPECT_EQ(panel.applets()[0].name, "QVR Relay Service");
  EXPECT_EQ(panel.Find("qvrui"), &panel.applets()[0]);
  EXPECT_EQ(panel.Find("qvrui:0"), &panel.applets()[0]);
  // One name is past the only index, three have nothing or a non-digit after the colon, 99999 has
  // more than four digits, and open was passed over by Load.
  for (const char* name : {"qvrui:1", "qvrui:", "qvrui:x", "qvrui:-1", "qvrui:99999", "open"}) {
    EXPECT_EQ(panel.Find(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace korvane::control
