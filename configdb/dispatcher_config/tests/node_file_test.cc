// The node file: its bytes, its reader's refusals, and the export and import through files.
#include "korvane/dispatcher_config/node_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "korvane/dispatcher_config/qvr_config.h"

namespace korvane::configdb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the node file as bytes and through CQVRConfig's export and import. Node derives its
// fields from one number, so that two nodes differ in more than their names. A small file is a
// two-byte record count followed by records, each led by the key it has in the map. Malformed
// bytes end in NodeFileError, while a file that cannot be opened ends in std::system_error.
CNodeInfo Node(std::int32_t number, std::string name) {
  CNodeInfo node;
  node.iVNode = number;
  node.sBoxName = std::move(name);
  node.dwAddress = 0x0A000001u + static_cast<std::uint32_t>(number);
  node.iIPPort = 7000 + number;
  node.iQVRListenerPort = 8000 + number;
  node.cntBox = 40 + number;
  node.bTraceFile = number % 2 == 1;
  return node;
}

// KORVANE_ROOT must be set in the environment, because a path cannot be built from the null
// pointer getenv gives otherwise.
std::filesystem::path TestFile(const char* name) {
  return std::filesystem::path(std::getenv("KORVANE_ROOT")) / name;
}

TEST(NodeFileTest, EmptyListIsTwoZeroBytes) {
  EXPECT_EQ(WriteNodeFile({}), (Bytes{0x00, 0x00}));
  EXPECT_TRUE(ReadNodeFile(Bytes{0x00, 0x00}).empty());
}

TEST(NodeFileTest, RecordLayoutAndLongNamePrefix) {
  CNodeInfo node = Node(3, std::string(300, 'n'));
  node.cntQVR = 17;
  const Bytes bytes = WriteNodeFile({{17, node}});
  // Count, key, node number, name prefix and name, then 28 bytes for the remaining fields: 341 in
  // all.
  ASSERT_EQ(bytes.size(), 2u + 4 + 4 + 3 + 300 + 4 + 6 * 4);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), (Bytes{1, 0, 17, 0, 0, 0, 3, 0, 0, 0}));
  // A length of 300 does not fit in one byte, so 0xFF announces a two-byte length: 0x012C, low
  // byte first.
  EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.begin() + 13), (Bytes{0xFF, 0x2C, 0x01}));

  const NodeMap back = ReadNodeFile(bytes);
  ASSERT_EQ(back.size(), 1u);
  const CNodeInfo& read = back.at(17);
  EXPECT_EQ(read, node);
  // Needs its own check, as the comparison above ignores the trace switch. Node 3 is odd, so the
  // switch is on.
  EXPECT_TRUE(read.bTraceFile);
}

TEST(NodeFileTest, ALaterRecordOfTheSameKeyWins) {
  Bytes twice = WriteNodeFile({{5, Node(1, "first")}});
  const Bytes second = WriteNodeFile({{5, Node(2, "second")}});
  // Leaves out the second file's own two-byte count and appends just its record. The count in
  // front is then raised to 2, or it would still announce a single record.
  twice.insert(twice.end(), second.begin() + 2, second.end());
  twice[0] = 2;
  const NodeMap read = ReadNodeFile(twice);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.at(5).sBoxName, "second");
}

TEST(NodeFileTest, MalformedFilesAreRefused) {
  const Bytes whole = WriteNodeFile({{1, Node(1, "a")}, {2, Node(2, "b")}});
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The last two rows announce far more than they hold. They must still end in NodeFileError: an
  // allocation failure is another type and would fail the check.
  const Case cases[] = {
      {"nothing", {}},
      {"half a count", {0x01}},
      {"ends inside a record", Bytes(whole.begin(), whole.end() - 1)},
      {"more records than bytes",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"a name past the end",
       {1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0,    0,    0,    0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_THROW(ReadNodeFile(c.bytes), NodeFileError) << c.what;
}

TEST(NodeFileTest, ExportAndImportThroughAFile) {
  CQVRConfig config;
  config.SetNode(Node(1, "north"));
  config.SetNode(Node(2, "süd"));
  const std::filesystem::path file = TestFile("nodes.dat");
  config.ExportNodes(file);

  NodeMap read;
  config.ImportNodes(file, read);
  EXPECT_EQ(read, config.m_mapNodes);

  EXPECT_THROW(config.ImportNodes(TestFile("missing.dat"), read), std::system_error);
  EXPECT_THROW(config.ExportNodes(TestFile("no/such/folder/nodes.dat")), std::system_error);
  std::ofstream(TestFile("short.dat"), std::ios::binary) << '\x01';
  // A fresh map, because read still holds the nodes imported above; a refused file must not leave
  // part of its records in it.
  NodeMap untouched;
  EXPECT_THROW(config.ImportNodes(TestFile("short.dat"), untouched), NodeFileError);
  EXPECT_TRUE(untouched.empty());
}

// SetNode takes the caller's node by reference and marks it, while the copy in m_mapNodes stays
// unmarked. The caller's cntQVR is the key to that copy after the call.
TEST(NodeFileTest, SetNodeMarksTheCallersNodeAndEqualityIgnoresTheTraceSwitch) {
  CQVRConfig config;
  CNodeInfo node = Node(4, "east");
  config.SetNode(node);
  EXPECT_TRUE(node.bStored);
  EXPECT_FALSE(config.m_mapNodes.at(node.cntQVR).bStored) << "the filed copy keeps its mark";

  CNodeInfo other = node;
  // Changes only the trace switch, so the nodes must stay equal; the port changed after it does
  // count.
  other.bTraceFile = !node.bTraceFile;
  EXPECT_EQ(other, node);
  other.iQVRListenerPort += 1;
  EXPECT_NE(other, node);
}

}  // namespace
}  // namespace korvane::configdb
