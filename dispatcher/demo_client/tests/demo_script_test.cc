// The demo of the main job (scripts/demo.sh) against this build tree, in the test's root:
// the client's units in order, its status 0, and both daemons stopped by SIGTERM.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace korvane::dispatcher {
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
}

}  // namespace
}  // namespace korvane::dispatcher
