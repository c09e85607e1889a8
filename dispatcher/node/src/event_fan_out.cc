/*
 * Turns one event report of the node into a unit for each client. Read or Take comes first, then
 * Share, then SendTo per client, which prefers the shared octets, then a copy written from the
 * node's octets, then the decoded message. The decoded message is one object whose cross reference
 * is rewritten for each client that needs it.
 */
#include "event_fan_out.h"

#include "korvane/dispatcher/x_socket.h"

namespace korvane::dispatcher {

namespace {

using namespace CSTA3V6;

CSTAEventReportArgument* EventOf(CSTAMsg& message) {
  return dynamic_cast<CSTAEventReportArgument*>(message.rOSE->roiv_apdu->argument);
}

void SetOctets(asn1::AsnOcts& octets, const std::vector<std::uint8_t>& value) {
  octets.Init(reinterpret_cast<const char*>(value.data()), value.size());
}

}  // namespace

bool CEventFanOut::Read(std::span<const std::uint8_t> octets) {
  if (!unit_.Read(octets)) return false;
  octets_ = octets;
  crossRef_ = unit_.CrossRef();
  bit_ = FilterBitOf(unit_.Family(), unit_.Alternative());
  return true;
}

bool CEventFanOut::Take(CSTAMsg& message) {
  CSTAEventReportArgument* event = EventOf(message);
  if (event == nullptr) return false;
  message_ = &message;
  event_ = event;
  decodeTried_ = true;
  // A view into the message, whose field SendTo overwrites; CrossRef must be used before the first
  // decoded send.
  crossRef_ = {event->crossRefIdentifier.Octets(), event->crossRefIdentifier.Length()};
  if (event->eventSpecificInfo != nullptr) bit_ = FilterBitOf(*event->eventSpecificInfo);
  return true;
}

void CEventFanOut::Share(std::size_t clientMonitors) {
  if (!octets_.empty()) {
    once_ = shared_.Prepare(unit_);
  } else {
    once_ = clientMonitors > 1 && shared_.Prepare(*message_, event_->crossRefIdentifier);
  }
}

bool CEventFanOut::SendTo(CXSocket& client, const std::vector<std::uint8_t>& crossRef) {
  if (!client.IsTracing()) {
    const std::span<const std::uint8_t> shared =
        once_ ? shared_.For(crossRef) : std::span<const std::uint8_t>{};
    if (!shared.empty()) {
      client.SendEncoded(shared);
      return true;
    }
    if (!octets_.empty()) {
      std::vector<std::uint8_t> own(unit_.LengthWith(crossRef.size()));
      unit_.WriteWith(crossRef, own);
      client.SendEncoded(own);
      return true;
    }
  }
  // Noted before Decoded sets the flag, so that a failure is reported to the caller once.
  const bool firstDecode = !decodeTried_;
  CSTAEventReportArgument* event = Decoded();
  if (event == nullptr) return !firstDecode;
  SetOctets(event->crossRefIdentifier, crossRef);
  client.SendCsta(*message_);
  return true;
}

CSTAEventReportArgument* CEventFanOut::Decoded() {
  if (decodeTried_) return event_;
  // Set before the attempt, so that octets which fail to decode are not tried again for the next
  // tracing client.
  decodeTried_ = true;
  decoded_.emplace();
  if (codec::DecodeMessage(*decoded_, octets_.data(), octets_.size()) &&
      decoded_->choiceId == CSTAMsg::rOSECid && decoded_->rOSE != nullptr &&
      decoded_->rOSE->choiceId == ROSEapdus::roiv_apduCid) {
    message_ = &*decoded_;
    event_ = EventOf(*decoded_);
  }
  return event_;
}

}  // namespace korvane::dispatcher
