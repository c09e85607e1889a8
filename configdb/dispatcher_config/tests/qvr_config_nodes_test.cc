// The node list: entries for the service and the editing operations.
#include <gtest/gtest.h>

#include "qvr_config_fixture.h"

namespace korvane::configdb {
namespace {

// Checks the node list of CQVRConfig in memory, with no Load or Save. SetNode files a node under
// its cntQVR and replaces what was there, DeleteNode and RemoveAllNodes move nodes to the removed
// map, and GetNodes builds the list in which entry 0 stands for the general node. The helper
// overwrites the key that the constructor gave the node, so that tests can choose it.
CNodeInfo Node(std::int32_t key, std::int32_t cntBox, std::int32_t number, const char* name,
               std::int32_t port) {
  CNodeInfo node;
  node.cntQVR = key;
  node.cntBox = cntBox;
  node.iVNode = number;
  node.sBoxName = name;
  node.iQVRListenerPort = port;
  return node;
}

TEST(NodeListTest, DefaultNodesTakeFreshNegativeKeys) {
  CNodeInfo a;
  CNodeInfo b;
  // Only the sign is checked, because nodes built earlier in the same process have already used up
  // keys.
  EXPECT_LT(a.cntQVR, 0);
  EXPECT_EQ(b.cntQVR, a.cntQVR - 1);
  CNodeInfo copy = a;
  EXPECT_EQ(copy.cntQVR, a.cntQVR);
  EXPECT_EQ(a.iIPPort, 7001);
  EXPECT_EQ(a.iQVRListenerPort, 8001);
  EXPECT_EQ(a.cntBox, -1);
}

TEST(NodeListTest, EntryZeroIsTheGeneralNodeWithTheFirstNodesNumberAndName) {
  CQVRConfig config;
  config.SetNode(Node(1, 0, 0, "", 7700));
  EXPECT_EQ(config.GetNodes().size(), 1u);

  config.SetNode(Node(2, 12, 3, "north", 8001));
  config.SetNode(Node(3, 13, 5, "south", 8002));
  const auto nodes = config.GetNodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].cntBox, 0);
  EXPECT_EQ(nodes[0].iQVRListenerPort, 7700);
  // The general node was set with number 0 and no name; in the list it shows 3 and "north" from
  // the node after it.
  EXPECT_EQ(nodes[0].iVNode, nodes[1].iVNode);
  EXPECT_EQ(nodes[0].sBoxName, nodes[1].sBoxName);
  EXPECT_EQ(nodes[1].iVNode, 3);
  EXPECT_EQ(nodes[2].iVNode, 5);
}

TEST(NodeListTest, WithoutGeneralRowEveryNodeKeepsAnEntryFromOne) {
  CQVRConfig config;
  // With no general node in the map, entry 0 is made up from these fields of the configuration
  // itself.
  config.iQVRListenerPort = 7800;
  config.bTraceFile = true;
  config.SetNode(Node(2, 12, 3, "north", 8001));
  config.SetNode(Node(3, -1, 0, "", 8002));  // its [Box] row is gone; still a node
  const auto nodes = config.GetNodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].cntBox, 0);
  EXPECT_EQ(nodes[0].iQVRListenerPort, 7800);
  EXPECT_TRUE(nodes[0].bTraceFile);
  EXPECT_EQ(nodes[0].iVNode, 3);
  EXPECT_EQ(nodes[1].iQVRListenerPort, 8001);
  EXPECT_EQ(nodes[2].iQVRListenerPort, 8002);
  // With no nodes at all, not even entry 0 is made up.
  EXPECT_TRUE(CQVRConfig().GetNodes().empty());
}

TEST(NodeListTest, NextListenerPort) {
  CQVRConfig config;
  EXPECT_EQ(config.GetNextFreeQvrPort(), 8001);
  config.SetNode(Node(1, 5, 1, "", 8001));
  config.SetNode(Node(2, 6, 2, "", 8004));
  // One above the highest port in use, 8004 + 1; the gap at 8002 and 8003 is not filled.
  EXPECT_EQ(config.GetNextFreeQvrPort(), 8005);

  CQVRConfig low;
  low.SetNode(Node(1, 5, 1, "", 7000));
  // 7000 + 1 would be 7001, but the result never falls below 8001 here.
  EXPECT_EQ(low.GetNextFreeQvrPort(), 8001);

  // Compared as unsigned numbers, a negative port is the highest of all.
  low.SetNode(Node(2, 6, 2, "", -1));
  // As unsigned, -1 is 4294967295. The result stops at the largest signed value and doesn't wrap
  // round.
  EXPECT_EQ(low.GetNextFreeQvrPort(), INT32_MAX);
}

TEST(NodeListTest, EditingKeepsCountAndRemovedNodes) {
  CQVRConfig config;
  config.SetNode(Node(10, 5, 3, "a", 8001));
  config.SetNode(Node(11, 6, 4, "b", 8002));
  config.SetNode(Node(10, 5, 7, "a2", 8001));  // replaces key 10
  EXPECT_EQ(config.nNodeCount, 2u);
  EXPECT_TRUE(config.HasNodeId(7));
  EXPECT_FALSE(config.HasNodeId(3));

  CNodeInfo found;
  ASSERT_TRUE(config.GetNode(11, found));
  EXPECT_EQ(found.sBoxName, "b");
  EXPECT_FALSE(config.GetNode(99, found));

  config.DeleteNode(11);
  config.DeleteNode(99);  // absent: a default node is remembered, which Save skips
  EXPECT_EQ(config.nNodeCount, 1u);
  ASSERT_EQ(config.m_mapRemovedNodes.size(), 2u);
  EXPECT_EQ(config.m_mapRemovedNodes.at(11).sBoxName, "b");
  // The map key is the 99 asked for, while the node inside has its own negative key, the mark of a
  // node with no row.
  EXPECT_LT(config.m_mapRemovedNodes.at(99).cntQVR, 0);

  config.RemoveAllNodes();
  EXPECT_EQ(config.nNodeCount, 0u);
  EXPECT_TRUE(config.m_mapNodes.empty());
  // Key 10 joins 11 and 99, which stay remembered.
  EXPECT_EQ(config.m_mapRemovedNodes.size(), 3u);
}

}  // namespace
}  // namespace korvane::configdb
