/*
 * Carries one run from the argument check to the exit code. RunZimbrel settles the mode, makes the
 * WOW64 test, opens or creates the key and checks the right to write the registry, in that order,
 * before Backup or Restore touches the backup file. From the key on, a step that fails prints its
 * message and pauses through the shared Session before it hands its code up, so the caller just
 * returns that code.
 */
#include "korvane/zimbrel/zimbrel.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "file_checks.h"
#include "korvane/platform/locations.h"
#include "korvane/platform/registry.h"
#include "korvane/platform/system_message.h"
#include "korvane/tools/ascii_case.h"
#include "korvane/tools/wow64.h"

namespace korvane::zimbrel {
namespace {

using platform::RegKey;

enum class Mode { Backup, Restore };

// One run's console: every failure prints its line, the system's text of the error and
// waits for Enter in pause mode.
class Session {
 public:
  Session(tools::Console& console, bool pause) : console_(console), pause_(pause) {}

  tools::Console& console() { return console_; }

  void PrintErrorText(std::uint32_t error) {
    const std::string text(platform::SystemMessageText(error));
    console_.Printf("%s\n", text.c_str());
  }

  void Pause() {
    if (!pause_) return;
    console_.Print("\nPress <CR> to quit\n");
    console_.WaitForCharacter();
  }

  int Fail(int exitCode, std::uint32_t error) {
    PrintErrorText(error);
    Pause();
    return exitCode;
  }

