/*
 * Leads an update from the command line to the closed window. StartUp backs up the installed
 * database, opens both databases and then either updates at once, with autostart, or enables Start
 * and waits for the user. EndProgram, thrown from any depth, is caught in StartUp and Start, where
 * End closes the connections and the window.
 */
#include "korvane/hormak/update_program.h"

#include "korvane/hormak/command_line.h"
#include "korvane/platform/locations.h"

namespace korvane::hormak {

void UpdateProgram::Step(const char* text) {
  host_.SetStatus(text);
  host_.AddTrace(text);
}

void UpdateProgram::End() {
  database_.CloseConnections();
  host_.CloseMainWindow();
}

void UpdateProgram::StartUp(std::string_view commandLine) {
  host_.EnableStart(false);
  try {
    RunStartUp(commandLine);
  } catch (const EndProgram&) {
    End();
  }
}

void UpdateProgram::RunStartUp(std::string_view commandLine) {
  const CommandLine options = ParseCommandLine(commandLine);
  if (options.help) {
    host_.Inform(kOptionsText);
    host_.CloseMainWindow();
    return;
  }
  if (options.autostart) {
    host_.RunUnattended();
    host_.EnableExit(false);
  }
  if (options.trace) host_.EnableTrace(false);
  database_.NewVersion = options.newVersion;
  if (options.trace) host_.ShowTraceWindow();
  host_.ShowMainWindow();

  Step("Searching Windows systemdirectory");
  database_.SystemDirectory = platform::SystemDirectory();
  Step("Backup database");
  const std::filesystem::path& directory = database_.SystemDirectory;
  const std::filesystem::path backup = directory / kBackupFile;
  // Asked only when a backup exists; a first run copies whatever is installed.
  if (std::filesystem::exists(backup) && IsAtNoKnownVersion(directory / kInstalledFile)) {
    // Left by an update that did not end, or damaged: the last backup is the good copy.
    host_.AddTrace("Database is at no known version: " + std::string(kBackupFile) +
                   " is kept as it is");
  } else if (database_.CopyDatabaseFile(directory / kInstalledFile, backup) != 0) {
    // Without a backup no database is opened; Start stays disabled.
    if (options.autostart) End();
    // StartUp has already disabled Start and ready_ is not set, so without autostart the window
    // stays open with nothing to start.
    return;
  }
  Step("Connect old database");
  database_.Attempt(ErrorPlace::StartUp, [&] { database_.OpenOldDatabase(); });
  Step("Connect new database");
  database_.Attempt(ErrorPlace::StartUp, [&] { database_.OpenNewDatabase(); });
  if (!options.autostart) {
    ready_ = true;
    host_.EnableStart(true);
    return;
  }
  database_.UpdateDatabase();
  End();
}

void UpdateProgram::Start() {
  if (!ready_) return;
  // Cleared before the update, so a second call during or after it does nothing.
  ready_ = false;
  host_.EnableStart(false);
  host_.EnableExit(false);
  try {
    database_.UpdateDatabase();
  } catch (const EndProgram&) {
    End();
    return;
  }
  // The window stays open after the update, so the connections are closed here and not left to
  // End.
  database_.CloseConnections();
  host_.EnableExit(true);
}

}  // namespace korvane::hormak
