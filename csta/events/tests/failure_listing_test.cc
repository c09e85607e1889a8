// Every decode failure code of the event modules, held against what the module compiler lists
// for the module text (korvane_asn1c --list-failures). failure_codes.txt is the expected
// listing: the codes of the event types' tables, module by module.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "listing_command.h"

namespace {

std::vector<std::string> Lines(FILE* in) {
  std::vector<std::string> out;
  char line[512];
  while (std::fgets(line, sizeof line, in)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    out.push_back(text);
  }
  return out;
}

std::vector<std::string> Listed() {
  std::string command = std::string("'") + kAsn1Compiler + "' --list-failures";
  for (const char* argument : kListingArguments) command += std::string(" '") + argument + "'";
  command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::vector<std::string> out = Lines(pipe);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

std::vector<std::string> Expected() {
  FILE* file = std::fopen(kExpectedListing, "r");
  if (!file) return {};
  std::vector<std::string> out;
  for (std::string& line : Lines(file)) {
    if (!line.empty() && line[0] != '#') out.push_back(line);
  }
  std::fclose(file);
  return out;
}

// module -> its site lines, in listing order.
std::map<std::string, std::vector<std::string>> ByModule(const std::vector<std::string>& lines) {
  std::map<std::string, std::vector<std::string>> out;
  std::string module;
  for (const std::string& line : lines) {
    if (line.rfind("module ", 0) == 0) {
      module = line.substr(7);
      out[module];
    } else {
      out[module].push_back(line);
    }
  }
  return out;
}

TEST(FailureListing, EveryCodeOfTheEventModulesIsTheTablesCode) {
  auto expected = ByModule(Expected());
  ASSERT_EQ(expected.size(), 62u) << kExpectedListing;
  auto listed = ByModule(Listed());
  EXPECT_EQ(listed.size(), expected.size());
  for (const auto& [module, lines] : expected) {
    ASSERT_EQ(listed.count(module), 1u) << module << " is not listed";
    EXPECT_EQ(listed[module], lines) << module;
  }
}

TEST(FailureListing, CodesRunDownwardsFromMinus100InEachModule) {
  int next = -100;
  for (const std::string& line : Expected()) {
    if (line.rfind("module ", 0) == 0) {
      next = -100;
      continue;
    }
    int code = std::stoi(line);
    EXPECT_EQ(code, next) << line;
    next = code - 1;
  }
}

}  // namespace
