#include "layer5_phase3.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "korvane/link/asn1_errors.h"
#include "korvane/link_framing/phase3_frame.h"

namespace korvane::link {

// The detach has given every buffer back to the engine before the last reference goes.
CCstaLayer5Phase3::~CCstaLayer5Phase3() = default;

void CCstaLayer5Phase3::OnDetachLocked() {
  ResetSendLocked();
  incoming_.Reset();
}

HRESULT CCstaLayer5Phase3::Send(std::uint8_t kind, CCstaPooledBuffer message) {
  std::lock_guard guard(lock_);
  if (kind != kDataMessage || !message) return E_ASN1_TYPE_NOT_ALLOWED;
  if (message->GetSize() > phase3::kMaxWritableMessage) return E_ASN1_MESSAGE_TOO_LONG;
  if (!ready_) return E_ASN1_BUSY;
  outgoing_ = std::move(message);
  piecesSent_ = 0;
  pieces_ = 1;
  return SendSegmentLocked();
}

HRESULT CCstaLayer5Phase3::SendSegmentLocked() {
  if (!transport_ || !outgoing_) {
    ResetSendLocked();
    return E_ASN1_LINK_LOST;
  }
  long length = outgoing_->GetSize();
  std::uint8_t frame[phase3::kHeaderSize + phase3::kMaxWritableMessage];
  HRESULT hr = phase3::WriteHeader(length, frame);
  if (hr == S_OK) {
    if (length > 0) {
      std::memcpy(frame + phase3::kHeaderSize, outgoing_->GetData(),
                  static_cast<std::size_t>(length));
    }
    ++piecesSent_;
    hr = transport_->Send(frame, length + phase3::kHeaderSize);
  }
  if (hr != S_OK) {
    ResetSendLocked();
  }
  return hr;
}

bool CCstaLayer5Phase3::ResetSendLocked() {
  piecesSent_ = pieces_ = 0;
  if (!outgoing_) {
    return false;
  }
  outgoing_.Reset();
  return true;
}

void CCstaLayer5Phase3::OnConnect() {
  platform::ComPtr<ICstaLayerSink> engine;
  {
    std::lock_guard guard(lock_);
    ready_ = connected_ = true;
    engine = EngineLocked();
  }
  if (engine) engine->OnConnect();
}

void CCstaLayer5Phase3::OnDisconnect(long cause) {
  platform::ComPtr<ICstaLayerSink> engine;
  bool sendLost = false;
  bool receiveLost = false;
  {
    std::lock_guard guard(lock_);
    ready_ = connected_ = false;
    sendLost = ResetSendLocked();
    receiveLost = incoming_.Reset();
    engine = EngineLocked();
  }
  if (!engine) return;
  engine->OnDisconnect(cause);
  if (sendLost) engine->OnError(E_ASN1_SEND_ABORTED);
  if (receiveLost) engine->OnReceiveLost(E_ASN1_LINK_LOST);
}

void CCstaLayer5Phase3::OnSendComplete() {
  platform::ComPtr<ICstaLayerSink> engine;
  HRESULT outcome = S_OK;
  {
    std::lock_guard guard(lock_);
    if (pieces_ == 0) {
      outcome = E_ASN1_SEND_ABORTED;
    } else if (piecesSent_ < pieces_) {
      outcome = SendSegmentLocked();
    } else {
      ready_ = true;
      ResetSendLocked();
    }
    engine = EngineLocked();
  }
  if (!engine) return;
  if (outcome == S_OK) {
    engine->OnSendComplete();
  } else {
    engine->OnError(outcome);
  }
}

void CCstaLayer5Phase3::OnReceive(const std::uint8_t* data, long length) {
  platform::ComPtr<ICstaLayerSink> engine;
  platform::ComPtr<ICstaLink> abortTransport;
  CCstaPooledBuffer message;
  HRESULT error = S_OK;
  bool lost = false;
  {
    std::lock_guard guard(lock_);
    engine = EngineLocked();
    if (allocator_ == nullptr || !engine_) {
      incoming_.Reset();
      error = E_ASN1_LINK_LOST;
    } else {
      switch (incoming_.ReceiveFrame(data, length)) {
        case CCstaPhase3Reassembler::Outcome::kSegment:
          break;
        case CCstaPhase3Reassembler::Outcome::kMessage:
          message = allocator_->Allocate();
          if (message) {
            *message = incoming_.TakeMessage();
          } else {
            incoming_.Reset();
          }
          break;
        case CCstaPhase3Reassembler::Outcome::kBadFrame:
          error = E_ASN1_BAD_FRAME;
          break;
        case CCstaPhase3Reassembler::Outcome::kOutOfOrder:
          lost = true;
          break;
        case CCstaPhase3Reassembler::Outcome::kTooLong:
          // The rest of the message would be read as a new, truncated one.
          error = E_ASN1_BAD_FRAME;
          abortTransport = TransportLocked();
          break;
      }
    }
  }
  if (abortTransport) abortTransport->Abort();
  if (!engine) return;
  if (message) engine->OnReceive(kDataMessage, std::move(message));
  if (lost) engine->OnReceiveLost(E_ASN1_LINK_LOST);
  if (error != S_OK) engine->OnError(error);
}

namespace {

// The body length of a frame that carries a whole message and holds all of it (the
// transport's reader measured it by the same header), else -1.
inline long WholeMessageBody(const CCstaFrameView& frame) {
  if (frame.length < phase3::kHeaderSize || frame.data[0] != phase3::kFrameStart ||
      (frame.data[1] & phase3::kWholeMessage) == 0) {
    return -1;
  }
  long body = phase3::ReadHeader(frame.data).bodyLength;
  return frame.length >= phase3::kHeaderSize + body ? body : -1;
}

}  // namespace

// The run of whole-message frames at the front, up to the engine's hold, goes over as one
// copy of their octets; a segment, or a frame that is not right, goes the way of
// OnReceive, alone.
std::size_t CCstaLayer5Phase3::OnReceiveFrames(std::span<const CCstaFrameView> frames) {
  platform::ComPtr<ICstaLayerSink> engine;
  {
    std::lock_guard guard(lock_);
    if (!incoming_.InProgress() && WholeMessageBody(frames.front()) >= 0) engine = EngineLocked();
  }
  if (!engine) {
    OnReceive(frames.front().data, frames.front().length);
    return 1;
  }
  // Asked outside the lock (lock order); the room only grows while delivery goes on.
  ICstaLayerSink::ReceiveRoom room = engine->RoomToHold();
  std::size_t limit = std::min(frames.size(), std::max<std::size_t>(room.messages, 1));
  places_.clear();
  const std::uint8_t* start = frames.front().data;
  long run = 0;  // octets from the run's start to the end of its last frame
  std::size_t octets = 0;
  // The frames are copied as they lie, into one byte buffer: the run ends at a gap
  // between frames and before a frame that would not fit.
  while (places_.size() < limit && octets <= room.octets) {
    const CCstaFrameView& frame = frames[places_.size()];
    long body = WholeMessageBody(frame);
    if (body < 0 || frame.data != start + run || run + frame.length > CCstaByteBuffer::kMaxSize) {
      break;
    }
    places_.push_back({run + phase3::kHeaderSize, body});
    run += frame.length;
    octets += static_cast<std::size_t>(body);
  }
  CCstaPooledBuffer received;
  {
    std::lock_guard guard(lock_);
    if (allocator_ == nullptr || engine_.Get() != engine.Get()) {
      incoming_.Reset();  // detached meanwhile: the frames go nowhere
      return places_.size();
    }
    received = allocator_->Allocate();
  }
  std::memcpy(received->SetSize(run), start, static_cast<std::size_t>(run));
  engine->OnReceiveMessages(std::move(received), places_);
  return places_.size();
}

void CCstaLayer5Phase3::OnError(HRESULT code) {
  platform::ComPtr<ICstaLayerSink> engine;
  bool receiveLost = false;
  {
    std::lock_guard guard(lock_);
    if (IsSendFailure(code)) {
      ready_ = connected_;
      ResetSendLocked();
    } else if (IsReceiveFailure(code)) {
      receiveLost = incoming_.Reset();
    }
    engine = EngineLocked();
  }
  if (!engine) return;
  if (receiveLost) engine->OnReceiveLost(E_ASN1_LINK_LOST);
  engine->OnError(code);
}

}  // namespace korvane::link
