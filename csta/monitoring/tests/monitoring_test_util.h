// Helpers of the service-type tests: the compiler's failure listing of this library's
// modules, failure tables held against it, and small value builders.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/codec_testing/failure_listing.h"
#include "korvane/codec_testing/value_checks.h"
#include "korvane/csta/monitoring.h"
#include "listing_command.h"

namespace korvane::csta::testing {

using namespace korvane::asn1;     // NOLINT: the runtime names are the vocabulary here
using namespace korvane::testing;  // NOLINT: and the shared test helpers

// The compiler's listing of this library's modules; the compiler runs once.
inline const SitesByCode& ListedFailures() {
  static const SitesByCode listing = [] {
    CompilerRun run =
        RunFailureListing(kAsn1Compiler, ArgumentList(kListingArguments), /*mergeErrors=*/true);
    EXPECT_EQ(run.status, 0) << run.output;
    return ParseSitesByCode(run.output);
  }();
  return listing;
}

// The listed site of a code, or "" when the module does not list it.
inline std::string ListedSite(const std::string& module, int code) {
  const SitesByCode& listing = ListedFailures();
  auto m = listing.find(module);
  if (m == listing.end()) return "";
  auto s = m->second.find(code);
  return s == m->second.end() ? "" : s->second;
}

// A failure table row: the octets decoded as one type fail with this code and text, and the
// compiler lists this site under the code in the module.
struct ListedFailure {
  const char* what;
  DecodeResult (*decode)(std::string_view hex);
  const char* hex;
  const char* module;
  int code;
  const char* site;
  const char* text;
};

inline void ExpectListedFailures(const std::vector<ListedFailure>& cases) {
  for (const ListedFailure& c : cases) {
    DecodeResult d = c.decode(c.hex);
    EXPECT_EQ(d.code, c.code) << c.what;
    EXPECT_EQ(d.errorText, c.text) << c.what;
    EXPECT_EQ(ListedSite(c.module, c.code), c.site) << c.what << " (" << c.module << ")";
  }
}

// A table row: a value built in code encodes to exactly these octets, and the octets decode
// to a value that encodes to them again.
struct Encoding {
  const char* what;
  std::string (*encode)();
  const char* hex;
  void (*roundTrip)(std::string_view hex);
};

inline void ExpectEncodings(const std::vector<Encoding>& cases) {
  for (const Encoding& c : cases) {
    EXPECT_EQ(c.encode(), c.hex) << c.what;
    c.roundTrip(c.hex);
  }
}

inline CSTA3V6::ConnectionID* NewCallID(const void* octets, std::size_t n) {
  auto* id = new CSTA3V6::ConnectionID;
  id->choiceId = CSTA3V6::ConnectionID::callIDCid;
  id->callID = new AsnOcts(octets, n);
  return id;
}

inline CSTA3V6::DeviceID* NewDialingNumber(const char* digits) {
  auto* id = new CSTA3V6::DeviceID;
  id->deviceIdentifier = new CSTA3V6::DeviceIDChoice;
  id->deviceIdentifier->choiceId = CSTA3V6::DeviceIDChoice::dialingNumberCid;
  id->deviceIdentifier->dialingNumber = new AsnOcts(digits);
  return id;
}

template <typename Result>
Result NoData() {
  Result r;
  r.choiceId = Result::noDataCid;
  r.noData = new AsnNull;
  return r;
}

}  // namespace korvane::csta::testing
