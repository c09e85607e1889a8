/*
 * Calls RunSetup in process, with string streams in place of the terminal and a Setup.ini that
 * names a program that does not exist. Both the quiet and the verbose run therefore end in a
 * failed start, and the tests compare the exit code, the two output texts and the number of waits
 * that RunTool collects.
 */
#include "korvane/setup/launcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "korvane/testing/temp_root.h"
#include "korvane/tools/wow64.h"

namespace korvane::setup {
namespace {

struct Outcome {
  int code = 0;
  std::string output;
  std::string errors;
  int waits = 0;
};

Outcome RunTool(const std::vector<std::string>& args, const std::filesystem::path& ini) {
  std::ostringstream out;
  std::ostringstream errors;
  // Sixteen line ends are more than the two waits a run is expected to make, so the input does not
  // run dry.
  std::istringstream in(std::string(16, '\n'));
  tools::Console console(out, in);
  Outcome outcome;
  outcome.code = RunSetup(args, ini, console, errors);
  outcome.output = out.str();
  outcome.errors = errors.str();
  // A wait consumes one line end, one character, so the read position equals the number of waits.
  // On a failed stream tellg would give -1.
  outcome.waits = static_cast<int>(in.tellg());
  return outcome;
}

// The entry of this machine's kernel names a missing program (the other one names a second).
std::filesystem::path IniNamingAMissingProgram() {
  const std::filesystem::path ini = testing::CurrentTestRoot() / "Setup.ini";
  const std::string root = testing::CurrentTestRoot().string();
  const bool kernel64 = tools::Is64BitKernel(tools::TestWow64().wow64);
  // On a 64-bit kernel PathAndName64bit gets missing\Setup.exe and PathAndName32bit gets
  // other\Setup.exe, on a 32-bit one the reverse. Reading the wrong entry would show in the
  // reported path. The temporary stream closes at the end of this statement, so the file is
  // complete before RunSetup reads it.
  std::ofstream(ini) << "[Setup]\nPathAndName" << (kernel64 ? "64" : "32") << "bit=" << root
                     << "\\missing\\Setup.exe\nPathAndName" << (kernel64 ? "32" : "64")
                     << "bit=" << root << "\\other\\Setup.exe\n";
  return ini;
}

// Quiet, the launcher never waits; a start that fails says why, with the usage, and fails.
TEST(SetupLauncher, QuietFailedStartSaysWhyAndFails) {
  // Forward slashes here, backslashes in the file: the path is expected in its converted form.
  const std::string path = testing::CurrentTestRoot().string() + "/missing/Setup.exe";
  const Outcome outcome = RunTool({}, IniNamingAMissingProgram());
  EXPECT_EQ(outcome.code, kStartFailed);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.errors, "korvane-setup: cannot start " + path +
                                ": The system cannot find the file specified. (error 2)\n" +
                                kUsage);
  EXPECT_EQ(outcome.waits, 0);
}

TEST(SetupLauncher, VerboseExplainsShowsThePathAndWaitsTwice) {
  const std::string path = testing::CurrentTestRoot().string() + "/missing/Setup.exe";
  const Outcome outcome = RunTool({"/v"}, IniNamingAMissingProgram());
  EXPECT_EQ(outcome.code, kStartFailed);
  // With /v the failure is told on the console, so the error stream stays empty; the exit code is
  // the same as in the quiet run.
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.output,
            "Setup Launcher for 32- and 64-bit Operating Systems\n\n"
            "Corresponding Setup.ini must be located in the same directory as this Setup.exe\n\n"
            "Corresponding Setup.ini must have a section [Setup]\n"
            "with values named PathAndName32bit and PathAndName64bit\n"
            "set to the paths and names of the executables to launch, e.g like this:\n"
            "[Setup]\nPathAndName32bit=Win32\\Setup.exe\nPathAndName64bit=x64\\Setup.exe\n\n"
            "If values cannot be read from Setup.ini then the defaults above will be used\n\n\n"
            "Running on " +
                tools::PlatformName() +
                "\n"
                "\nRetrieved executable path\\name is: " +
                path +
                "\n"
                "\nPress <Ctrl-C> to abort or <CR> to continue execution\n"
                "CreateProcess() failed with error code 0x00000002 (2)\n"
                "The system cannot find the file specified.\n\n"
                "Press <CR> to quit\n");
  // One wait comes before the start, after the path is shown, and one after the failure message.
  EXPECT_EQ(outcome.waits, 2);
}

}  // namespace
}  // namespace korvane::setup
