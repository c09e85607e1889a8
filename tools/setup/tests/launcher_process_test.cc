// korvane-setup as a process: a copy of it in a folder of its own with the Setup.ini it
// reads, started from another current directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "korvane/process_testing/child_process.h"
#include "korvane/testing/temp_root.h"
#include "korvane/tools/wow64.h"

namespace korvane::setup {
namespace {

namespace fs = std::filesystem;

// The launcher starts the entry of the machine's kernel.
const bool kKernel64 = tools::Is64BitKernel(tools::TestWow64().wow64);
// A program path relative to the current directory, expected when no Setup.ini is found.
const std::string kDefaultProgram = kKernel64 ? "x64/Setup.exe" : "Win32/Setup.exe";
// The entry the launcher has to read on this kernel; kOtherValueName is the one it has to ignore.
// Choosing them at run time lets the same tests hold on 32- and 64-bit kernels.
const std::string kValueName = kKernel64 ? "PathAndName64bit" : "PathAndName32bit";
const std::string kOtherValueName = kKernel64 ? "PathAndName32bit" : "PathAndName64bit";

// Keeps the launcher's folder (media) apart from the current directory (work), so that a file
// looked up in the wrong one of the two changes the result.
class SetupProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(media_);
    fs::create_directories(work_);
    fs::copy_file(KORVANE_SETUP_PROGRAM, program_);
    // The current directory belongs to the whole process. It is kept here and put back in
    // TearDown, or later tests would start inside this test's folder.
    previous_ = fs::current_path();
    fs::current_path(work_);
  }
  void TearDown() override { fs::current_path(previous_); }

  // A program that writes its current directory, its name and its argument count.
  fs::path Installer(const fs::path& file) {
    fs::create_directories(file.parent_path());
    // The script writes to a .tmp file and renames it at the end, so the marker never shows up
    // half written.
    std::ofstream(file) << "#!/bin/sh\n{ pwd; echo \"$0\"; echo \"$#\"; echo done; } > "
                        << marker_.string() << ".tmp && mv " << marker_.string() << ".tmp "
                        << marker_.string() << "\n";
    fs::permissions(file, fs::perms::owner_all);
    return file;
  }

  int RunLauncher() { return testing::RunChild({program_.string()}, output_); }

  // Waits for the closing "done" line first, so the result does not depend on the started program
  // finishing before the launcher does.
  std::string StartedWith() {
    EXPECT_TRUE(testing::WaitForText(marker_, "done\n"));
    return testing::ReadWholeFile(marker_);
  }

  // Members are initialised in the order of declaration: root_ has to stay ahead of the paths
  // built from it, and media_ ahead of program_.
  const fs::path root_ = testing::CurrentTestRoot();
  const fs::path media_ = root_ / "media";
  const fs::path work_ = root_ / "work";
  const fs::path program_ = media_ / "korvane-setup";
  const fs::path marker_ = root_ / "started";
  const fs::path output_ = root_ / "setup.out";
  fs::path previous_;
};

TEST_F(SetupProgram, WithoutSetupIniTheDefaultStartsRelativeToTheCurrentDirectory) {
  Installer(work_ / kDefaultProgram);
  EXPECT_EQ(RunLauncher(), 0);
  EXPECT_EQ(StartedWith(), work_.string() + "\n" + kDefaultProgram + "\n0\ndone\n");
  EXPECT_EQ(testing::ReadWholeFile(output_), "");
}

TEST_F(SetupProgram, ReadsTheSetupIniBesideItselfWhereverItIsStarted) {
  Installer(media_ / "disk 1" / "install.sh");
  Installer(work_ / "decoy.sh");
  // The value has backslashes and a blank in the folder name. The path expected below has forward
  // slashes and starts from work, from where ..\media leads back to the media folder.
  std::ofstream(media_ / "Setup.ini") << "[Setup]\r\n"
                                      << kValueName << "=..\\media\\disk 1\\install.sh\r\n"
                                      << kOtherValueName << "=decoy.sh\r\n";
  std::ofstream(work_ / "Setup.ini") << "[Setup]\n" << kValueName << "=decoy.sh\n";
  EXPECT_EQ(RunLauncher(), 0);
  EXPECT_EQ(StartedWith(), work_.string() + "\n../media/disk 1/install.sh\n0\ndone\n");
}

TEST_F(SetupProgram, MissingProgramIsReportedWithTheUsageAndFails) {
  EXPECT_EQ(RunLauncher(), 1);
  const std::string output = testing::ReadWholeFile(output_);
  // rfind from position 0 can match only at the very start, so a result of 0 means the output
  // begins with this text. The rest of the usage is left open.
  EXPECT_EQ(output.rfind("korvane-setup: cannot start " + kDefaultProgram +
                             ": The system cannot find the file specified. (error 2)\n"
                             "usage: korvane-setup ",
                         0),
            0u)
      << output;
}

}  // namespace
}  // namespace korvane::setup
