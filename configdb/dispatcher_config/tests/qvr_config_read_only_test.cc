// A database file that cannot be written. The load runs in a child process that has no
// right to write the file (dropping root's rights first where the tests run as root).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "korvane/configdb/file_version.h"
#include "korvane/platform/locations.h"
#include "qvr_config_fixture.h"

namespace korvane::configdb {
namespace {

using testing::Ip;

constexpr uid_t kUnprivileged = 65534;  // nobody

// Gives the test's root to the unprivileged user, so that only the database file's own
// mode keeps it from writing.
void HandRootTo(uid_t uid, gid_t gid) {
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(platform::RootDirectory())) {
    (void)::chown(entry.path().c_str(), uid, gid);
  }
  (void)::chown(platform::RootDirectory().c_str(), uid, gid);
}

void DropRights() {
  if (::geteuid() != 0) return;
  if (::setgid(kUnprivileged) != 0 || ::setuid(kUnprivileged) != 0) {
    std::cerr << "cannot drop root's rights" << std::endl;
    std::_Exit(2);
  }
}

[[noreturn]] void ExitWith(bool ok, const std::string& what) {
  if (!ok) std::cerr << "failed: " << what << std::endl;
  std::_Exit(ok ? 0 : 1);
}

class ReadOnlyDeathTest : public testing::QvrConfigTest {
 protected:
  void MakeDatabaseReadOnly() {
    db.Close();
    if (::geteuid() == 0) HandRootTo(kUnprivileged, kUnprivileged);
    ASSERT_EQ(::chmod(DatabaseFilePath().c_str(), 0444), 0);
  }
};

TEST_F(ReadOnlyDeathTest, MissingGeneralRowCannotBeCreated) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child goes on from here
  const std::int32_t box = AddBox(3, "north", "10.1.0.3", 7003);
  AddQvrRow(kOwnAddress, box, 8001);  // a node row, but no general row
  MakeDatabaseReadOnly();
  EXPECT_EXIT(
      {
        DropRights();
        CQVRConfig config;
        config.Load();
        const auto nodes = config.GetNodes();
        ExitWith(
            config.bDatabaseReadOnly && !config.bRowCreated && config.bDatabaseRead &&
                nodes.size() == 2 && nodes[0].cntBox == 0 && nodes[1].iVNode == 3 &&
                nodes[1].iQVRListenerPort == 8001 && !config.Save(),
            "read-only without general row: readOnly " + std::to_string(config.bDatabaseReadOnly) +
                " rowCreated " + std::to_string(config.bRowCreated) + " valid " +
                std::to_string(config.bDatabaseRead) + " entries " + std::to_string(nodes.size()));
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ReadOnlyDeathTest, EverythingIsReadAndTheFileIsMarkedReadOnly) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child goes on from here
  AddQvrRow(kOwnAddress, 0, 7700, ", sVersion, iSystem", ", 'ro-test', 4");
  db.Execute("INSERT INTO TSP (biTSPIPAddress, bFlagDelete) VALUES (?, 0)",
             {static_cast<double>(Ip(192, 168, 0, 5))});
  MakeDatabaseReadOnly();
  RegisterFileVersion("QVRService.exe", "ro-test");
  EXPECT_EXIT(
      {
        DropRights();
        CQVRConfig config;
        config.Load();
        ExitWith(config.bDatabaseReadOnly && config.bDatabaseRead && !config.bRowCreated &&
                     config.iSystem == 4 && config.IsTSPAddress(Ip(192, 168, 0, 5)),
                 "read-only with general row");
      },
      ::testing::ExitedWithCode(0), "");
  RegisterFileVersion("QVRService.exe", "");
}

}  // namespace
}  // namespace korvane::configdb
