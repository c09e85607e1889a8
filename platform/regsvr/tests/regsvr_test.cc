// korvane_regsvr as a program: registering, unregistering and what it refuses to load.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "korvane/platform/registry.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/testing/temp_root.h"

namespace korvane::platform {
namespace {

// Where the test server's registration is expected, below HKEY_CLASSES_ROOT; it has to agree with
// the class id that server registers.
constexpr const char* kServerKey = "CLSID\\{6A1F3C2E-0B4D-4E8A-9F10-2C3D4E5F6071}\\InprocServer32";

// Runs the program as a child and judges it by its exit status, the registry it leaves and the
// output file.
class RegsvrTest : public ::testing::Test {
 protected:
  // The list is taken by value because the program's path is put in front of it. Output is
  // appended, so text from earlier runs of the same test stays in the file.
  int Regsvr(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KORVANE_REGSVR);
    return testing::RunChild(arguments, output);
  }
  std::string RegisteredModule() {
    RegKey key;
    std::string module;
    if (RegKey::Open(HKEY_CLASSES_ROOT, kServerKey, RegAccess::Read, &key) != ERROR_SUCCESS ||
        key.QueryString("", &module) != ERROR_SUCCESS) {
      return "<none>";
    }
    return module;
  }

  const std::filesystem::path output = testing::CurrentTestRoot() / "regsvr.out";
};

TEST_F(RegsvrTest, RegistersAndUnregistersThroughTheLibrarysOwnEntryPoints) {
  EXPECT_EQ(Regsvr({KORVANE_TEST_COM_SERVER}), 0);
  // The registered path is the canonical one, with links resolved, so the expected path is
  // resolved as well.
  EXPECT_EQ(RegisteredModule(), std::filesystem::canonical(KORVANE_TEST_COM_SERVER).string());
  EXPECT_EQ(Regsvr({"-u", KORVANE_TEST_COM_SERVER}), 0);
  EXPECT_EQ(RegisteredModule(), "<none>");
}

TEST_F(RegsvrTest, LoadsNothingFromAnUntrustedOrRelativePath) {
  const std::filesystem::path copy = testing::CurrentTestRoot() / "server.so";
  std::filesystem::copy_file(KORVANE_TEST_COM_SERVER, copy);
  ASSERT_EQ(::chmod(copy.c_str(), 0664), 0);  // others of the group may change it
  EXPECT_EQ(Regsvr({copy.string()}), 1);
  // The bare file name is relative and is refused before the program looks for the file.
  EXPECT_EQ(Regsvr({std::filesystem::path(KORVANE_TEST_COM_SERVER).filename().string()}), 1);
  EXPECT_EQ(RegisteredModule(), "<none>");
  EXPECT_NE(testing::ReadWholeFile(output).find("not an absolute path"), std::string::npos);
}

// Each refusal names its own reason: a missing file is not called an untrusted one.
TEST_F(RegsvrTest, SaysWhyItRefusesAPath) {
  const std::filesystem::path untrusted = testing::CurrentTestRoot() / "server.so";
  std::filesystem::copy_file(KORVANE_TEST_COM_SERVER, untrusted);
  ASSERT_EQ(::chmod(untrusted.c_str(), 0664), 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {(testing::CurrentTestRoot() / "missing.so").string(), ": no such file\n"},
      {"server.so", ": not an absolute path\n"},
      {untrusted.string(), "only its owner (root or you) may change\n"},
  };
  for (const auto& c : cases) {
    // Child output is appended, so without this the text would still hold the earlier refusals.
    std::filesystem::remove(output);
    EXPECT_EQ(Regsvr({c.path}), 1) << c.path;
    const std::string said = testing::ReadWholeFile(output);
    EXPECT_TRUE(said.ends_with(c.reason)) << said;
  }
}

// The library itself loads; the failure comes from looking up the entry point.
TEST_F(RegsvrTest, ALibraryWithoutTheEntryPointIsAFailure) {
  EXPECT_EQ(Regsvr({KORVANE_REGSVR_NO_ENTRY_MODULE}), 1);
  EXPECT_NE(testing::ReadWholeFile(output).find("no entry point DllRegisterServer"),
            std::string::npos);
}

TEST_F(RegsvrTest, WrongCommandLinesAreRefused) {
  // The first element is spelled out as a vector because the type of the list is deduced from it;
  // the bare braces after it have no type of their own.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                    {"-u"},
                                                    {""},
                                                    {"-x", KORVANE_TEST_COM_SERVER},
                                                    {KORVANE_TEST_COM_SERVER, "more"}}) {
    EXPECT_EQ(Regsvr(arguments), 2) << arguments.size();
  }
  EXPECT_EQ(RegisteredModule(), "<none>");
}

}  // namespace
}  // namespace korvane::platform
