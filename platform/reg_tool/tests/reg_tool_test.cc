// korvane-reg run as a person runs it: a separate process on the registry of KORVANE_ROOT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "korvane/platform/registry.h"
#include "korvane/testing/temp_root.h"

// Handed to the child as it is at the time of the spawn, so a KORVANE_ROOT changed by UseRoot
// reaches the tool.
extern char** environ;

namespace korvane::platform {
namespace {

constexpr const char* kSoftware = "HKEY_LOCAL_MACHINE\\Software";

// The status is the exit status, or minus the signal number when a signal ended the tool; it stays
// -1 when the tool could not be started.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as empty text, so tests that expect content fail on their own
// comparison.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the tool with `args`; its output goes through files beside the test's root. With
// `fileSizeLimit`, the tool's files cannot grow past that many bytes, and SIGXFSZ has its
// usual effect unless the tool changes it.
Outcome RunTool(const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY) {
  const std::filesystem::path dir = korvane::testing::CurrentTestRoot();
  const std::filesystem::path out = dir / "tool.out";
  const std::filesystem::path err = dir / "tool.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 go to separate files, emptied at each run, so an outcome holds the output
  // of its own run only.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv{KORVANE_REG_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // The pointers lead into the strings of argv, which must not change or go away before the spawn;
  // the list has to end with a null pointer.
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t usual;
  sigemptyset(&usual);
  sigaddset(&usual, SIGXFSZ);
  // An ignored signal stays ignored across a spawn, so without this reset a test process that
  // ignores SIGXFSZ would hide whether the tool handles it. The set counts only with the flag on
  // the next line.
  posix_spawnattr_setsigdefault(&attributes, &usual);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // The child inherits the limit; this process writes nothing while it is lowered.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit changes. Keeping the hard limit is what lets this process raise the soft
  // one again after the spawn without privileges.
  rlimit limited = saved;
  limited.rlim_cur = fileSizeLimit;
  ::setrlimit(RLIMIT_FSIZE, &limited);
  Outcome outcome;
  pid_t pid = 0;
  int spawned =
      posix_spawn(&pid, KORVANE_REG_TOOL, &actions, &attributes, pointers.data(), environ);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0);
  // No child exists in this case, so there is nothing to wait for.
  if (spawned != 0) return outcome;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit with 2 gives 2 and an end by signal 9 gives -9, so a tool that was killed never looks
  // like one that reported a failure.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  outcome.out = ReadText(out);
  outcome.err = ReadText(err);
  return outcome;
}

// Points this process and the children it starts later at a registry folder of its own below the
// test's root. Registry calls made in the test and runs of the tool therefore see the same data.
void UseRoot(const std::string& name) {
  std::filesystem::path root = korvane::testing::CurrentTestRoot() / name;
  std::filesystem::create_directories(root);
  setenv("KORVANE_ROOT", root.c_str(), 1);
}

// A tree with the kinds of values and names the text writes differently.
void StoreASoftwareTree() {
  RegKey qvr;
  ASSERT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, "Software\\Korvane\\QVR", &qvr), ERROR_SUCCESS);
  ASSERT_EQ(qvr.SetString("IP_ADDRESS", "192.168.0.1"), ERROR_SUCCESS);
  ASSERT_EQ(qvr.SetString("", ""), ERROR_SUCCESS);
  // The literal is split before the last letter because a hex escape takes every hex digit that
  // follows: written together, the e would become part of \x9F.
  ASSERT_EQ(qvr.SetString("Quote \"and\" \\",
                          "line\nbreak \"q\" \\ Gr\xC3\xBC\xC3\x9F"
                          "e"),
            ERROR_SUCCESS);
  ASSERT_EQ(qvr.SetDword("Port", 30), ERROR_SUCCESS);
  ASSERT_EQ(qvr.SetMultiString("Depends", {"RPCSS", "Tapi"}), ERROR_SUCCESS);
  ASSERT_EQ(qvr.SetString("Path", "%ROOT%/bin", REG_EXPAND_SZ), ERROR_SUCCESS);
  // The bytes count up and wrap after 255, so big[256] is 0 and big[599] is 87; every byte value
  // occurs at least twice.
  std::vector<std::uint8_t> big(600);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i);
  ASSERT_EQ(qvr.SetValue("Big", REG_BINARY, big), ERROR_SUCCESS);
  RegKey empty;
  // A key without values, which an export has to keep and a query has to accept.
  ASSERT_EQ(qvr.CreateSubKey("Lines\\Empty", &empty), ERROR_SUCCESS);
  // Lies beside Software rather than below it, to show that an export stops at the key it was
  // given.
  RegKey outside;
  ASSERT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, "System\\Outside", &outside), ERROR_SUCCESS);
}

