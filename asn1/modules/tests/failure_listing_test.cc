// The decode failure codes of the error parameter and the security data, held against what
// the module compiler lists for their module text (korvane_asn1c --list-failures): one
// counter per module from -100, in class order, each class's sites in the order its
// decoders meet them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/codec_testing/failure_listing.h"
#include "listing_command.h"

namespace {

using korvane::testing::ArgumentList;
using korvane::testing::ParseCompilerListing;
using korvane::testing::RunFailureListing;

struct ModuleSites {
  const char* module;
  std::vector<std::string> sites;  // "<code> <class> <site>", as the listing words them
};

const ModuleSites kExpected[] = {
    {"CSTA-error-definition",
     {"-100 UniversalFailure operation: Unexpected Tag",
      "-101 UniversalFailure security: Unexpected Tag",
      "-102 UniversalFailure stateIncompatibility: Unexpected Tag",
      "-103 UniversalFailure systemResourceAvailability: Unexpected Tag",
      "-104 UniversalFailure subscribedResourceAvailability: Unexpected Tag",
      "-105 UniversalFailure performanceManagement: Unexpected Tag",
      "-106 UniversalFailure privateData: Unexpected Tag",
      "-107 UniversalFailure unspecified: Unexpected Tag",
      "-108 UniversalFailure unexpected tag in CHOICE"}},
    {"CSTA-security",
     {"-100 CSTASecurityData length discrepancy",
      "-101 CSTASecurityData BDec: wrong tag",
      "-102 SecurityInfo unexpected tag in CHOICE"}},
};

TEST(ModuleFailureCodes, ErrorAndSecurityModulesNumberTheirSites) {
  korvane::testing::CompilerRun run =
      RunFailureListing(kAsn1Compiler, ArgumentList(kListingArguments), /*mergeErrors=*/true);
  ASSERT_EQ(run.status, 0) << run.output;
  korvane::testing::SiteLines listed = ParseCompilerListing(run.output);
  EXPECT_EQ(listed.count(korvane::testing::kStrayOutput), 0u) << run.output;
  for (const ModuleSites& m : kExpected) {
    SCOPED_TRACE(m.module);
    ASSERT_EQ(listed.count(m.module), 1u) << run.output;
    EXPECT_EQ(listed[m.module], m.sites);
  }
}

}  // namespace
