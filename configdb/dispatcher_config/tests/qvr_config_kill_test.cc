// A configuration save killed part way, as a real process: the database holds the whole
// old or the whole new node list, never [Box] rows of one save beside [QVR] rows of another.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "korvane/configdb/statement.h"
#include "korvane/dispatcher_config_testing/dispatcher_database.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/testing/temp_root.h"

namespace korvane::configdb {
namespace {

constexpr int kNodes = 12;

std::int64_t Scalar(CDatabase& db, const std::string& sql) {
  Statement query(db.handle(), sql);
  return query.Step() ? query.Integer(0) : -1;
}

TEST(QvrConfigKillTest, ASaveKilledPartWayLeavesTheOldOrTheNewNodeList) {
  testing::DispatcherDatabase database(testing::DispatcherProcessAddress());
  for (int node = 1; node <= kNodes; ++node) {
    database.AddNode(node, "A " + std::to_string(node), "10.1.0." + std::to_string(node),
                     7000 + node, 8000 + node);
  }
  CDatabase& db = database.db();
  const std::filesystem::path output = testing::CurrentTestRoot() / "save.out";
  std::mt19937 random(76);
  std::uniform_int_distribution<int> waitMs(0, 40);
  int sawB = 0;
  for (int kill = 0; kill < 15; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    std::filesystem::remove(output);
    {
      testing::ChildProcess saver({KORVANE_SAVE_CHILD}, output);
      ASSERT_TRUE(testing::WaitForText(output, "saving")) << testing::ReadWholeFile(output);
      std::this_thread::sleep_for(std::chrono::milliseconds(waitMs(random)));
      ASSERT_TRUE(saver.Signal(SIGKILL));
      EXPECT_EQ(saver.Wait(), -SIGKILL);
    }
    const std::string liveNodes = " FROM QVR WHERE cntBox <> 0 AND bFlagDelete = 0";
    ASSERT_EQ(Scalar(db, "SELECT COUNT(*)" + liveNodes), kNodes);
    ASSERT_EQ(Scalar(db, "SELECT COUNT(*) FROM Box WHERE bFlagDelete = 0"), kNodes);
    // One generation in both tables: ports from 8001 with boxes "A", from 9001 with "B".
    const std::int64_t portsB =
        Scalar(db, "SELECT COUNT(*)" + liveNodes + " AND iQVRListenerPort > 9000");
    const std::int64_t boxesB =
        Scalar(db, "SELECT COUNT(*) FROM Box WHERE bFlagDelete = 0 AND sBoxName LIKE 'B %'");
    EXPECT_TRUE(portsB == 0 || portsB == kNodes) << portsB << " of the ports are the new ones";
    EXPECT_EQ(boxesB, portsB) << "boxes and ports of one save";
    sawB += portsB == kNodes ? 1 : 0;
  }
  RecordProperty("killsAfterTheSecondGeneration", sawB);
}

}  // namespace
}  // namespace korvane::configdb