// The text the library itself gives for the current root, against which the tool's output is
// compared.
std::string ExportedInProcess(std::string_view path) {
  std::string text;
  EXPECT_EQ(RegExportText(HKEY_LOCAL_MACHINE, path, &text), ERROR_SUCCESS);
  return text;
}

// Exports the tree to standard output and to a file, imports that file into an empty registry and
// exports again; equal texts at both ends show that nothing was lost or altered on the way.
TEST(RegTool, AnExportImportedIntoAFreshRootGivesTheSameTree) {
  StoreASoftwareTree();
  Outcome exported = RunTool({"export", kSoftware});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(exported.out.rfind("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n", 0), 0u);
  EXPECT_EQ(exported.out, ExportedInProcess("Software"));
  EXPECT_EQ(exported.out.find("Outside"), std::string::npos);

  const std::filesystem::path file = korvane::testing::CurrentTestRoot() / "software.reg";
  ASSERT_EQ(RunTool({"export", kSoftware, file.string()}).status, 0);
  EXPECT_EQ(ReadText(file), exported.out);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The file may hold passwords, so only its owner gets read and write permission.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The same command a second time must refuse the file rather than replace it.
  Outcome again = RunTool({"export", kSoftware, file.string()});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;

  // From here on both the tool and the calls in this process work on an empty registry.
  UseRoot("fresh");
  Outcome imported = RunTool({"import", file.string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out + imported.err, "");
  EXPECT_EQ(ExportedInProcess("Software"), exported.out);
  // System was never in the exported text, so finding it here would mean that the old registry is
  // still in use.
  RegKey outside;
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, "System", RegAccess::Read, &outside),
            ERROR_FILE_NOT_FOUND);
}

TEST(RegTool, QueryPrintsOneLinePerValue) {
  StoreASoftwareTree();
  // The key was created in mixed case and is asked for in lower case, so this also checks that
  // case does not matter in key names.
  Outcome query = RunTool({"query", "hkey_local_machine\\software\\korvane\\qvr"});
  ASSERT_EQ(query.status, 0) << query.err;
  RegKey qvr;
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, "Software\\Korvane\\QVR", RegAccess::Read, &qvr),
            ERROR_SUCCESS);
  std::vector<std::string> names;
  ASSERT_EQ(qvr.ValueNames(&names), ERROR_SUCCESS);
  // Built with the same library calls as the tool uses, so it checks the order and the line ends;
  // the fixed texts below pin the format itself.
  std::string expected;
  for (const std::string& name : names) {
    RegValue value;
    ASSERT_EQ(qvr.QueryValue(name, &value), ERROR_SUCCESS);
    expected += RegValueText(name, value) + "\n";
  }
  EXPECT_EQ(query.out, expected);
  // Port was stored as 30, which is 1e in hexadecimal, padded to eight digits.
  EXPECT_NE(query.out.find("\"Port\"=dword:0000001e\n"), std::string::npos);
  EXPECT_NE(query.out.find("@=\"\"\n"), std::string::npos);
  Outcome none = RunTool({"query", "HKEY_LOCAL_MACHINE\\Software\\Korvane\\QVR\\Lines\\Empty"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
}

TEST(RegTool, HelpGoesToTheStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    Outcome help = RunTool({option});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: korvane-reg", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("export KEY [FILE]"), std::string::npos);
    EXPECT_EQ(help.err, "");
  }
}

