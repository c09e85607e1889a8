// The wire-case checker of the type tests: a table row decodes octets as one type and
// expects either a failure code (with its error text), or a value that encodes back to the
// input exactly (or to the given re-encoding), survives a copy, an assignment and a self
// assignment unchanged, and prints.
//
// Thread rules: none; each row works on its own values.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "korvane/codec_testing/decode.h"

namespace korvane::testing {

// What a row needs of a type: decode, encode, copy and print, type-erased.
struct TypeUnderTest {
  const char* name;
  std::function<DecodeResult(const Octets& in, Octets& reencoded, Octets& copied,
                             std::string& printed)>
      run;
};

template <typename T>
TypeUnderTest Of(const char* name) {
  return {name, [](const Octets& in, Octets& reencoded, Octets& copied, std::string& printed) {
            T value;
            DecodeResult outcome = DecodeForTest(value, in);
            if (outcome.code != 0) return outcome;
            reencoded = Encode(value);
            T copy(value);
            T assigned;
            assigned = copy;
            const T& self = assigned;
            assigned = self;  // a self copy changes nothing
            copied = Encode(assigned);
            printed = PrintText(value);
            return outcome;
          }};
}

inline constexpr const char* kSame = "";    // success: the re-encoding is the input
inline constexpr const char* kNoText = "";  // failure: its code alone is checked

struct WireCase {
  TypeUnderTest type;
  std::string octets;
  int code;          // 0: decodes
  std::string text;  // failure: the error text (or kNoText); success: re-encoding (or kSame)
};

struct WireCheck {
  // A failure row without a text still expects the decoders to have written one.
  bool failuresWriteText = false;
  // A decoded value prints a text that is not empty (off: it only prints without fault).
  bool printsText = true;
};

inline void ExpectWireCase(const WireCase& c, WireCheck check = {}) {
  SCOPED_TRACE(std::string(c.type.name) + ": " + c.octets);
  Octets in = Hex(c.octets);
  Octets reencoded, copied;
  std::string printed;
  DecodeResult outcome = c.type.run(in, reencoded, copied, printed);
  EXPECT_EQ(outcome.code, c.code) << outcome.errorText;
  if (outcome.code != c.code) return;
  if (c.code != 0) {
    if (!c.text.empty()) {
      EXPECT_EQ(outcome.errorText, c.text);
    } else if (check.failuresWriteText) {
      EXPECT_FALSE(outcome.errorText.empty());
    }
    return;
  }
  EXPECT_FALSE(outcome.readError);
  Octets expected = c.text.empty() ? in : Hex(c.text);
  EXPECT_EQ(ToHex(reencoded), ToHex(expected));
  EXPECT_EQ(ToHex(copied), ToHex(expected));
  if (check.printsText) {
    EXPECT_FALSE(printed.empty());
  }
}

inline void ExpectWireCases(const std::vector<WireCase>& cases, WireCheck check = {}) {
  for (const WireCase& c : cases) ExpectWireCase(c, check);
}

}  // namespace korvane::testing
