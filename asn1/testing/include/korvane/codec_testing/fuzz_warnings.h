// A fuzz target decodes millions of inputs, and a decoder's warning line for each (for example
// "Warning - second octet of EOC not zero") would drown the fuzzer's own output and slow it
// down. Including this header installs, for the whole program, a sink that only counts them.
//
// Header only, free of the test framework. Thread rules: the count is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "korvane/asn1/warnings.h"

namespace korvane::testing {

class FuzzWarningCounter : public asn1::AsnWarningSink {
 public:
  FuzzWarningCounter() { asn1::SetAsnWarningSink(this); }
  ~FuzzWarningCounter() override { asn1::SetAsnWarningSink(nullptr); }
  FuzzWarningCounter(const FuzzWarningCounter&) = delete;
  FuzzWarningCounter& operator=(const FuzzWarningCounter&) = delete;

  void Warn(std::string_view) override { count_.fetch_add(1, std::memory_order_relaxed); }
  std::uint64_t Count() const { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> count_{0};
};

// One per program, installed before the fuzzer's first input.
inline FuzzWarningCounter fuzzWarnings;

}  // namespace korvane::testing
