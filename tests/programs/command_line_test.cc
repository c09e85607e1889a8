// Every program a person runs: --help prints its usage on standard output and exits 0; a
// bad argument is explained in one line on standard error, with exit status 2, and does
// nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/platform/registry.h"
#include "korvane/process_testing/child_process.h"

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
       {}},  // text without a switch runs the dispatcher: no argument is a bad one
      {"korvane_regsvr",
       KORVANE_REGSVR,
       {{}, {"-u"}, {""}, {"-x", "/lib/a.so"}, {"/lib/a.so", "/lib/b.so"}, {"-u", "-u", "/a.so"}}},
      {"korvane-reg", KORVANE_REG_TOOL, {{}, {"frob"}, {"--bogus"}}},
      {"tarnop", KORVANE_TARNOP, {}},
      {"korvane-control",
       KORVANE_CONTROL,
       {{"--bogus"},
        {"qvrui", "extra"}}},  // any other text runs the tool: no argument is a bad one
      {"korvane_asn1c",
       KORVANE_ASN1C,
       {{}, {"--bogus"}, {"--header-dir"}, {"--header-dir", "/tmp", "a.asn"}}},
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

TEST(ProgramCommandLineTest, HelpGoesToTheStandardOutput) {
  for (const Program& program : Programs()) {
    for (const char* option : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(program.name) + " " + option);
      const ProgramRun run = RunWith(program, {option});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out.rfind("usage: " + std::string(program.name) + " ", 0), 0u) << run.out;
      EXPECT_EQ(run.err, "");
    }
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

}  // namespace
}  // namespace korvane::testing
