// korvane-reg: exports, imports and shows the registry of this system as REGEDIT4 text.
//
//   korvane-reg export KEY [FILE]   the text of KEY and everything below it
//   korvane-reg import FILE         merges a REGEDIT4 file
//   korvane-reg query KEY           the values of KEY, one line each
//
// Exit status: 0 done, 1 failed (one line on standard error says why), 2 bad arguments.
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "korvane/platform/registry.h"
#include "korvane/platform/system_message.h"

namespace korvane::platform {
namespace {

constexpr const char* kUsage =
    "usage: korvane-reg COMMAND ARGUMENTS\n"
    "\n"
    "Reads and changes the registry of this system, kept as REGEDIT4 text below\n"
    "$KORVANE_ROOT/registry (default /var/lib/korvane/registry).\n"
    "\n"
    "  korvane-reg export KEY [FILE]  writes the REGEDIT4 text of KEY and everything below\n"
    "                                 it to standard output, or to FILE: a new file that\n"
    "                                 only its owner may read, since values hold passwords\n"
    "  korvane-reg import FILE        merges the keys and values of a REGEDIT4 file into\n"
    "                                 the registry; a file with a faulty line changes nothing\n"
    "  korvane-reg query KEY          prints the values of KEY, one REGEDIT4 line each\n"
    "  korvane-reg --help             prints this text\n"
    "\n"
    "KEY is a full key name such as 'HKEY_LOCAL_MACHINE\\Software\\Korvane'; the roots are\n"
    "HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_USERS.\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 bad arguments.\n";

// The usage text repeats these values and main returns the first as a plain 1, so a change here
// has to be made there too.
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

// The reason must hold no line break, since each failure is promised to be one line. Returning the
// status lets callers report and leave in one statement.
int BadArguments(const std::string& why) {
  std::cerr << "korvane-reg: " << why << " (see korvane-reg --help)\n";
  return kBadArguments;
}

int Failed(const std::string& why) {
  std::cerr << "korvane-reg: " << why << "\n";
  return kFailed;
}

// The system's words for the error, else its number.
std::string Reason(LSTATUS status) {
  const std::string_view text = SystemMessageText(static_cast<std::uint32_t>(status));
  if (text.empty()) return "error " + std::to_string(status);
  return std::string(text) + " (error " + std::to_string(status) + ")";
}

// Words for a failed registry call, made to follow the key's name and a colon. The root serves
// only to find the registry file that some messages name; a status without its own case names that
// file and adds the system's text.
std::string ErrorText(LSTATUS status, RegRoot root) {
  switch (status) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_KEY_DELETED:
      return "no such key";
    case ERROR_ACCESS_DENIED:
      return "access denied";
    case ERROR_BADDB:
      return "its registry file " + RegistryFileOf(root).string() +
             " is damaged (the lines above say where)";
    case ERROR_INVALID_NAME:
      return "a key name no registry file can hold";
    case ERROR_DIRECTORY_NOT_SUPPORTED:
      return "its registry file " + RegistryFileOf(root).string() + " is a folder, not a file";
    default:
      return "its registry file " + RegistryFileOf(root).string() + ": " + Reason(status);
  }
}

struct KeyName {
  RegRoot root;
  std::string path;  // below the root
  std::string text;  // as given
};

// Splits at the first backslash: HKEY_USERS\A\B gives the root HKEY_USERS and the path A\B, and a
// name without a backslash is the root itself with an empty path. KeyName gives root no starting
// value, so use the key only after true.
bool ParseKeyName(const std::string& text, KeyName* key) {
  std::size_t cut = text.find('\\');
  key->text = text;
  // Without the test for npos, cut + 1 would wrap to 0 and the root's own name would become the
  // path.
  key->path = cut == std::string::npos ? "" : text.substr(cut + 1);
  return RegRootFromName(text.substr(0, cut), &key->root);
}

std::string NotAKey(const std::string& text) {
  return "'" + text + "' is not a key name: one starts with its root, such as HKEY_LOCAL_MACHINE";
}

// A null file means standard output, where the text is built whole before the first byte is
// written, so a failed export prints nothing there. With a file, the opened key does the writing
// itself.
int Export(const KeyName& key, const std::string* file) {
  if (file == nullptr) {
    std::string text;
    LSTATUS status = RegExportText(key.root, key.path, &text);
    if (status != ERROR_SUCCESS) return Failed(key.text + ": " + ErrorText(status, key.root));
    // The flush comes before the check because a full disk or closed output may show only when the
    // buffered text is really written.
    std::cout << text << std::flush;
    if (!std::cout) return Failed("cannot write the standard output");
    return 0;
  }
  // Opening the key as a step of its own keeps a missing key apart from an output file that cannot
  // be written, and fails before that file is touched.
  RegKey opened;
  LSTATUS status = RegKey::Open(key.root, key.path, RegAccess::Read, &opened);
  if (status != ERROR_SUCCESS) return Failed(key.text + ": " + ErrorText(status, key.root));
  status = opened.SaveToFile(*file);
  switch (status) {
    case ERROR_SUCCESS:
      return 0;
    // These two still concern the key being read, so the message names the key; the cases below
    // blame the output file.
    case ERROR_BADDB:
    case ERROR_KEY_DELETED:
      return Failed(key.text + ": " + ErrorText(status, key.root));
    case ERROR_ALREADY_EXISTS:
      return Failed(*file + ": exists already (export writes a new file)");
    default:
      return Failed(*file + ": cannot write it: " + Reason(status));
  }
}

int Import(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Failed(file + ": cannot read it: " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Failed(file + ": cannot read it");
  std::string problem;
  LSTATUS status = RegImportText(text.str(), &problem);
  if (status == ERROR_SUCCESS) return 0;
  // Here the problem text describes the faulty line. For the other failures below it is read as
  // the name of a root instead, to find which registry file to name.
  if (status == ERROR_INVALID_DATA) return Failed(file + ": " + problem + "; nothing imported");
  // A starting value is needed because the result of RegRootFromName is not checked.
  RegRoot root = RegRoot::LocalMachine;
  RegRootFromName(problem, &root);
  return Failed(problem + ": " + ErrorText(status, root));
}

// Lists the value names first and then reads each one, so a value can vanish in between; that one
// is skipped and the rest are still printed.
int Query(const KeyName& key) {
  RegKey opened;
  LSTATUS status = RegKey::Open(key.root, key.path, RegAccess::Read, &opened);
  std::vector<std::string> names;
  if (status == ERROR_SUCCESS) status = opened.ValueNames(&names);
  if (status != ERROR_SUCCESS) return Failed(key.text + ": " + ErrorText(status, key.root));
  // Collected and printed only at the end, so a failure halfway leaves standard output empty.
  std::string lines;
  for (const std::string& name : names) {
    RegValue value;
    status = opened.QueryValue(name, &value);
    if (status == ERROR_FILE_NOT_FOUND) continue;  // deleted meanwhile
    if (status != ERROR_SUCCESS) return Failed(key.text + ": " + ErrorText(status, key.root));
    lines += RegValueText(name, value) + "\n";
  }
  std::cout << lines << std::flush;
  if (!std::cout) return Failed("cannot write the standard output");
  return 0;
}

// Takes the arguments without the program's name. The command, the operand count and the key name
// are checked in that order before any registry call, so status 2 means that nothing was read or
// changed.
int Run(const std::vector<std::string>& args) {
  if (args.empty()) return BadArguments("no command given");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  // Cannot wrap below zero: an empty list has returned above.
  std::size_t operands = args.size() - 1;
  // Import goes first because its operand is a file, while the other two commands share the key
  // name parsing below.
  if (command == "import") {
    if (operands != 1) return BadArguments("import takes one FILE");
    return Import(args[1]);
  }
  if (command != "export" && command != "query") {
    return BadArguments(command.starts_with("-") ? "unknown option " + command
                                                 : "unknown command '" + command + "'");
  }
  if (command == "query" && operands != 1) return BadArguments("query takes one KEY");
  if (command == "export" && (operands < 1 || operands > 2)) {
    return BadArguments("export takes KEY and, if it is to go to a file, FILE");
  }
  KeyName key;
  // The count checks above guarantee that args[1] exists.
  if (!ParseKeyName(args[1], &key)) return BadArguments(NotAKey(args[1]));
  if (command == "query") return Query(key);
  return Export(key, operands == 2 ? &args[2] : nullptr);
}

}  // namespace
}  // namespace korvane::platform

int main(int argc, char** argv) {
  // Past a file size limit a write fails with EFBIG and is reported, where the signal would
  // end the tool without a word and leave its temporary file behind.
  ::signal(SIGXFSZ, SIG_IGN);
  // An exception that left main would end the tool by std::terminate; caught here, it becomes one
  // line and the status for a failure.
  try {
    return korvane::platform::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "korvane-reg: " << error.what() << "\n";
    return 1;
  }
}
