// The calls the node keeps: what each monitor is told while a call rings at a watched
// device or goes outside, and the answers to the requests on its connections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/csta/dialing_number.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/call_control_handler.h"
#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/units.h"
#include "recording_link.h"

namespace korvane::pbx_node_sim {
namespace {

using namespace CSTA3V6;

// Builds the connection in its form with both call id and device. The raw pointer goes to the
// request argument it is assigned to.
ConnectionID* Connection(const Octets& callId, std::string_view device) {
  auto* connection = new ConnectionID;
  connection->choiceId = ConnectionID::bothCid;
  connection->both = new ConnectionIDSeq;
  // The call id is octets, not text, so its length is passed along.
  connection->both->callID.Init(reinterpret_cast<const char*>(callId.data()), callId.size());
  connection->both->deviceID = new LocalDeviceID;
  connection->both->deviceID->choiceId = LocalDeviceID::staticIDCid;
  connection->both->deviceID->staticID = csta::NewDialingNumber(device);
  return connection;
}

// Builds a request on one connection by taking a makeCall invoke and exchanging its argument and
// operation. An operation without a case of its own gets a ClearConnection argument, so a new
// operation needs a new case here.
CSTAMsg Request(std::int32_t invokeId, int operation, const Octets& callId,
                std::string_view device) {
  CSTAMsg unit = MakeMakeCall(invokeId, "", "");  // an invoke, its argument replaced below
  asn1::AsnType* argument = nullptr;
  switch (operation) {
    case CSTA3V6::kAnswerCall:
      argument = new AnswerCallArgument;
      static_cast<AnswerCallArgument*>(argument)->callToBeAnswered = Connection(callId, device);
      break;
    case CSTA3V6::kHoldCall:
      argument = new HoldCallArgument;
      static_cast<HoldCallArgument*>(argument)->callToBeHeld = Connection(callId, device);
      break;
    case CSTA3V6::kRetrieveCall:
      argument = new RetrieveCallArgument;
      static_cast<RetrieveCallArgument*>(argument)->callToBeRetrieved = Connection(callId, device);
      break;
    default:
      argument = new ClearConnectionArgument;
      static_cast<ClearConnectionArgument*>(argument)->connectionToBeCleared =
          Connection(callId, device);
      break;
  }
  // The invoke holds its argument by raw pointer, so the old one is deleted before it is replaced.
  // Argument type and operation value have to change together, or the handler would get an
  // argument of another type than the operation says.
  delete unit.rOSE->roiv_apdu->argument;
  unit.rOSE->roiv_apdu->argument = argument;
  unit.rOSE->roiv_apdu->operation_value = operation;
  return unit;
}

// "result", "error", or the event's name with its cross reference's last octet and the
// device of its connection: "delivered@1:201".
std::string Describe(const CSTAMsg& unit) {
  if (unit.rOSE->choiceId == ROSEapdus::rors_apduCid) return "result";
  if (unit.rOSE->choiceId == ROSEapdus::roer_apduCid) return "error";
  const auto& report =
      dynamic_cast<const CSTAEventReportArgument&>(*unit.rOSE->roiv_apdu->argument);
  const CallControlEvents1& events = *report.eventSpecificInfo->callControlEvents;
  const ConnectionID* connection = nullptr;
  std::string name;
  switch (events.choiceId) {
    case CallControlEvents1::serviceInitiatedCid:
      name = "serviceInitiated", connection = events.serviceInitiated->initiatedConnection;
      break;
    case CallControlEvents1::originatedCid:
      name = "originated", connection = events.originated->originatedConnection;
      break;
    case CallControlEvents1::deliveredCid:
      name = "delivered", connection = events.delivered->connection;
      break;
    case CallControlEvents1::establishedCid:
      name = "established", connection = events.established->establishedConnection;
      break;
    case CallControlEvents1::heldCid:
      name = "held", connection = events.held->heldConnection;
      break;
    case CallControlEvents1::retrievedCid:
      name = "retrieved", connection = events.retrieved->retrievedConnection;
      break;
    case CallControlEvents1::connectionClearedCid:
      name = "connectionCleared", connection = events.connectionCleared->droppedConnection;
      break;
    default:
      return "other";
  }
  // The tests start few monitors, so the last octet is enough to tell them apart: a cross
  // reference ending in 01 gives "@1". to_string prints the octet as a number, where appending it
  // directly would add a character.
  const std::uint8_t monitor =
      report.crossRefIdentifier.Octets()[report.crossRefIdentifier.Length() - 1];
  name += "@" + std::to_string(monitor);
  if (connection->choiceId != ConnectionID::bothCid) return name;  // the call id alone
  return name + ":" +
         std::string(connection->both->deviceID->staticID->deviceIdentifier->dialingNumber->View());
}

// Handler and link live for one test, so calls and monitors carry over from one Answer to the next
// but not between tests.
class KeptCallTest : public ::testing::Test {
 protected:
  // What the handler sends for `unit`, described.
  std::vector<std::string> Answer(const CSTAMsg& unit) {
    // Clearing first limits the description to this unit's answers. It also drops the units of the
    // request before.
    link_.sent.clear();
    EXPECT_TRUE(handler_.OnUnit(link_, unit));
    std::vector<std::string> described;
    for (const auto& sent : link_.sent) described.push_back(Describe(*sent));
    return described;
  }
  // Reads the first unit sent, so it must run right after the Answer of a makeCall and before
  // another Answer clears the list. The id is returned as a copy and stays usable after that.
  Octets CallIdOfLastMakeCall() const {
    const auto& result = dynamic_cast<const MakeCallResult&>(
        *link_.sent.front()->rOSE->rors_apdu->rORSapduSeq->result);
    const asn1::AsnOcts& id = *result.callingDevice->callID;
    return {id.Octets(), id.Octets() + id.Length()};
  }

