// Zimbrel: saves the provider's registry key with everything below it to a backup file, or
// puts the key back from that file, for a reinstall that keeps the provider's settings.
//
// Command line: backup | restore (any letter case), optionally followed by anything, which
// makes the tool wait for Enter before it ends. It talks through console texts and its
// exit code (ZimbrelExit). A process's exit status keeps the low eight bits of a code,
// which still tell them all apart: 41003 ends the process with 171.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "korvane/tools/console.h"

namespace korvane::zimbrel {

// The key, below HKEY_LOCAL_MACHINE.
inline constexpr const char* kProviderKey = "SOFTWARE\\Korvane\\Xelt_3rd";

// There is no process token whose opening could fail (71001): the privileges are rights on
// the registry store.
enum ZimbrelExit : int {
  kSuccess = 0,
  kWow64 = 1,
  kNoArgument = 11,
  kUnknownArgument = 111,
  kNoKeyAccess = 1001,
  kSaveFailed = 41002,
  kRestoreFailed = 41003,
  kDeleteAfterRestoreFailed = 41004,
  kDeleteOldBackupFailed = 41005,
  kNoBackupPrivilege = 81001,
  kNoRestorePrivilege = 91001,
};

// <Windows directory>/System32/Xelt_3rd-RegistryBackup.
std::filesystem::path BackupFilePath();

// One run: `args` are the arguments after the program name. Returns the exit code.
int RunZimbrel(const std::vector<std::string>& args, tools::Console& console);

}  // namespace korvane::zimbrel
