// Every program a person runs: --help prints its usage on standard output and exits 0; a
// bad argument is explained in one line on standard error, with exit status 2, and does
// nothing else.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "korvane/platform/registry.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/testing/temp_root.h"

namespace korvane::testing {
namespace {

using Arguments = std::vector<std::string>;

struct Program {
  const char* name;
  const char* path;
  std::vector<Arguments> badArguments;
};

const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
      {"qvrservice",
       KORVANE_QVRSERVICE,
       {{"--bogus"}, {"-Servic"}}},  // other text without a switch runs the dispatcher
      {"korvane_regsvr",
       KORVANE_REGSVR,
       {{}, {"-u"}, {""}, {"-x", "/lib/a.so"}, {"/lib/a.so", "/lib/b.so"}, {"-u", "-u", "/a.so"}}},
      {"korvane-reg", KORVANE_REG_TOOL, {{}, {"frob"}, {"--bogus"}}},
      {"tarnop", KORVANE_TARNOP, {{"--bogus"}}},
      {"korvane-control",
       KORVANE_CONTROL,
       {{"--bogus"},
        {"qvrui", "extra"}}},  // any other text runs the tool: no argument is a bad one
      {"korvane_asn1c",
       KORVANE_ASN1C,
       {{}, {"--bogus"}, {"--header-dir"}, {"--header-dir", "/tmp", "a.asn"}}},
      // Their own arguments keep the exit codes of their kind; options are answered first.
      {"hormak", KORVANE_HORMAK, {{"--bogus"}, {"-A", "--bogus"}}},
      {"zimbrel", KORVANE_ZIMBREL, {{"--bogus"}, {"backup", "--bogus"}}},
      {"korvane-setup", KORVANE_SETUP, {{"--bogus"}}},
      {"pbx_node_sim",
       KORVANE_PBX_NODE_SIM,
       {{"--bogus"}, {"--port", "x"}, {"--undecodable", "x"}, {"--undecodable-octets", "40000"}}},
      {"csta_demo_client", KORVANE_DEMO_CLIENT, {{}, {"--bogus"}, {"--port", "0"}}},
      {"korvane-help-install", KORVANE_HELP_INSTALL, {{"--bogus"}, {"a", "b"}}},
      {"tapihost",
       KORVANE_TAPIHOST,
       {{}, {"--bogus"}, {"--provider"}, {"--line-base", "x", "--provider", "/a.so"}}},
  };
  return programs;
}

ProgramRun RunWith(const Program& program, const Arguments& arguments) {
  Arguments argv{program.path};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv);
}

std::string Shown(const Arguments& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "'" + argument + "' ";
  return text;
}

bool IsOneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

// What the program left in the test's root besides its own output files.
std::vector<std::string> LeftInRoot() {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(CurrentTestRoot())) {
    const std::string name = entry.path().filename().string();
    if (name != "program.out" && name != "program.err") left.push_back(name);
  }
  return left;
}

TEST(ProgramCommandLineTest, HelpGoesToTheStandardOutputAndDoesNothingElse) {
  for (const Program& program : Programs()) {
    for (const char* option : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(program.name) + " " + option);
      const ProgramRun run = RunWith(program, {option});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out.rfind("usage: " + std::string(program.name) + " ", 0), 0u) << run.out;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(LeftInRoot(), std::vector<std::string>{});
    }
  }
}

// Every program the package installs into bin/ is in the table above.
TEST(ProgramCommandLineTest, EveryInstalledProgramIsChecked) {
  std::string names = KORVANE_INSTALLED_PROGRAMS;
  for (std::size_t end; (end = names.find(',')) != std::string::npos; names.erase(0, end + 1)) {
    const std::string name = names.substr(0, end);
    EXPECT_TRUE(std::any_of(Programs().begin(), Programs().end(), [&](const Program& p) {
      return name == p.name;
    })) << name;
  }
}

TEST(ProgramCommandLineTest, ABadArgumentIsExplainedInOneLine) {
  for (const Program& program : Programs()) {
    for (const Arguments& arguments : program.badArguments) {
      SCOPED_TRACE(std::string(program.name) + " " + Shown(arguments));
      const ProgramRun run = RunWith(program, arguments);
      EXPECT_EQ(run.status, 2);
      EXPECT_TRUE(IsOneLine(run.err)) << run.err;
      EXPECT_EQ(run.err.rfind(std::string(program.name) + ": ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
}

// The dispatcher's switch scan would take "--help", or a switch followed by more text, for
// a run: neither runs, registers or unregisters anything.
TEST(ProgramCommandLineTest, TheDispatcherNeitherRunsNorRegistersForHelpOrABadArgument) {
  const struct {
    Arguments arguments;
    int status;
  } cases[] = {
      {{"--help"}, 0},
      {{"-RegServer", "--help"}, 0},
      {{"-h", "-Service"}, 0},
      {{"-Service", "now"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    const ProgramRun run = RunWith(Programs().front(), c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.find("QVRService["), std::string::npos) << run.err;  // no event entry
    platform::RegKey key;
    EXPECT_NE(platform::RegKey::Open(platform::HKEY_CLASSES_ROOT, "AppID",
                                     platform::RegAccess::Read, &key),
              platform::ERROR_SUCCESS);
  }
}

// The programs with windows, started with no display configured: one line that says what
// they need and exit status 2, where Qt would abort them with advice to reinstall.
TEST(ProgramCommandLineTest, AProgramWithWindowsNeedsADisplayAndSaysSoInOneLine) {
  const std::filesystem::path script = CurrentTestRoot() / "install.tapi";
  std::ofstream(script) << "install\n";
  const struct {
    const char* name;
    Arguments argv;
  } cases[] = {
      {"hormak", {KORVANE_HORMAK, "-A"}},
      {"tarnop", {KORVANE_TARNOP}},
      {"korvane-control", {KORVANE_CONTROL, "qvrui"}},
      {"tapihost", {KORVANE_TAPIHOST, "--provider", KORVANE_PROVIDER, "--script", script}},
  };
  const char* const displays[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  std::vector<std::pair<const char*, std::string>> saved;
  for (const char* name : displays) {
    if (const char* value = getenv(name)) saved.emplace_back(name, value);
    unsetenv(name);
  }
  setenv("KORVANE_PLUGIN_DIR", KORVANE_APPLET_DIR, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunProgram(c.argv);
    EXPECT_EQ(run.status, 2);
    // The plug-ins they load trace to standard error in the tests.
    const std::string line = std::string(c.name) +
                             ": needs a display: set DISPLAY (or WAYLAND_DISPLAY), or "
                             "QT_QPA_PLATFORM=offscreen to run without one\n";
    EXPECT_NE(("\n" + run.err).find("\n" + line), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Qt platform plugin"), std::string::npos) << run.err;
  }
  unsetenv("KORVANE_PLUGIN_DIR");
  for (const auto& [name, value] : saved) setenv(name, value.c_str(), 1);
}

}  // namespace
}  // namespace korvane::testing
