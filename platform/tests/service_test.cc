/*
 * Drives the service layer through installing, querying, starting, controlling, stopping and
 * deleting a service, and checks the error codes and states it returns. TestService builds the
 * configuration that the tests install as it is or alter first, and WaitForState polls until the
 * wanted state shows. The service runs as a process of its own and leaves lines in files under the
 * root directory, which LinesOf reads back as evidence. The tests share one service name and a
 * second install under it is refused, so a test that installs it must start without it.
 */
#include "korvane/platform/service.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "korvane/platform/locations.h"
#include "korvane/platform/registry.h"

namespace korvane::platform {
namespace {

using namespace std::chrono_literals;

constexpr const char* kName = "KorvaneTestService";

ServiceConfig TestService() {
  ServiceConfig config;
  config.name = kName;
  config.display_name = "Korvane test service";
  config.image_path = KORVANE_TEST_SERVICE;
  // The space, the semicolon and the empty last argument would not survive a shell or a join and
  // split on blanks. The service must get exactly these three.
  config.arguments = {"-Service", "two words; echo injected", ""};
  config.start_type = SERVICE_AUTO_START;
  config.dependencies = {"RPCSS"};
  config.description = "QVR Relay Service";
  return config;
}

// Polls up to 250 times, 20 ms apart, so about 5 s. It returns the last status read even when the
// state never came, so callers check dwCurrentState themselves.
ServiceStatus WaitForState(std::uint32_t state) {
  ServiceStatus status;
  for (int i = 0; i < 250; ++i) {
    EXPECT_EQ(QueryServiceStatus(kName, &status), ERROR_SUCCESS);
    if (status.dwCurrentState == state) break;
    std::this_thread::sleep_for(20ms);
  }
  return status;
}

// A file that is missing or empty gives no lines, which the two-thread test below uses as its sign
// that no result has been written yet.
std::vector<std::string> LinesOf(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Service, InstalledStartedQueriedStoppedAndDeleted) {
  ASSERT_EQ(InstallService(TestService()), ERROR_SUCCESS);
  EXPECT_EQ(InstallService(TestService()), ERROR_SERVICE_EXISTS);
  ServiceConfig config;
  ASSERT_EQ(QueryServiceConfig(kName, &config), ERROR_SUCCESS);
  EXPECT_EQ(config.start_type, SERVICE_AUTO_START);
  EXPECT_EQ(config.arguments, TestService().arguments);
  EXPECT_EQ(config.dependencies, std::vector<std::string>{"RPCSS"});

  ServiceStatus status;
  ASSERT_EQ(QueryServiceStatus(kName, &status), ERROR_SUCCESS);
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
  EXPECT_EQ(ControlService(kName, SERVICE_CONTROL_STOP, &status), ERROR_SERVICE_NOT_ACTIVE);

  ASSERT_EQ(StartService(kName), ERROR_SUCCESS);
  // A successful start is not taken to mean that the service is running already, hence the wait.
  status = WaitForState(SERVICE_RUNNING);
  ASSERT_EQ(status.dwCurrentState, SERVICE_RUNNING);
  EXPECT_NE(status.dwProcessId, 0u);
  // A process id other than our own shows that the service does not run inside the test process.
  EXPECT_NE(status.dwProcessId, static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(StartService(kName), ERROR_SERVICE_ALREADY_RUNNING);
  // The service writes its name first, then each argument in brackets, so the empty one still
  // shows as "[]".
  EXPECT_EQ(LinesOf(RootDirectory() / "test-service-args"),
            (std::vector<std::string>{kName, "[-Service]", "[two words; echo injected]", "[]"}));

  EXPECT_EQ(ControlService(kName, SERVICE_CONTROL_INTERROGATE, &status), ERROR_SUCCESS);
  ASSERT_EQ(StopService(kName, 5s, &status), ERROR_SUCCESS);
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
  EXPECT_EQ(status.dwWin32ExitCode, 0u);
  // SERVICE_CONTROL_INTERROGATE is 4 and SERVICE_CONTROL_STOP is 1, so the lines show both
  // controls arriving in the order they were sent.
  EXPECT_EQ(LinesOf(RootDirectory() / "test-service-controls"),
            (std::vector<std::string>{"4", "1"}));

  ASSERT_EQ(DeleteService(kName), ERROR_SUCCESS);
  EXPECT_EQ(QueryServiceStatus(kName, &status), ERROR_SERVICE_DOES_NOT_EXIST);
  EXPECT_EQ(DeleteService(kName), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST(Service, AProcessThatDiesCountsAsStopped) {
  ASSERT_EQ(InstallService(TestService()), ERROR_SUCCESS);
  ASSERT_EQ(StartService(kName), ERROR_SUCCESS);
  ServiceStatus status = WaitForState(SERVICE_RUNNING);
  // Must stop the test on zero: kill with pid 0 would send SIGKILL to the test's own process
  // group.
  ASSERT_NE(status.dwProcessId, 0u);
  ::kill(static_cast<pid_t>(status.dwProcessId), SIGKILL);
  // SIGKILL cannot be caught, so the process has no chance to report its own stop. The state and
  // the exit code have to come from noticing that it is gone.
  status = WaitForState(SERVICE_STOPPED);
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
  EXPECT_EQ(status.dwWin32ExitCode, static_cast<std::uint32_t>(ERROR_PROCESS_ABORTED));
  EXPECT_EQ(StartService(kName), ERROR_SUCCESS);  // can be started again
  EXPECT_EQ(WaitForState(SERVICE_RUNNING).dwCurrentState, SERVICE_RUNNING);
  EXPECT_EQ(StopService(kName, 5s, &status), ERROR_SUCCESS);
}

TEST(Service, StatesReportedFromTwoThreadsAtOnceAreAllWrittenWhole) {
  ASSERT_EQ(InstallService(TestService()), ERROR_SUCCESS);
  ASSERT_EQ(StartService(kName, {"report-from-two-threads"}), ERROR_SUCCESS);
  ASSERT_EQ(WaitForState(SERVICE_RUNNING).dwCurrentState, SERVICE_RUNNING);
  const std::filesystem::path result = RootDirectory() / "test-service-report-failures";
  ServiceStatus status;
  int seen_stopped = 0;
  // Queries the state over and over while the service is reporting, until the result file has a
  // line. The service runs all this time, so a single stopped reading counts as a failure.
  for (int i = 0; i < 10000 && LinesOf(result).empty(); ++i) {
    ASSERT_EQ(QueryServiceStatus(kName, &status), ERROR_SUCCESS);
    if (status.dwCurrentState == SERVICE_STOPPED) ++seen_stopped;
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(LinesOf(result), std::vector<std::string>{"0"});
  EXPECT_EQ(seen_stopped, 0);
  EXPECT_EQ(StopService(kName, 5s, &status), ERROR_SUCCESS);
}

TEST(Service, StartFailuresAreReported) {
  ServiceConfig missing = TestService();
  // An absolute path with no file behind it passes the install, and only the start finds out.
  missing.image_path = "/nonexistent/qvrservice";
  ASSERT_EQ(InstallService(missing), ERROR_SUCCESS);
  EXPECT_EQ(StartService(kName), ERROR_FILE_NOT_FOUND);
  ServiceStatus status;
  ASSERT_EQ(QueryServiceStatus(kName, &status), ERROR_SUCCESS);
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
  ASSERT_EQ(DeleteService(kName), ERROR_SUCCESS);

  ServiceConfig disabled = TestService();
  disabled.start_type = SERVICE_DISABLED;
  ASSERT_EQ(InstallService(disabled), ERROR_SUCCESS);
  EXPECT_EQ(StartService(kName), ERROR_SERVICE_DISABLED);
  EXPECT_EQ(StartService("NoSuchService"), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST(Service, NamesThatAreNoFileNamesAreRefused) {
  // Only the name differs from a configuration that installs, so the refusal can come from nothing
  // else.
  for (const char* bad : {"", "../x", "a b", ".hidden", "a\\b"}) {
    ServiceConfig config = TestService();
    config.name = bad;
    EXPECT_EQ(InstallService(config), ERROR_INVALID_NAME) << bad;
  }
  ServiceConfig relative = TestService();
  relative.image_path = "qvrservice";
  EXPECT_EQ(InstallService(relative), ERROR_INVALID_PARAMETER);
}

TEST(Service, DependentServicesAreListed) {
  ServiceConfig base = TestService();
  // Takes the name that TestService lists as its dependency. Its own list is emptied, or it would
  // depend on itself.
  base.name = "RPCSS";
  base.dependencies = {};
  ASSERT_EQ(InstallService(base), ERROR_SUCCESS);
  ASSERT_EQ(InstallService(TestService()), ERROR_SUCCESS);
  std::vector<std::string> dependents;
  // The lower-case spelling checks that the lookup ignores case.
  ASSERT_EQ(EnumDependentServices("rpcss", &dependents), ERROR_SUCCESS);
  EXPECT_EQ(dependents, std::vector<std::string>{kName});
  // The vector still holds kName from the call before, so an empty result also shows that old
  // entries are dropped.
  ASSERT_EQ(EnumDependentServices(kName, &dependents), ERROR_SUCCESS);
  EXPECT_TRUE(dependents.empty());
}

TEST(Service, AProgramNotStartedByTheServiceLayerRunsAsAPlainProcess) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // Keeps the child from inheriting a service name from the test's environment. The 99 below is
    // reached only when execl fails, so an exit code of 2 must come from the program itself.
    unsetenv("KORVANE_SERVICE_NAME");
    ::execl(KORVANE_TEST_SERVICE, KORVANE_TEST_SERVICE, static_cast<char*>(nullptr));
    ::_exit(99);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace korvane::platform
