/*
 * Keeps the reason a link is down, and whether it was reported, under one mutex. AttemptStarted
 * opens an attempt, Learnt or Disconnected stores a concrete cause, and NoAnswerWithin fills in
 * the time-out only if the attempt brought none. TakeReport then lets one caller report until
 * Clear starts over.
 */
#include "korvane/provider_link/link_failure.h"

#include <utility>

#include "korvane/link/asn1_errors.h"
#include "korvane/provider/debug_text.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

void LinkFailure::AttemptStarted() {
  std::lock_guard guard(mutex_);
  // The old cause_ stays readable until this attempt brings another; only the flag goes back.
  learntInAttempt_ = false;
}

void LinkFailure::Learnt(std::string cause) {
  std::lock_guard guard(mutex_);
  cause_ = std::move(cause);
  learntInAttempt_ = true;
}

void LinkFailure::NoAnswerWithin(unsigned long seconds) {
  std::lock_guard guard(mutex_);
  if (learntInAttempt_) return;
  cause_ = FormatText("no answer within the time-out of %lu s", static_cast<tapi::DWORD>(seconds));
}

void LinkFailure::Disconnected(platform::HRESULT cause) { Learnt(DisconnectCauseText(cause)); }

std::string LinkFailure::Cause() const {
  std::lock_guard guard(mutex_);
  return cause_;
}

bool LinkFailure::TakeReport() {
  std::lock_guard guard(mutex_);
  // exchange returns the old flag, so of two threads calling at once just one gets true.
  return !std::exchange(reported_, true);
}

void LinkFailure::Clear() {
  std::lock_guard guard(mutex_);
  cause_.clear();
  learntInAttempt_ = false;
  reported_ = false;
}

// A reset or aborted connection gives false here, although DisconnectCauseText has a text for it.
bool IsConnectFailure(platform::HRESULT cause) {
  return cause == link::kWsaEConnRefused || cause == link::kWsaETimedOut ||
         cause == link::kWsaEHostUnreach || cause == link::kWsaEHostDown ||
         cause == link::kWsaENetUnreach || cause == link::kWsaENetDown;
}

std::string DisconnectCauseText(platform::HRESULT cause) {
  switch (cause) {
    case link::kWsaEConnRefused:
      return "connection refused";
    case link::kWsaETimedOut:
      return "no answer to the connection request";
    case link::kWsaEHostUnreach:
    case link::kWsaEHostDown:
      return "host unreachable";
    case link::kWsaENetUnreach:
    case link::kWsaENetDown:
      return "network unreachable";
    case link::kWsaEConnReset:
    case link::kWsaEConnAborted:
      return "connection closed by the node";
    default:
      return FormatText("link closed, cause %lxH", static_cast<tapi::DWORD>(cause));
  }
}

}  // namespace korvane::provider
