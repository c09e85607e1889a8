// The decode failure codes of a library's modules, as the module compiler numbers them, held
// against the library's expected listing file: same modules, same sites, same codes, in the
// same order. korvane_failure_listing adds this file to the library's test program, with the
// generated listing_command.h that names the compiler, the files and the test suite.
#include <gtest/gtest.h>

#include "korvane/codec_testing/expect_listing.h"
#include "listing_command.h"

namespace korvane::testing {
namespace {

TEST(KORVANE_FAILURE_LISTING_SUITE, CompilerListsTheExpectedSites) {
  ExpectListingMatchesFile(kExpectedListing, kAsn1Compiler, ArgumentList(kListingArguments),
                           kExpectedModules);
}

TEST(KORVANE_FAILURE_LISTING_SUITE, ExpectedCodesRunDownFromMinus100) {
  ExpectCodesRunDownFromMinus100(kExpectedListing);
}

}  // namespace
}  // namespace korvane::testing
