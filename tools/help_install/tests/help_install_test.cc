// korvane-help-install as a process, in the test's root: the pages land below the Windows
// directory and the desktop's opener found on PATH becomes the browser, unless only the
// pages are asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <utility>

#include "korvane/platform/locations.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/testing/temp_root.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Runs the real program as a child that inherits this process's environment, and keeps its output
// in a file below the test's root for Output to read.
class HelpInstallProgram : public ::testing::Test {
 protected:
  // Runs the program with a desktop opener first on PATH.
  int RunOnDesktop(std::vector<std::string> arguments) {
    const fs::path bin = root_ / "bin";
    fs::create_directories(bin);
    // The opener is an empty script; it only has to be found on PATH and be executable.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::string previous = path != nullptr ? path : "";
    ::setenv("PATH", (bin.string() + ":" + previous).c_str(), 1);
    // PATH is changed only around this call, so the stub comes before any opener of the machine
    // and later runs do not see it.
    const int code = Run(std::move(arguments));
    ::setenv("PATH", previous.c_str(), 1);
    return code;
  }
  int Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KORVANE_HELP_INSTALL_PROGRAM);
    return testing::RunChild(arguments, output_);
  }
  std::string Output() { return testing::ReadWholeFile(output_); }

  const fs::path root_ = testing::CurrentTestRoot();
  const fs::path output_ = root_ / "help-install.out";
};

TEST_F(HelpInstallProgram, InstallsThePagesAndRegistersTheOpenerOnPath) {
  const int code = RunOnDesktop({KORVANE_HELP_TREE});

  EXPECT_EQ(code, 0) << Output();
  // The full path below root_ proves that the stub was registered and not an opener installed on
  // the machine.
  EXPECT_NE(Output().find("browser: " + (root_ / "bin" / "xdg-open").string()), std::string::npos)
      << Output();
  // Two languages with three folders each: six index pages must exist.
  for (const char* language : {"EN", "DE"}) {
    for (const char* folder : {"QuarnSN", "QuarnMN", "Kedmar"}) {
      EXPECT_TRUE(fs::is_regular_file(platform::WindowsDirectory() / "Help" / "Palvex TAPI" /
                                      language / folder / "index.htm"))
          << language << "/" << folder;
    }
  }
}

TEST_F(HelpInstallProgram, PagesOnlyLeavesTheBrowserUnregistered) {
  // The opener is on PATH here too, so only the option can explain that no browser is registered.
  EXPECT_EQ(RunOnDesktop({"--pages-only", KORVANE_HELP_TREE}), 0) << Output();
  EXPECT_NE(Output().find("browser: none registered"), std::string::npos) << Output();
  EXPECT_TRUE(fs::is_regular_file(platform::WindowsDirectory() / "Help" / "Palvex TAPI" / "EN" /
                                  "QuarnMN" / "index.htm"));
}

TEST_F(HelpInstallProgram, AnswersHelpAndRefusesBadArguments) {
  EXPECT_EQ(Run({"--help"}), 0);
  // rfind from position 0 matches only at the very start of the output.
  EXPECT_EQ(Output().rfind("usage: korvane-help-install", 0), 0u);
  EXPECT_FALSE(fs::exists(platform::WindowsDirectory() / "Help")) << "--help installs nothing";
  EXPECT_EQ(Run({"--bogus"}), 2);
  // A second tree is refused while the arguments are read, before the first is looked up, hence 2
  // and not 1.
  EXPECT_EQ(Run({"a", "b"}), 2);
  EXPECT_EQ(Run({"--pages-only", "a", "b"}), 2);
  // A single path is a valid argument, so the missing tree gives 1.
  EXPECT_EQ(Run({(root_ / "nowhere").string()}), 1);
}

}  // namespace
}  // namespace korvane
