/*
 * Chooses between two configured program paths by the kernel's width and spawns the chosen one.
 * RunSetup leads the run: it tests the system, reads the ini text, turns the value into a local
 * path and starts it. Errors travel as Windows error numbers, with 0 for success, so the system
 * test and the start share one way of printing a failure.
 */
#include "korvane/setup/launcher.h"

#include <spawn.h>
#include <sys/types.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>

#include "korvane/platform/system_message.h"
#include "korvane/setup/ini_file.h"
#include "korvane/tools/wow64.h"

// POSIX leaves this declaration to the program; it hands the launcher's environment to the new
// process.
extern char** environ;

namespace korvane::setup {
namespace {

// A file that cannot be opened gives an empty text, just like an empty file, and the lookup then
// falls back to the default path.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void PrintIntroduction(tools::Console& console) {
  console.Print("Setup Launcher for 32- and 64-bit Operating Systems\n\n");
  console.Print(
      "Corresponding Setup.ini must be located in the same directory as this Setup.exe\n\n");
  console.Printf(
      "Corresponding Setup.ini must have a section [%s]\nwith values named %s and %s\nset to "
      "the paths and names of the executables to launch, e.g like this:\n[%s]\n%s=%s\n%s=%s\n\n",
      kSection, kValue32, kValue64, kSection, kValue32, kDefault32, kValue64, kDefault64);
  console.Print(
      "If values cannot be read from Setup.ini then the defaults above will be used\n\n\n");
}

void PrintFailure(tools::Console& console, const char* call, std::uint32_t error) {
  // Copied into a string so that %s gets a text with a terminating zero.
  const std::string text(platform::SystemMessageText(error));
  // The casts match the %lx and %lu formats; error 2 prints as 0x00000002 (2).
  console.Printf("%s failed with error code 0x%08lx (%lu)\n%s\n\n", call,
                 static_cast<unsigned long>(error), static_cast<unsigned long>(error),
                 text.c_str());
}

// A failed test counts as not running on WOW64 and does not stop the launcher; only verbose mode
// reports it.
bool RunsOnWow64(tools::Console& console, bool verbose) {
  const tools::Wow64Test test = tools::TestWow64();
  if (test.failed && verbose) {
    PrintFailure(console, "IsWow64Process()", test.error);
    console.Print("Press <CR> to continue\n");
    console.WaitForCharacter();
  }
  return !test.failed && test.wow64;
}

// Starts the program without waiting for it: 0, or the Windows error number of the failure.
std::uint32_t Start(const std::string& path) {
  // The new program gets its own path as argv[0] and nothing else. The cast is needed because
  // posix_spawn takes pointers to non-const characters.
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno, so the result itself is
  // converted.
  const int error = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
  return platform::WindowsErrorFromErrno(error);
}

}  // namespace

std::filesystem::path IniFileBesideProgram() {
  std::error_code error;
  // On Linux this link names the running executable, however it was called.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without its own place the launcher reads no Setup.ini at all, never one of the
  // current directory.
  if (error || !program.is_absolute()) return {};
  return program.parent_path() / "Setup.ini";
}

int RunSetup(const std::vector<std::string>& args, const std::filesystem::path& iniFile,
             tools::Console& console, std::ostream& errors) {
  const bool verbose = !args.empty();
  if (verbose) PrintIntroduction(console);
  // Needed in quiet mode too, since the result helps to choose the entry below.
  const bool wow64 = RunsOnWow64(console, verbose);
  if (verbose) {
    console.Print(wow64 ? "Running on WOW64\n" : "Running on " + tools::PlatformName() + "\n");
  }
  // The entry for the machine's kernel, whatever the width of this build.
  const bool kernel64 = tools::Is64BitKernel(wow64);
  // Name and default are chosen by the same flag and must stay paired: a 64-bit kernel without a
  // PathAndName64bit value gets x64\Setup.exe, not the 32-bit default.
  std::string path = ReadIniValue(FileText(iniFile), kSection, kernel64 ? kValue64 : kValue32,
                                  kernel64 ? kDefault64 : kDefault32);
  // Done after the lookup so that the default is converted as well: x64\Setup.exe becomes
  // x64/Setup.exe.
  std::replace(path.begin(), path.end(), '\\', '/');
  if (verbose) {
    console.Printf("\nRetrieved executable path\\name is: %s\n", path.c_str());
    console.Print("\nPress <Ctrl-C> to abort or <CR> to continue execution\n");
    console.WaitForCharacter();
  }
  const std::uint32_t error = Start(path);
  // Success means that the process was started; its own exit status is not collected.
  if (error == 0) return 0;
  if (verbose) {
    PrintFailure(console, "CreateProcess()", error);
    console.Print("Press <CR> to quit\n");
    console.WaitForCharacter();
  } else {
    errors << "korvane-setup: cannot start " << path << ": " << platform::SystemMessageText(error)
           << " (error " << error << ")\n"
           << kUsage;
  }
  return kStartFailed;
}

}  // namespace korvane::setup
