// The demo of the main job (scripts/demo.sh) against this build tree, in the test's root:
// the client's units in order, then the TAPI host's call through the dispatcher, status 0,
// and both daemons stopped by SIGTERM.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace korvane::demo_client {
namespace {

struct DemoRun {
  int status = -1;
  std::string output;
};

DemoRun RunDemo() {
  DemoRun run;
  const std::string command =
      std::string("bash '") + KORVANE_DEMO_SCRIPT + "' '" + KORVANE_BUILD_TREE + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
    run.output.append(chunk, n);
  const int result = ::pclose(pipe);
  run.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return run;
}

TEST(DemoScript, RelaysALoginAMonitorAndACallAndStopsBothDaemons) {
  const DemoRun run = RunDemo();
  ASSERT_EQ(run.status, 0) << run.output;
  // The client's units, in the order they pass.
  const std::vector<std::string> expected = {
      "-> out\naCSE.aarq",
      "authentication-password = ********",
      "<- in\naCSE.aare",
      "operation-value = 211 (systemStatus)",
      "-> out\nrOSE.rors-apdu",
      "operation-value = 71 (monitorStart)",
      "operation-value = 10 (makeCall)",
      "eventSpecificInfo.callControlEvents.originated",
      "eventSpecificInfo.callControlEvents.delivered",
      "eventSpecificInfo.callControlEvents.established",
      "eventSpecificInfo.callControlEvents.connectionCleared",
      "-> out\naCSE.rlrq",
      "<- in\naCSE.rlre",
      // Two clients at once on the same station: each reports its own call.
      "client 1: demo: released; login, monitor, call 0x",
      "client 2: demo: released; login, monitor, call 0x",
      // The TAPI provider through the running dispatcher: a call placed, answered, held and
      // retrieved, transferred after a consultation, then a conference of three, each state
      // named, with the node's units behind them.
      "LINE line=0 version=0x20002 open=1",
      "LINE line=1 version=0x20002 open=1",
      "ASYNC_COMPLETION call=1 request=1 result=0",
      "LINE_CALLSTATE line=0 call=1 state=PROCEEDING ",
      "LINE_CALLSTATE line=0 call=1 state=RINGBACK ",
      "LINE_CALLSTATE line=1 call=2 state=OFFERING ",
      "== station 201 answers",
      "LINE_CALLSTATE line=1 call=2 state=CONNECTED ",
      "== station 200 holds the call",
      "LINE_CALLSTATE line=0 call=1 state=ONHOLD ",
      "== station 200 takes the call back",
      "LINE_CALLSTATE line=0 call=1 state=CONNECTED ",
      "LINE_CALLSTATE line=0 call=1 state=ONHOLDPENDTRANSFER ",
      "LINE_CALLSTATE line=0 call=3 state=DIALTONE ",
      "LINE_CALLSTATE line=0 call=3 state=CONNECTED ",
      "LINE_CALLSTATE line=0 call=1 state=IDLE ",
      "LINE_CALLSTATE line=0 call=3 state=IDLE ",
      "LINE_CALLSTATE line=1 call=4 state=ONHOLDPENDCONF ",
      "LINE_CALLSTATE line=1 call=5 state=DIALTONE ",
      "LINE_CALLSTATE line=1 call=5 state=CONNECTED ",
      "LINE_CALLSTATE line=1 call=4 state=CONNECTED ",
      "LINE_CALLSTATE line=1 call=5 state=CONFERENCED ",
      "LINE_CALLSTATE line=1 call=4 state=IDLE ",
      "Service stopped",
      "pbx_node_sim: stopped",
  };
  std::size_t at = 0;
  for (const std::string& text : expected) {
    const std::size_t found = run.output.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << text << "\n"
                                        << run.output;
    at = found + text.size();
  }
  // After the transfer 201 talks to the outside party, no longer held.
  EXPECT_NE(run.output.find("CALL call=2 line=1 state=CONNECTED mode=0x10 called=0123 "),
            std::string::npos)
      << run.output;
  // The CSTA units behind the TAPI call, as the node logged them.
  const std::size_t tapiStep = run.output.find("== the TAPI provider in tapihost");
  ASSERT_NE(tapiStep, std::string::npos);
  for (const char* unit :
       {" <- makeCall invoke ", " <- answerCall invoke ", " <- holdCall invoke ",
        " <- retrieveCall invoke ", " <- clearConnection invoke ", " -> heldEvent xref ",
        " <- consultationCall invoke ", " <- transferCall invoke ", " <- conferenceCall invoke ",
        " -> transferredEvent xref ", " -> conferencedEvent xref "}) {
    EXPECT_NE(run.output.find(unit, tapiStep), std::string::npos) << unit;
  }
  // One line a unit, without its octets or decoded text unless asked for.
  EXPECT_EQ(run.output.find("pbx: rOSE.", tapiStep), std::string::npos) << run.output;
}

}  // namespace
}  // namespace korvane::demo_client
