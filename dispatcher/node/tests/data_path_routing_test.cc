// The node's data-path requests through the client registrations alone: a startDataPath
// goes to the clients that serve its application or, for an application nobody serves, to
// every data-service client, which all take it on; sendData and stopDataPath go to the
// clients that hold the path.
#include <gtest/gtest.h>

#include <vector>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/client_registrations.h"
#include "korvane/gen/operations.h"
#include "recording_outlet.h"

namespace korvane::dispatcher {
namespace {

using namespace CSTA3V6;
namespace units = codec::units;
using Connections = std::vector<std::int32_t>;

IOCrossRefID* PathId(const char* octets) {
  auto* id = new IOCrossRefID;
  id->choiceId = IOCrossRefID::switchProvidedCid;
  id->switchProvided = new asn1::AsnOcts(octets, 1);
  return id;
}

TEST(DataPathRouting, RequestsReachTheClientsOfTheirApplicationOrOfTheirPath) {
  testing::RecordingOutlet node;
  CClientRegistrations registrations(node);
  std::list<CTDSClients>& clients = registrations.DataServiceClients();
  clients.push_back(CTDSClients{1, {}, {{9}}});
  clients.push_back(CTDSClients{2, {}, {{4}, {9}}});
  clients.push_back(CTDSClients{3, {}, {}});
  CTDSClients& second = *std::next(clients.begin());

  CSTAMsg served = pbx_node_sim::MakeStartDataPath(60, "200", 9);
  registrations.RouteStartDataPath(served);
  EXPECT_EQ(node.Recipients(), (Connections{1, 2}));
  EXPECT_TRUE(clients.back().dataPaths.empty());

  node.toClients.clear();
  CSTAMsg unserved = pbx_node_sim::MakeStartDataPath(61, "200", 5);
  registrations.RouteStartDataPath(unserved);
  EXPECT_EQ(node.Recipients(), (Connections{1, 2, 3}));
  for (const CTDSClients& client : clients) {
    ASSERT_FALSE(client.identities.empty()) << client.connection;
    EXPECT_EQ(client.identities.back().applSubId, 5) << client.connection;
  }

  // The second client's result brought the first path its cross reference 0A.
  ASSERT_EQ(second.dataPaths.size(), 2u);
  second.dataPaths.front().ioCrossRefId = {0x0A};
  node.toClients.clear();
  auto* data = new SendDataArgument;
  data->ioCrossRefID = PathId("\x0A");
  CSTAMsg sendData = units::Invoke(62, CSTA3V6::kSendData, data);
  registrations.SendToDataPathClients(sendData);
  EXPECT_EQ(node.Recipients(), Connections{2});

  node.toClients.clear();
  auto* stop = new StopDataPathArgument;
  stop->ioCrossRefID = PathId("\x0A");
  CSTAMsg stopPath = units::Invoke(63, CSTA3V6::kStopDataPath, stop);
  registrations.RouteStopDataPath(stopPath);
  EXPECT_EQ(node.Recipients(), Connections{2});
  ASSERT_EQ(second.dataPaths.size(), 1u);
  EXPECT_EQ(second.dataPaths.front().nodeInvokeId, 61) << "the other path stays";
  EXPECT_TRUE(node.toNode.empty()) << "the node's requests are not answered here";
}

}  // namespace
}  // namespace korvane::dispatcher
