// Two processes write the same database file at once, starting before it exists.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "korvane/configdb/configdb.h"
#include "test_database.h"

namespace korvane::configdb {
namespace {

constexpr int kRowsPerWriter = 150;
constexpr int kExitOk = 0;
constexpr int kExitDatabaseError = 2;

// Each writer inserts its own nodes and edits each one right after, all through record
// sets on a connection of its own; every row must end up complete.
int RunWriter(int writer) {
  try {
    CDatabase db;
    db.OpenEx(DefaultConnectString());
    for (int i = 0; i < kRowsPerWriter; ++i) {
      const int node = writer * 1000 + i;
      CBoxRecordSet rs(&db);
      rs.SetFilter("iVNode = ?", node);
      rs.Open();
      rs.AddNew();
      rs.iVNode = node;
      rs.sBoxName = "node " + std::to_string(node);
      rs.sIP = "10.0.0." + std::to_string(writer);
      rs.Update();
      rs.MoveLast();
      rs.Edit();
      rs.sPBXNumber = std::to_string(node);
      rs.Update();
    }
    return kExitOk;
  } catch (const CDBException& e) {
    std::fprintf(stderr, "writer %d: %s\n", writer, e.what());
    return kExitDatabaseError;
  }
}

TEST(Concurrency, TwoProcessesWritingAtOnceBothSucceedOrFailClearly) {
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) _exit(RunWriter(w + 1));
  }
  int succeeded[2] = {0, 0};
  for (int w = 0; w < 2; ++w) {
    int status = 0;
    ASSERT_EQ(waitpid(writers[w], &status, 0), writers[w]);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    EXPECT_TRUE(code == kExitOk || code == kExitDatabaseError) << code;
    succeeded[w] = code == kExitOk;
  }

  CDatabase db;
  db.OpenEx(DefaultConnectString());
  EXPECT_EQ(testing::ScalarOf(db, "SELECT COUNT(*) FROM INI"), 1);  // schema made once
  for (int w = 0; w < 2; ++w) {
    const std::string mine = " FROM Box WHERE iVNode / 1000 = " + std::to_string(w + 1);
    if (succeeded[w]) {
      EXPECT_EQ(testing::ScalarOf(db, "SELECT COUNT(*)" + mine), kRowsPerWriter);
    }
    // Nothing half-written: every row that exists has all that was written with it.
    EXPECT_EQ(
        testing::ScalarOf(db, "SELECT COUNT(*)" + mine +
                                  " AND (sBoxName IS NOT 'node ' || iVNode OR "
                                  "sIP IS NOT '10.0.0." +
                                  std::to_string(w + 1) + "' OR dtLastLocalModified IS NULL)"),
        0);
  }
  EXPECT_EQ(succeeded[0] + succeeded[1], 2) << "a writer gave up on a lock; see its output";
}

}  // namespace
}  // namespace korvane::configdb