// True when the first line break is also the last character: a text with two lines has an earlier
// one. The test for empty text is needed because size() - 1 would wrap to npos, which is also what
// find returns there.
bool IsOneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

TEST(RegTool, ABadArgumentIsExplainedInOneLine) {
  // Covers a missing or unknown command, wrong operand counts and key names that do not start with
  // a full root name; HKLM is refused because short forms are not roots.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frob"},
      {"--bogus"},
      {"export"},
      {"export", kSoftware, "file", "extra"},
      {"export", "HKLM\\Software"},
      {"query"},
      {"query", "Software\\Korvane"},
      {"import"},
      {"import", "a", "b"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const std::string& arg : args) shown += arg + " ";
    SCOPED_TRACE(shown);
    Outcome outcome = RunTool(args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(IsOneLine(outcome.err)) << outcome.err;
    EXPECT_EQ(outcome.err.rfind("korvane-reg: ", 0), 0u) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(RegTool, AFailureExitsWithOneAndItsReason) {
  const std::filesystem::path dir = korvane::testing::CurrentTestRoot();
  std::ofstream(dir / "faulty.reg") << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\A]\n"
                                       "\"ok\"=dword:00000001\n\"bad\"=dword:nope\n";
  std::ofstream(dir / "old.reg") << "KORVANE-REGISTRY 1\n[]\n";
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {{"query", "HKEY_LOCAL_MACHINE\\Missing"}, "HKEY_LOCAL_MACHINE\\Missing: no such key"},
      {{"export", "HKEY_USERS\\Missing"}, "no such key"},
      {{"export", "HKEY_USERS\\Missing", (dir / "x.reg").string()}, "no such key"},
      {{"import", (dir / "missing.reg").string()}, "cannot read it"},
      {{"import", (dir / "faulty.reg").string()}, "line 5: dword:"},
      {{"import", (dir / "old.reg").string()}, "not REGEDIT4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    Outcome outcome = RunTool(c.args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(IsOneLine(outcome.err)) << outcome.err;
    EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
  }
  // The faulty file names this key, so its absence proves that the import was dropped as a whole.
  RegKey key;
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, "Software\\A", RegAccess::Read, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.reg"));
}

// A registry file that cannot be written or read is named with the reason in words, and
// the tool leaves no temporary file in the registry's folder.
TEST(RegTool, AStoreThatCannotBeWrittenIsExplainedInWords) {
  const std::filesystem::path dir = korvane::testing::CurrentTestRoot();
  // The value alone is 4096 characters, well past the 1024 bytes that the first case allows for a
  // file.
  std::ofstream(dir / "large.reg") << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"v\"=\""
                                   << std::string(4096, 'x') << "\"\n";
  const std::filesystem::path file = RegistryFileOf(HKEY_LOCAL_MACHINE);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    rlim_t fileSizeLimit;
    // When set, a folder is put where the registry file belongs, which cannot be read or replaced
    // as a file whoever runs the test.
    bool folder;
    std::string reason;
  };
  const Case cases[] = {
      {"file size limit",
       {"import", (dir / "large.reg").string()},
       1024,
       false,
       file.string() + ": The file size exceeds the limit allowed and cannot be saved."},
      {"folder, import",
       {"import", (dir / "large.reg").string()},
       RLIM_INFINITY,
       true,
       file.string() + " is a folder, not a file"},
      {"folder, query",
       {"query", kSoftware},
       RLIM_INFINITY,
       true,
       file.string() + " is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without the registry folder, so nothing from the case before can decide its
    // result.
    std::filesystem::remove_all(file.parent_path());
    if (c.folder) std::filesystem::create_directories(file);
    Outcome outcome = RunTool(c.args, c.fileSizeLimit);
    // A status of 1 also shows that SIGXFSZ did not end the tool, as that would give a negative
    // number.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(IsOneLine(outcome.err)) << outcome.err;
    EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
    std::filesystem::path temporary = file;
    // Appends to the file name itself, where the / operator would have made a name inside a
    // folder.
    temporary += ".tmp";
    EXPECT_FALSE(std::filesystem::exists(temporary));
  }
}

}  // namespace
}  // namespace korvane::platform
