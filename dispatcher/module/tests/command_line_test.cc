// The command line's switches and the exit status of a result code.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "korvane/dispatcher/exit_status.h"
#include "korvane/dispatcher/service_switch.h"

namespace korvane::dispatcher {
namespace {

// What follows each '-' or '/' is compared whole, up to the end of the line. In "-RegServer
// -Service" the first candidate is "RegServer -Service", which matches nothing, and the second is
// "Service".
TEST(ServiceSwitchTest, ASwitchCountsOnlyWithNothingAfterIt) {
  const struct {
    const char* commandLine;
    ServiceSwitch expected;
  } cases[] = {
      {"-unregserver", ServiceSwitch::kUnregServer},
      {"/SERVICE", ServiceSwitch::kService},
      {"-RegServer", ServiceSwitch::kRegServer},
      {"/regserver", ServiceSwitch::kRegServer},
      {"-RegServer now", ServiceSwitch::kRun},
      {"", ServiceSwitch::kRun},
      {"-Servic", ServiceSwitch::kRun},
      {"--RegServer", ServiceSwitch::kRegServer},        // scanning goes on at the next '-'
      {"/tmp/x-y -Service", ServiceSwitch::kService},    // separators inside a path do not matter
      {"-RegServer -Service", ServiceSwitch::kService},  // only the last one reaches the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindServiceSwitch(c.commandLine), c.expected) << '"' << c.commandLine << '"';
  }
}

// The join starts at argv[1]. Were the program's path scanned too, the last '-' of
// "/opt/korvane/bin/qvr-service" would leave "service", and a start without arguments would be
// taken for -Service.
TEST(ServiceSwitchTest, TheProgramNameIsNotScanned) {
  const char* const alone[] = {"/opt/korvane/bin/qvr-service"};
  EXPECT_EQ(JoinArguments(1, alone), "");
  EXPECT_EQ(FindServiceSwitch(JoinArguments(1, alone)), ServiceSwitch::kRun);
  const char* const words[] = {"/usr/bin/qvrservice", "-RegServer", "now"};
  EXPECT_EQ(JoinArguments(3, words), "-RegServer now");
}

// The result is the argument as it was typed, dashes included, and the first unknown one wins:
// "-bogus" is returned before "--also" is looked at. An empty result means that nothing was
// unknown.
TEST(ServiceSwitchTest, AnArgumentLikeASwitchThatNamesNoneIsUnknown) {
  const struct {
    std::vector<const char*> arguments;
    const char* unknown;
  } cases[] = {
      {{}, ""},
      {{"--bogus"}, "--bogus"},
      {{"-x"}, "-x"},
      {{"-Servic"}, "-Servic"},
      {{"-RegServer", "now"}, ""},  // text, no switch
      {{"--RegServer"}, ""},
      {{"-unregserver", "-SERVICE"}, ""},
      {{"/tmp/x-y", "-"}, ""},  // a path, a lone dash
      {{"-Service", "-bogus", "--also"}, "-bogus"},
  };
  for (const auto& c : cases) {
    // The search begins at index 1, so a program name has to fill index 0 or the first argument
    // would be missed.
    std::vector<const char*> argv{"qvrservice"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(FindUnknownSwitch(static_cast<int>(argv.size()), argv.data()), c.unknown)
        << JoinArguments(static_cast<int>(argv.size()), argv.data());
  }
}

// A process hands only the low eight bits of its status to its parent. Codes up to 255 fit and
// stay as they are; a larger one becomes 1, because 256 or 0x80040200 cut to eight bits would be 0
// and look like success. The text then carries the full code in hexadecimal.
TEST(ExitStatusTest, ErrorNumbersStayAndOtherFailuresBecomeOneWithTheirCode) {
  const struct {
    std::uint32_t code;
    int status;
    const char* text;
  } cases[] = {
      {0, 0, ""},
      {2, 2, "QVRService: not registered: run 'qvrservice -RegServer' first (see --help)\n"},
      {255, 255, "QVRService: failed with error 255\n"},
      {256, 1, "QVRService: failed with 0x00000100\n"},
      {0x80040200, 1, "QVRService: failed with 0x80040200\n"},  // low byte 00
      {0x80070005, 1, "QVRService: failed with 0x80070005\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream errors;
    EXPECT_EQ(ExitStatusOf(c.code, errors), c.status) << std::hex << c.code;
    EXPECT_EQ(errors.str(), c.text);
  }
}

}  // namespace
}  // namespace korvane::dispatcher
