/*
 * Drives RunZimbrel in this process through string streams and checks exit code, exact output,
 * number of waits and what is left in the registry and the backup folder. The tests count on
 * starting without a backup file and without the provider's key; those that need values write them
 * through ProviderKey first. One helper forks instead, because giving up root's rights cannot be
 * undone in the test process, and sends the result back through a pipe.
 */
#include "korvane/zimbrel/zimbrel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "korvane/platform/registry.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/testing/temp_root.h"

namespace korvane::zimbrel {
namespace {

using platform::HKEY_LOCAL_MACHINE;
using platform::RegKey;

// These are the system texts for errors 2 and 5, each with the newline that PrintErrorText adds.
constexpr const char* kFileMissing = "The system cannot find the file specified.\n";
constexpr const char* kAccessDenied = "Access is denied.\n";

// The line naming the system the tool runs on, as uname tells it.
std::string RunningOn() {
  utsname system{};
  ::uname(&system);
  // Ends in a blank line, as the tool's own line does, so a test can put the rest of the expected
  // output directly behind it.
  return std::string("Running on ") + system.sysname + " " + system.machine + "\n\n";
}

// One in-process run: what it printed and how many characters it waited for.
struct Outcome {
  int code = 0;
  std::string output;
  int waits = 0;
};

Outcome RunTool(const std::vector<std::string>& args) {
  std::ostringstream out;
  // Sixteen newlines are more than a run here waits for. Each wait takes one character, so the
  // read position afterwards is the number of waits.
  std::istringstream in(std::string(16, '\n'));
  tools::Console console(out, in);
  Outcome outcome;
  outcome.code = RunZimbrel(args, console);
  outcome.output = out.str();
  // tellg answers -1 once the stream has failed, so a run that read past the sixteen characters
  // would not pass for one with a valid count.
  outcome.waits = static_cast<int>(in.tellg());
  return outcome;
}

RegKey ProviderKey() {
  RegKey key;
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function with a result
  // cannot do.
  EXPECT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, kProviderKey, &key), platform::ERROR_SUCCESS);
  return key;
}

std::string StringValue(const char* name) {
  std::string text;
  RegKey key;
  // A missing key and a missing value both give the marker, so a test can compare for absence as
  // for any other text.
  if (RegKey::Open(HKEY_LOCAL_MACHINE, kProviderKey, platform::RegAccess::Read, &key) != 0 ||
      key.QueryString(name, &text) != 0) {
    return "<none>";
  }
  return text;
}

std::string FileText(const std::filesystem::path& file) { return testing::ReadWholeFile(file); }

TEST(Zimbrel, CommandLinesThatDoNothing) {
  const std::string noArgument = "ERROR: No argument specified. Usage: Zimbrel backup|restore\n\n";
  const std::string unknown =
      "ERROR: Unknown argument specified. Usage: Zimbrel backup|restore\n\n";
  const std::string quit = "\nPress <CR> to quit\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string output;
    int waits;
  };
  // A near miss such as backupx counts as unknown because the whole word is compared. An empty
  // first argument is still an argument, so it gives 111 and not 11. The prompt and the one wait
  // appear just in the rows with a second argument.
  const Case cases[] = {
      {{}, kNoArgument, noArgument, 0},
      {{"save"}, kUnknownArgument, unknown, 0},
      {{"backupx"}, kUnknownArgument, unknown, 0},
      {{"restor", "pause"}, kUnknownArgument, unknown + quit, 1},
      {{"", "x"}, kUnknownArgument, unknown + quit, 1},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunTool(c.args);
    const std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(outcome.code, c.code) << label;
    EXPECT_EQ(outcome.output, c.output) << label;
    EXPECT_EQ(outcome.waits, c.waits) << label;
  }
  EXPECT_FALSE(std::filesystem::exists(BackupFilePath()));
}

TEST(Zimbrel, FirstBackupReportsTheMissingOldFileAndSucceeds) {
  ProviderKey().SetString("Modus", "3");
  // Capitals test the letter case rule, and the x turns pause mode on. The two waits are the one
  // after the INFO line about the missing old file and the one after the success line.
  const Outcome outcome = RunTool({"BACKUP", "x"});
  EXPECT_EQ(outcome.code, kSuccess);
  EXPECT_EQ(outcome.output, RunningOn() + "\n\nINFO: deleting file " + BackupFilePath().string() +
                                " failed\n" + kFileMissing +
                                "\nPress <CR> to quit\n"
                                "\nZimbrel has completed successfully.\n"
                                "\nPress <CR> to quit\n");
  EXPECT_EQ(outcome.waits, 2);
  EXPECT_NE(FileText(BackupFilePath()).find("\"Modus\"=\"3\""), std::string::npos);

  // Now the old file exists, so the INFO line is gone, and without a second argument nothing
  // waits.
  const Outcome second = RunTool({"backup"});
  EXPECT_EQ(second.code, kSuccess);
  EXPECT_EQ(second.output, RunningOn() + "\nZimbrel has completed successfully.\n");
  EXPECT_EQ(second.waits, 0);
}

