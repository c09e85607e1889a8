// The failure context of a BER decode.
//
// A decoder that meets bad input does not return an error value: it raises the
// failure context of the current decode with a negative code, which throws an
// AsnDecodeException. The decoding entry point creates the context, catches the
// exception and turns it into a failure value, so no exception leaves the codec.
//
// Thread rules: a context belongs to the one decode that created it.
#pragma once

#include <exception>

namespace korvane::asn1 {

// Thrown by AsnFailureContext::Raise; carries the negative decode code
// (the runtime's AsnDecodeError codes, or -100 and below for generated types).
class AsnDecodeException : public std::exception {
 public:
  explicit AsnDecodeException(int code) noexcept : code_(code) {}

  int code() const noexcept { return code_; }
  const char* what() const noexcept override { return "BER decode failed"; }

 private:
  int code_;
};

// Passed by reference to every decoder; Raise ends the whole decode at once.
class AsnFailureContext {
 public:
  [[noreturn]] void Raise(int code) const;
};

}  // namespace korvane::asn1
