// The decode failure codes of every capability exchange module, as the module compiler numbers
// them, against the tables of the services (failures.expected): same modules, sites and codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Listing = std::map<std::string, std::vector<std::string>>;  // module -> site lines

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, sep);) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  std::size_t e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// "module M" starts a module; every other line is one site. '#' starts a comment.
Listing Parse(std::istream& in) {
  Listing listing;
  std::string module;
  for (std::string line; std::getline(in, line);) {
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    if (line.rfind("module ", 0) == 0) {
      module = line.substr(7);
      listing[module];
    } else {
      listing[module].push_back(line);
    }
  }
  return listing;
}

std::string RunCompilerListing() {
  std::string command = std::string("'") + KORVANE_ASN1C + "' --list-failures";
  for (const std::string& f : Split(CAPABILITY_IMPORTS, '|')) command += " --import '" + f + "'";
  for (const std::string& f : Split(CAPABILITY_MODULES, '|')) command += " '" + f + "'";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  EXPECT_EQ(pclose(pipe), 0) << out;
  return out;
}

TEST(CapabilityFailureCodes, CompilerListingMatchesTheServiceTables) {
  std::ifstream expectedFile(CAPABILITY_EXPECTED_FAILURES);
  ASSERT_TRUE(expectedFile) << CAPABILITY_EXPECTED_FAILURES;
  Listing expected = Parse(expectedFile);
  std::istringstream actualText(RunCompilerListing());
  Listing actual = Parse(actualText);

  EXPECT_EQ(expected.size(), 7u);
  for (const auto& [module, sites] : expected) {
    SCOPED_TRACE(module);
    auto it = actual.find(module);
    ASSERT_NE(it, actual.end()) << "module missing from the compiler's listing";
    EXPECT_EQ(it->second, sites);
  }
  for (const auto& [module, sites] : actual) {
    EXPECT_TRUE(expected.count(module)) << "unexpected module " << module;
  }
}

}  // namespace