TEST(Zimbrel, RestorePutsTheKeyBackAndConsumesTheFile) {
  RegKey key = ProviderKey();
  key.SetString("Modus", "3");
  RegKey sub;
  // A subkey two levels down shows that the backup takes in everything below the key, not just its
  // direct values.
  key.CreateSubKey("Nodes\\1", &sub);
  sub.SetDword("Port", 8503);
  ASSERT_EQ(RunTool({"backup"}).code, kSuccess);

  // One value is changed, one is added and a subtree is deleted. The restore must undo all three,
  // so it has to replace the key's content: a merge would leave Added behind.
  key.SetString("Modus", "5");
  key.SetString("Added", "later");
  key.DeleteTree("Nodes");
  const Outcome restored = RunTool({"Restore"});
  EXPECT_EQ(restored.code, kSuccess) << restored.output;
  EXPECT_EQ(StringValue("Modus"), "3");
  EXPECT_EQ(StringValue("Added"), "<none>");
  std::uint32_t port = 0;
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, std::string(kProviderKey) + "\\Nodes\\1",
                         platform::RegAccess::Read, &sub),
            platform::ERROR_SUCCESS);
  EXPECT_EQ(sub.QueryDword("Port", &port), platform::ERROR_SUCCESS);
  EXPECT_EQ(port, 8503u);
  EXPECT_FALSE(std::filesystem::exists(BackupFilePath()));

  // The first restore deleted the file, so CheckRestorableFile answers 2 and RestoreFromFile is
  // not called; Modus therefore keeps its value.
  const Outcome again = RunTool({"restore"});
  EXPECT_EQ(again.code, kRestoreFailed);
  EXPECT_EQ(again.output, RunningOn() + "\n\nERROR: copying file " + BackupFilePath().string() +
                              " to HKLM\\" + kProviderKey + " failed\n" + kFileMissing);
  EXPECT_EQ(StringValue("Modus"), "3");
}

TEST(Zimbrel, BackupOfAMissingKeyCreatesItEmpty) {
  // No ProviderKey call comes first: the key exists afterwards only because RunZimbrel creates it
  // before saving.
  ASSERT_EQ(RunTool({"backup"}).code, kSuccess);
  RegKey key;
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, kProviderKey, platform::RegAccess::Read, &key),
            platform::ERROR_SUCCESS);
  std::vector<std::string> names;
  key.ValueNames(&names);
  EXPECT_TRUE(names.empty());
  // Even without values the file must name the key.
  EXPECT_NE(FileText(BackupFilePath()).find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvane\\Xelt_3rd]"),
            std::string::npos);
}

TEST(Zimbrel, FailedSaveKeepsTheOldBackup) {
  ProviderKey().SetString("Modus", "3");
  ASSERT_EQ(RunTool({"backup"}).code, kSuccess);
  const std::string old = FileText(BackupFilePath());
  // A line the store cannot read: the key still opens, but no backup may lack the line.
  std::ofstream(platform::RegistryFileOf(HKEY_LOCAL_MACHINE), std::ios::app) << "garbage\n";

  // The save fails before the rename, so the old file has not been touched when its text is
  // compared below.
  const Outcome failed = RunTool({"backup"});
  EXPECT_EQ(failed.code, kSaveFailed);
  EXPECT_NE(
      failed.output.find("ERROR: copying registry HKLM\\SOFTWARE\\Korvane\\Xelt_3rd to file " +
                         BackupFilePath().string() +
                         " failed\n"
                         "The configuration registry database is corrupt.\n"),
      std::string::npos)
      << failed.output;
  EXPECT_EQ(FileText(BackupFilePath()), old);
  // The old backup must be the folder's single entry: a leftover .new file would fail here.
  for (const auto& entry : std::filesystem::directory_iterator(BackupFilePath().parent_path())) {
    EXPECT_EQ(entry.path(), BackupFilePath());
  }
}

TEST(Zimbrel, OldBackupThatCannotBeReplacedStopsTheBackup) {
  // A folder with something in it takes the backup's place. CheckReplaceableFile answers 5 for a
  // directory, and the run stops before the save, so the inner folder must survive.
  std::filesystem::create_directories(BackupFilePath() / "inside");
  const Outcome outcome = RunTool({"backup"});
  EXPECT_EQ(outcome.code, kDeleteOldBackupFailed);
  EXPECT_NE(outcome.output.find("INFO: deleting file " + BackupFilePath().string() + " failed\n" +
                                kAccessDenied),
            std::string::npos)
      << outcome.output;
  EXPECT_TRUE(std::filesystem::exists(BackupFilePath() / "inside"));
}

