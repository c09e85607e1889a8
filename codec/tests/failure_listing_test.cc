// The decode failure codes of the remote-operation units, held against what the module
// compiler lists for their module text: the class order of the module puts the second inner
// CHOICE of RORJapdu before the first, and each class numbers its missing-member checks,
// then its length check, then the wrong tag of BDec.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/codec_testing/failure_listing.h"
#include "listing_command.h"

namespace {

using korvane::testing::ArgumentList;
using korvane::testing::ParseCompilerListing;
using korvane::testing::RunFailureListing;

TEST(CodecFailureCodes, RemoteOperationsNumberTheirSitesInClassOrder) {
  const std::vector<std::string> expected = {
      "-100 RORJapduChoice1 unexpected tag in CHOICE",
      "-101 RORJapduChoice unexpected tag in CHOICE",
      "-102 RORSapduSeq operation-value: missing non-optional member",
      "-103 RORSapduSeq length discrepancy",
      "-104 RORSapduSeq BDec: wrong tag",
      "-105 ROIVapdu invokeID: missing non-optional member",
      "-106 ROIVapdu operation-value: missing non-optional member",
      "-107 ROIVapdu length discrepancy",
      "-108 ROIVapdu BDec: wrong tag",
      "-109 RORSapdu invokeID: missing non-optional member",
      "-110 RORSapdu length discrepancy",
      "-111 RORSapdu BDec: wrong tag",
      "-112 ROERapdu invokeID: missing non-optional member",
      "-113 ROERapdu error-value: missing non-optional member",
      "-114 ROERapdu length discrepancy",
      "-115 ROERapdu BDec: wrong tag",
      "-116 RORJapdu invokeID: missing non-optional member",
      "-117 RORJapdu problem: missing non-optional member",
      "-118 RORJapdu length discrepancy",
      "-119 RORJapdu BDec: wrong tag",
      "-120 ROSEapdus unexpected tag in CHOICE",
  };
  korvane::testing::CompilerRun run =
      RunFailureListing(kAsn1Compiler, ArgumentList(kListingArguments), /*mergeErrors=*/true);
  ASSERT_EQ(run.status, 0) << run.output;
  korvane::testing::SiteLines listed = ParseCompilerListing(run.output);
  EXPECT_EQ(listed.count(korvane::testing::kStrayOutput), 0u) << run.output;
  ASSERT_EQ(listed.count("Remote-Operations"), 1u) << run.output;
  EXPECT_EQ(listed["Remote-Operations"], expected);
}

}  // namespace
