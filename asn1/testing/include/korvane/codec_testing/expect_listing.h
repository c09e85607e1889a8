// The checks of a library's failure listing against its expected listing file, which every
// failure-listing test makes (failure_listing_test.cc, added by korvane_failure_listing).
//
// Thread rules: none.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "korvane/codec_testing/failure_listing.h"

namespace korvane::testing {

// The expected listing file: module -> its site lines.
inline SiteLines ReadExpectedListing(const std::string& expectedFile) {
  std::ifstream text(expectedFile);
  EXPECT_TRUE(text) << "cannot read " << expectedFile;
  return ParseSiteLines(text);
}

// The compiler's listing (its arguments: the module files and their imports) equals the
// expected listing file: the compiler succeeds and writes nothing but the listing, which holds
// the same modules as the file (expectedModules of them), each with the same sites in the
// same order.
inline void ExpectListingMatchesFile(const std::string& expectedFile, const std::string& compiler,
                                     const std::vector<std::string>& arguments,
                                     std::size_t expectedModules) {
  const SiteLines expected = ReadExpectedListing(expectedFile);
  EXPECT_EQ(expected.size(), expectedModules) << expectedFile;
  const CompilerRun run = RunFailureListing(compiler, arguments, /*mergeErrors=*/true);
  ASSERT_EQ(run.status, 0) << run.output;
  const SiteLines listed = ParseCompilerListing(run.output);
  EXPECT_EQ(listed.count(kStrayOutput), 0u) << run.output;

  for (const auto& [module, sites] : expected) {
    SCOPED_TRACE(module);
    auto it = listed.find(module);
    if (it == listed.end()) {
      ADD_FAILURE() << "module missing from the compiler's listing";
      continue;
    }
    EXPECT_EQ(it->second, sites);
  }
  for (const auto& [module, sites] : listed) {
    EXPECT_EQ(expected.count(module), 1u) << "listed but not expected: " << module;
  }
}

// In the expected listing file every module numbers its sites from -100 downwards, one code
// after the other: a code left out or given twice is a slip of the file.
inline void ExpectCodesRunDownFromMinus100(const std::string& expectedFile) {
  for (const auto& [module, sites] : ReadExpectedListing(expectedFile)) {
    int next = -100;
    for (const std::string& site : sites) {
      std::size_t used = 0;
      int code = 0;
      try {
        code = std::stoi(site, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      EXPECT_TRUE(used > 0 && code == next) << module << ": " << site;
      next = (used > 0 ? code : next) - 1;
    }
  }
}

}  // namespace korvane::testing