// A file that someone else could have written would plant registry values.
TEST(Zimbrel, RestoreRefusesAFileOthersCouldHaveWritten) {
  const std::filesystem::path file = BackupFilePath();
  struct Case {
    const char* what;
    std::function<void()> spoil;
    bool rootOnly = false;
  };
  // Each row spoils one condition of CheckRestorableFile. 0620 adds write for the group and 0602
  // for others; the folder row leaves the file itself alone. The link row points to the untouched
  // backup, so it is refused for being a link and not for its target.
  const Case cases[] = {
      {"group-writable file", [&] { ::chmod(file.c_str(), 0620); }},
      {"world-writable file", [&] { ::chmod(file.c_str(), 0602); }},
      {"world-writable folder", [&] { ::chmod(file.parent_path().c_str(), 0777); }},
      {"file of another user", [&] { ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0); }, true},
      {"link to a file",
       [&] {
         std::filesystem::rename(file, file.parent_path() / "elsewhere");
         std::filesystem::create_symlink(file.parent_path() / "elsewhere", file);
       }},
  };
  RegKey key = ProviderKey();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rootOnly && ::geteuid() != 0) continue;  // only root can give a file away
    // Clearing the folder removes the file, owner, link or mode left by the row before; the next
    // backup creates it anew.
    std::filesystem::remove_all(file.parent_path());
    key.SetString("Modus", "3");
    ASSERT_EQ(RunTool({"backup"}).code, kSuccess);
    // Serves as a marker: a restore that went through would turn it back into 3, so finding it
    // afterwards proves the key was left alone.
    key.SetString("Modus", "planted");
    c.spoil();
    const Outcome outcome = RunTool({"restore"});
    EXPECT_EQ(outcome.code, kRestoreFailed);
    EXPECT_NE(outcome.output.find(kAccessDenied), std::string::npos) << outcome.output;
    EXPECT_EQ(StringValue("Modus"), "planted");
    ::chmod(file.parent_path().c_str(), 0750);
  }
}

// Runs a zimbrel run in a child process whose user may not write the registry store (root's
// child becomes nobody) and returns what it printed and its exit code.
Outcome RunWithoutRegistryWriteRight(const std::vector<std::string>& args) {
  const std::filesystem::path store = platform::RegistryFileOf(HKEY_LOCAL_MACHINE);
  std::filesystem::path lock = store;
  // Names the file beside the store with .lock appended; its mode is opened to everyone below, so
  // the child can still open it after the switch of user.
  lock += ".lock";
  ::chmod(testing::CurrentTestRoot().c_str(), 0711);
  ::chmod(store.parent_path().c_str(), 0555);
  ::chmod(store.c_str(), 0644);
  ::chmod(lock.c_str(), 0666);
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    // Root passes write checks whatever the mode bits say, so the child must change user for the
    // 0555 folder to count. The group goes first: once the user id is given up, the process may no
    // longer change its groups.
    if (::geteuid() == 0 &&
        (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)) {
      ::_exit(99);
    }
    const Outcome outcome = RunTool(args);
    // The code stands on the first line and the tool's output follows as it is, for example 81001,
    // a newline, then the text. The number of waits is not sent.
    const std::string text = std::to_string(outcome.code) + "\n" + outcome.output;
    // The child leaves through _exit, which skips the exit handlers and stream buffers copied from
    // the test process. Status 98 means an incomplete write, 99 a failed change of user.
    ssize_t written = ::write(pipeFds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 98);
  }
  ::close(pipeFds[1]);
  std::string text;
  char chunk[4096];
  // read returns 0 only when no write end is open any more, which is why the parent closes its own
  // first. Reading to the end before waitpid also keeps the child from blocking on a full pipe.
  for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::chmod(store.parent_path().c_str(), 0700);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  Outcome outcome;
  const auto end = text.find('\n');
  // Without a newline no complete result arrived. The default code 0 then fails the caller's
  // comparison with kNoBackupPrivilege.
  if (end == std::string::npos) return outcome;
  outcome.code = std::stoi(text.substr(0, end));
  outcome.output = text.substr(end + 1);
  return outcome;
}

TEST(Zimbrel, WithoutTheRightToWriteTheRegistryTheBackupPrivilegeFails) {
  // Also makes sure the store exists before the helper changes its mode.
  ProviderKey().SetString("Modus", "3");
  // Restore is expected to end with the backup privilege's code as well, because EnablePrivileges
  // tests that row first in both modes.
  for (const char* mode : {"backup", "restore"}) {
    const Outcome outcome = RunWithoutRegistryWriteRight({mode});
    EXPECT_EQ(outcome.code, kNoBackupPrivilege) << mode;
    EXPECT_EQ(outcome.output,
              RunningOn() +
                  "The token does not have the specified privilege. \n"
                  "\n\nERROR: SetPrivilege(SE_BACKUP_NAME) failed\n"
                  "Not all privileges or groups referenced are assigned to the caller.\n")
        << mode;
  }
  // The right is checked before Backup creates or writes anything.
  EXPECT_FALSE(std::filesystem::exists(BackupFilePath()));
}

}  // namespace
}  // namespace korvane::zimbrel
