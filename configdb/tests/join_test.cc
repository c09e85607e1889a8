// The joined view of extensions and single-line clients.
#include <gtest/gtest.h>

#include <vector>

#include "korvane/configdb/configdb.h"
#include "test_database.h"

namespace korvane::configdb {
namespace {

// Seeds three extensions and three lines so that the pairs differ in which side is soft-deleted,
// then reads them through the joined record set. Pair 1 and 10 is live on both sides, pair 2 and
// 20 has a deleted extension, and pair 3 and 30 a deleted line. The base SetUp has to run first,
// because it opens the connection that the inserts use.
class JoinTest : public testing::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    db.Execute(
        "INSERT INTO Extension (cntExtension, sExtensionId, sTxt, bFlagDelete) VALUES "
        "(1, '101', 'ext one', 0), (2, '102', 'ext two', 1), (3, '103', 'ext three', 0)");
    db.Execute(
        "INSERT INTO TSP1Line (cntTSP1Line, cntExtension, biIPAddress, sTxt, bFlagDelete) "
        "VALUES (10, 1, 167772161, 'pc one', 0), (20, 2, 167772162, 'pc two', 0), "
        "(30, 3, 167772163, 'pc three', 1)");
  }

  // Reads from the current row to the end and leaves the set there, so field checks must come
  // before the call.
  std::vector<int> LinesOf(CTSP1LJoinRecordSet& rs) {
    std::vector<int> lines;
    for (; !rs.IsEOF(); rs.MoveNext()) lines.push_back(rs.cntTSP1Line);
    return lines;
  }
};

TEST_F(JoinTest, HidesPairsWhereEitherSideIsSoftDeleted) {
  CTSP1LJoinRecordSet rs(&db);
  rs.m_strFilter = "TSP1Line.cntExtension = Extension.cntExtension";
  rs.Open();
  EXPECT_EQ(rs.m_strFilter,
            "TSP1Line.cntExtension = Extension.cntExtension AND Extension.bFlagDelete = 0 AND "
            "TSP1Line.bFlagDelete = 0");
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.sExtensionId, "101");
  EXPECT_EQ(rs.Extension_sTxt, "ext one");
  EXPECT_EQ(rs.TSP1Line_sTxt, "pc one");
  EXPECT_EQ(rs.biIPAddress, 167772161.0);
  EXPECT_EQ(rs.TSP1Line_cntExtension, 1);
  EXPECT_EQ(LinesOf(rs), std::vector<int>{10});
}

TEST_F(JoinTest, AllRowsUseTheFilterUnchanged) {
  CTSP1LJoinRecordSet rs(&db);
  rs.m_strFilter = "TSP1Line.cntExtension = Extension.cntExtension";
  // Three rows come back here, so their order has to be requested before Open.
  rs.m_strSort = "cntTSP1Line";
  rs.Open(-1, nullptr, 0, /*bAllRows=*/true);
  EXPECT_EQ(rs.m_strFilter, "TSP1Line.cntExtension = Extension.cntExtension");
  EXPECT_EQ(LinesOf(rs), (std::vector<int>{10, 20, 30}));
}

TEST_F(JoinTest, RequeryAddsNothing) {
  CTSP1LJoinRecordSet rs(&db);
  rs.m_strFilter = "TSP1Line.cntExtension = Extension.cntExtension";
  rs.Open();
  // A copy, since Requery works on the same member and could rewrite it.
  const std::string filter = rs.m_strFilter;
  rs.Requery();
  EXPECT_EQ(rs.m_strFilter, filter);
  EXPECT_EQ(LinesOf(rs), std::vector<int>{10});
}

TEST_F(JoinTest, EmptyFilterIsTheLiveRowConditionAlone) {
  CTSP1LJoinRecordSet rs(&db);
  rs.Open();
  EXPECT_EQ(rs.m_strFilter, "Extension.bFlagDelete = 0 AND TSP1Line.bFlagDelete = 0");
  EXPECT_EQ(rs.GetRecordCount(), 4);  // every pairing of live extensions 1, 3 and lines 10, 20
}

}  // namespace
}  // namespace korvane::configdb