 private:
  tools::Console& console_;
  bool pause_;
};

// Goes on after a failed test as if this were no 64-bit kernel; false under WOW64.
bool PassWow64Test(Session& session) {
  const tools::Wow64Test test = tools::TestWow64();
  tools::Console& console = session.console();
  if (test.failed) {
    const std::string text(platform::SystemMessageText(test.error));
    console.Printf("IsWow64Process() failed with error code 0x%08lx (%lu)\n%s\n\n",
                   static_cast<unsigned long>(test.error), static_cast<unsigned long>(test.error),
                   text.c_str());
    console.Print("Press <CR> to continue\n");
    // This wait does not ask pause_, so it happens even in a run with a single argument.
    console.WaitForCharacter();
    return true;
  }
  if (test.wow64) {
    console.Print("Running on WOW64\n\n");
    console.Print("ERROR: You are using the 32-bit version of this tool on a 64-bit OS.\n\n");
    return false;
  }
  return true;
}

// The backup and restore privileges; each stands for the right to write the registry store.
int EnablePrivileges(Session& session) {
  struct Privilege {
    const char* failure;
    int exitCode;
  };
  constexpr Privilege kPrivileges[] = {
      {"\n\nERROR: SetPrivilege(SE_BACKUP_NAME) failed\n", kNoBackupPrivilege},
      {"\n\nERROR: SetPrivilege(SE_RESTORE_NAME) failed\n", kNoRestorePrivilege},
  };
  for (const Privilege& privilege : kPrivileges) {
    // Both rows ask the same question, so a missing right already shows at the first one: the run
    // ends with 81001 in restore mode too.
    if (const std::uint32_t error = CheckRegistryWriteRight(); error != 0) {
      session.console().Print("The token does not have the specified privilege. \n");
      session.console().Print(privilege.failure);
      return session.Fail(privilege.exitCode, error);
    }
  }
  return kSuccess;
}

int Restore(Session& session, const RegKey& key, const std::filesystem::path& file) {
  std::uint32_t error = CheckRestorableFile(file);
  // The key is touched only after the file has passed its check. Both kinds of failure share one
  // message and exit code; the system's error text tells them apart.
  if (error == 0) error = static_cast<std::uint32_t>(key.RestoreFromFile(file));
  if (error != 0) {
    session.console().Printf("\n\nERROR: copying file %s to HKLM\\%s failed\n", file.c_str(),
                             kProviderKey);
    return session.Fail(kRestoreFailed, error);
  }
  // The file goes only after the key is back, so a failed restore can be repeated. When just the
  // deletion fails, the key has already been restored although the run ends with 41004.
  if (::unlink(file.c_str()) != 0) {
    // errno is read before the printing below, which may change it.
    const std::uint32_t reason = platform::WindowsErrorFromErrno(errno);
    session.console().Printf("\n\nERROR: deleting file %s failed\n", file.c_str());
    return session.Fail(kDeleteAfterRestoreFailed, reason);
  }
  return kSuccess;
}

// The new backup is written beside the old one and takes its place only once it is whole,
// so a failed save leaves the old backup as it was.
int Backup(Session& session, const RegKey& key, const std::filesystem::path& file) {
  // Comes before the check, which needs the directory to exist: without it a first backup would
  // have nowhere to write.
  platform::CreateDirectories(file.parent_path());
  if (const std::uint32_t error = CheckReplaceableFile(file); error != 0) {
    session.console().Printf("\n\nINFO: deleting file %s failed\n", file.c_str());
    session.PrintErrorText(error);
    session.Pause();
    // A missing old file is the normal case of a first backup: the INFO line and the pause still
    // happen, then the save goes on. Other errors end the run before anything is written.
    if (error != platform::ERROR_FILE_NOT_FOUND) return kDeleteOldBackupFailed;
  }
  std::filesystem::path fresh = file;
  // += appends to the name itself, where /= would start a new path component. The new file thus
  // lies in the same directory as the old one, and rename can replace the old one in a single
  // step.
  fresh += ".new";
  ::unlink(fresh.c_str());  // left by a run that ended before its rename
  std::uint32_t error = static_cast<std::uint32_t>(key.SaveToFile(fresh));
  if (error == 0 && std::rename(fresh.c_str(), file.c_str()) != 0) {
    // Saved before the unlink below, which may overwrite errno.
    error = platform::WindowsErrorFromErrno(errno);
    ::unlink(fresh.c_str());
  }
  if (error != 0) {
    session.console().Printf("\n\nERROR: copying registry HKLM\\%s to file %s failed\n",
                             kProviderKey, file.c_str());
    return session.Fail(kSaveFailed, error);
  }
  return kSuccess;
}

}  // namespace

std::filesystem::path BackupFilePath() {
  return platform::WindowsDirectory() / "System32" / "Xelt_3rd-RegistryBackup";
}

int RunZimbrel(const std::vector<std::string>& args, tools::Console& console) {
  // The second argument's text is not looked at: its presence alone turns pause mode on.
  Session session(console, args.size() > 1);
  if (args.empty()) {
    console.Print("ERROR: No argument specified. Usage: Zimbrel backup|restore\n\n");
    session.Pause();
    return kNoArgument;
  }
  Mode mode;
  if (tools::SameIgnoringAsciiCase(args[0], "restore")) {
    mode = Mode::Restore;
  } else if (tools::SameIgnoringAsciiCase(args[0], "backup")) {
    mode = Mode::Backup;
  } else {
    console.Print("ERROR: Unknown argument specified. Usage: Zimbrel backup|restore\n\n");
    session.Pause();
    return kUnknownArgument;
  }
  if (!PassWow64Test(session)) {
    session.Pause();
    return kWow64;
  }
  console.Printf("Running on %s\n\n", tools::PlatformName().c_str());

  RegKey key;
  // Create rather than Open: a missing key is made, so a backup of it holds an empty key and a
  // restore has a key to work on.
  if (const auto status = RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProviderKey, &key);
      status != platform::ERROR_SUCCESS) {
    console.Printf("\n\nERROR: no write access to registry: HKLM\\%s\n", kProviderKey);
    return session.Fail(kNoKeyAccess, static_cast<std::uint32_t>(status));
  }
  const std::filesystem::path file = BackupFilePath();
  if (const int failed = EnablePrivileges(session); failed != kSuccess) return failed;

  const int result =
      mode == Mode::Restore ? Restore(session, key, file) : Backup(session, key, file);
  key.Close();
  // The failed step has already printed and paused; a second Pause here would make the user press
  // Enter twice.
  if (result != kSuccess) return result;
  console.Print("\nZimbrel has completed successfully.\n");
  session.Pause();
  return kSuccess;
}

}  // namespace korvane::zimbrel
