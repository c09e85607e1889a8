// Every decode failure code of the event modules, held against what the module compiler lists
// for the module text (korvane_asn1c --list-failures). failure_codes.txt is the expected
// listing: the codes of the event types' tables, module by module.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "korvane/codec_testing/failure_listing.h"
#include "listing_command.h"

namespace {

using korvane::testing::SiteLines;

SiteLines Listed() {
  korvane::testing::CompilerRun run = korvane::testing::RunFailureListing(
      kAsn1Compiler, korvane::testing::ArgumentList(kListingArguments), /*mergeErrors=*/true);
  EXPECT_EQ(run.status, 0) << run.output;
  return korvane::testing::ParseCompilerListing(run.output);
}

// module -> its site lines, in listing order.
SiteLines Expected() {
  std::ifstream file(kExpectedListing);
  if (!file) return {};
  return korvane::testing::ParseSiteLines(file);
}

TEST(FailureListing, EveryCodeOfTheEventModulesIsTheTablesCode) {
  auto expected = Expected();
  ASSERT_EQ(expected.size(), 62u) << kExpectedListing;
  auto listed = Listed();
  EXPECT_EQ(listed.size(), expected.size());
  for (const auto& [module, lines] : expected) {
    ASSERT_EQ(listed.count(module), 1u) << module << " is not listed";
    EXPECT_EQ(listed[module], lines) << module;
  }
}

TEST(FailureListing, CodesRunDownwardsFromMinus100InEachModule) {
  for (const auto& [module, lines] : Expected()) {
    int next = -100;
    for (const std::string& line : lines) {
      int code = std::stoi(line);
      EXPECT_EQ(code, next) << module << ": " << line;
      next = code - 1;
    }
  }
}

}  // namespace
