// Helpers of the service-type tests: the compiler's failure listing of this library's
// modules, failure tables held against it, and small value builders.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "csta_test_util.h"
#include "korvane/csta/monitoring.h"
#include "monitoring_listing_command.h"

namespace korvane::csta::testing {

// module -> code -> site, as `korvane_asn1c --list-failures` words it; the compiler runs once.
using FailureListing = std::map<std::string, std::map<int, std::string>>;

inline const FailureListing& ListedFailures() {
  static const FailureListing listing = [] {
    std::string command = std::string("'") + kAsn1Compiler + "' --list-failures";
    for (const char* argument : kListingArguments) command += std::string(" '") + argument + "'";
    command += " 2>&1";
    FailureListing out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char line[512];
    std::string module;
    while (std::fgets(line, sizeof line, pipe)) {
      std::string text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
      if (text.rfind("module ", 0) == 0) {
        module = text.substr(7);
        out[module];
      } else if (text.rfind("  ", 0) == 0) {
        std::size_t blank = text.find(' ', 2);
        out[module][std::stoi(text.substr(2, blank - 2))] = text.substr(blank + 1);
      } else {
        out["<compiler output>"][0] = text;
      }
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
  }();
  return listing;
}

// The listed site of a code, or "" when the module does not list it.
inline std::string ListedSite(const std::string& module, int code) {
  const FailureListing& listing = ListedFailures();
  auto m = listing.find(module);
  if (m == listing.end()) return "";
  auto s = m->second.find(code);
  return s == m->second.end() ? "" : s->second;
}

// A failure table row: the octets decoded as one type fail with this code and text, and the
// compiler lists this site under the code in the module.
struct ListedFailure {
  const char* what;
  Decoded (*decode)(std::string_view hex);
  const char* hex;
  const char* module;
  int code;
  const char* site;
  const char* text;
};

inline void ExpectListedFailures(const std::vector<ListedFailure>& cases) {
  for (const ListedFailure& c : cases) {
    Decoded d = c.decode(c.hex);
    EXPECT_EQ(d.code, c.code) << c.what;
    EXPECT_EQ(d.error, c.text) << c.what;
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
