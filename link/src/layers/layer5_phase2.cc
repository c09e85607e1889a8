/*
 * Frames messages with a three-byte header and, when asked, holds back the link-up report until a
 * start frame is through. startFramePending_ marks that a start is wanted, startFrameSent_ that
 * its outcome is awaited; the transport events consult them before going on to CCstaLayer5Framed.
 * Those base methods take the same non-recursive lock, so they are called only after the guard's
 * scope has ended.
 */
#include "layer5_phase2.h"

#include "korvane/link/asn1_errors.h"
#include "korvane/link_framing/phase2_frame.h"

namespace korvane::link {

void CCstaLayer5Phase2::SetStartFrame(bool pending) {
  std::lock_guard guard(lock_);
  startFramePending_ = pending;
}

HRESULT CCstaLayer5Phase2::BuildFrame(std::uint8_t kind, const CCstaByteBuffer* message,
                                      std::vector<std::uint8_t>& frame) const {
  long length = message == nullptr ? 0 : message->GetSize();
  if (length > phase2::kMaxBody) return E_ASN1_MESSAGE_TOO_LONG;
  std::uint8_t messageClass = 0;
  switch (kind) {
    case kSendPhase2Login:
      messageClass = phase2::kClassLogin;
      break;
    case kSendPhase2Logoff:
      messageClass = phase2::kClassLogoff;
      break;
    case kDataMessage:
      messageClass = phase2::kClassData;
      break;
    default:
      return E_ASN1_TYPE_NOT_ALLOWED;
  }
  // A 5-byte body gives 8 bytes: start, class, 5, then the body. An empty message ends after a
  // zero length.
  frame = {phase2::kFrameStart, messageClass, static_cast<std::uint8_t>(length)};
  if (length > 0) frame.insert(frame.end(), message->GetData(), message->GetData() + length);
  return S_OK;
}

bool CCstaLayer5Phase2::ParseFrame(const std::uint8_t* data, long length, Parsed* parsed) const {
  if (!phase2::IsWellFormed(data, length)) return false;
  if (data[1] == phase2::kClassLoginResponse) {
    *parsed = {kReceivePhase2LoginResponse, phase2::kHeaderSize};
    return true;
  }
  if (data[1] == phase2::kClassData) {
    *parsed = {kDataMessage, phase2::kHeaderSize};
    return true;
  }
  // Any other class is refused, even in a well-formed frame.
  return false;
}

void CCstaLayer5Phase2::OnConnect() {
  platform::ComPtr<ICstaLink> transport;
  {
    std::lock_guard guard(lock_);
    if (startFramePending_) {
      transport = TransportLocked();
      // Set before the Send below, so a completion that comes quickly already finds it.
      startFrameSent_ = true;
    }
  }
  if (transport) {
    // The link is up for the engine once the line has acknowledged the start frame.
    transport->Send(phase2::kStartFrame, phase2::kHeaderSize);
    return;
  }
  CCstaLayer5Framed::OnConnect();
}

void CCstaLayer5Phase2::OnSendComplete() {
  bool linkUp = false;
  {
    std::lock_guard guard(lock_);
    // With both flags set, this completion belongs to the start frame, not to an engine message,
    // and is turned into the link-up report. Later completions find the flags cleared and pass as
    // ordinary ones.
    linkUp = startFramePending_ && startFrameSent_;
    if (linkUp) startFramePending_ = startFrameSent_ = false;
  }
  if (linkUp) {
    CCstaLayer5Framed::OnConnect();
  } else {
    CCstaLayer5Framed::OnSendComplete();
  }
}

void CCstaLayer5Phase2::OnDisconnect(long cause) {
  bool wasPending = false;
  {
    std::lock_guard guard(lock_);
    wasPending = startFramePending_;
    startFramePending_ = startFrameSent_ = false;
  }
  // The engine was not yet told that the link is up, so it is not told of the loss either.
  if (!wasPending) CCstaLayer5Framed::OnDisconnect(cause);
}

void CCstaLayer5Phase2::OnError(HRESULT code) {
  {
    std::lock_guard guard(lock_);
    // The start frame given up by the line: no message of the engine was in flight, and
    // the link is not up. A later transport up sends it again.
    if (startFrameSent_ && IsSendFailure(code)) {
      startFrameSent_ = false;
      return;
    }
  }
  CCstaLayer5Framed::OnError(code);
}

}  // namespace korvane::link