  CallControlHandler handler_;
  RecordingLink link_;
};

// Both parties are watched, by monitor 0 at 200 and monitor 1 at 201. Monitor 1 hears nothing of
// the call until it is delivered to its device; from then on both monitors are told of each
// change, whichever party it concerns.
TEST_F(KeptCallTest, ACallToAWatchedDeviceRingsThereAndFollowsItsRequests) {
  Answer(MakeMonitorStart(1, "200"));  // cross reference ...00
  Answer(MakeMonitorStart(2, "201"));  // ... 01
  EXPECT_EQ(Answer(MakeMakeCall(3, "200", "201")),
            (std::vector<std::string>{"result", "serviceInitiated@0:200", "originated@0:200",
                                      "delivered@0:201", "delivered@1:201"}));
  // Taken now because the steps below clear the sent units.
  const Octets call = CallIdOfLastMakeCall();
  struct Step {
    int operation;
    const char* device;
    std::vector<std::string> answer;
  };
  // The order matters, as each step starts from the state the one before it left. When 200 clears,
  // its own monitor is still told; when 201 clears after that, only monitor 1 is.
  const Step steps[] = {
      {CSTA3V6::kAnswerCall, "201", {"result", "established@0:201", "established@1:201"}},
      {CSTA3V6::kHoldCall, "200", {"result", "held@0:200", "held@1:200"}},
      {CSTA3V6::kRetrieveCall, "200", {"result", "retrieved@0:200", "retrieved@1:200"}},
      {CSTA3V6::kClearConnection,
       "200",
       {"result", "connectionCleared@0:200", "connectionCleared@1:200"}},
      // 200 has left the call; 201 is still in it.
      {CSTA3V6::kHoldCall, "200", {"error"}},
      {CSTA3V6::kClearConnection, "201", {"result", "connectionCleared@1:201"}},
      // The call is over.
      {CSTA3V6::kClearConnection, "201", {"error"}},
  };
  // The steps use ids 11 to 17, clear of the 1 to 3 used above.
  std::int32_t invokeId = 10;
  for (const Step& step : steps) {
    EXPECT_EQ(Answer(Request(++invokeId, step.operation, call, step.device)), step.answer)
        << "operation " << step.operation << " of " << step.device;
  }
}

// The outside number never sends a request of its own: established follows delivered within the
// answer to the makeCall. With one monitor, the far party's events also come under cross reference
// 0.
TEST_F(KeptCallTest, AnOutsideCallIsAnsweredByTheFarPartyAndOtherNumbersPlayThrough) {
  Answer(MakeMonitorStart(1, "200"));
  EXPECT_EQ(Answer(MakeMakeCall(2, "200", "0123")),
            (std::vector<std::string>{"result", "serviceInitiated@0:200", "originated@0:200",
                                      "delivered@0:0123", "established@0:0123"}));
  // Kept in a variable because two later requests name this call, and the first of them clears the
  // units it is read from.
  const Octets call = CallIdOfLastMakeCall();
  EXPECT_EQ(Answer(Request(3, CSTA3V6::kClearConnection, call, "200")),
            (std::vector<std::string>{"result", "connectionCleared@0:200"}));
  // Nobody watched is left: the call is over.
  EXPECT_EQ(Answer(Request(4, CSTA3V6::kClearConnection, call, "0123")),
            std::vector<std::string>{"error"});
  // A station nobody watches answers and hangs up at once.
  EXPECT_EQ(Answer(MakeMakeCall(5, "200", "300")).size(), 5u);
  // The call id is read while the request is being built, before Answer clears the sent units. The
  // error shows that the call is already over, even for 200, which never asked to leave it.
  EXPECT_EQ(Answer(Request(6, CSTA3V6::kClearConnection, CallIdOfLastMakeCall(), "200")),
            std::vector<std::string>{"error"});
}

}  // namespace
}  // namespace korvane::pbx_node_sim
