/*
 * Moves whole messages between engine and transport as single frames, leaving the layout to the
 * subclass's BuildFrame and ParseFrame. Worker events take a counted engine pointer under the lock
 * and call through it after leaving. Send, by contrast, keeps the lock while it calls the
 * transport, which the lock order allows.
 */
#include "layer5_framed.h"

#include <cstring>
#include <utility>

#include "korvane/link/asn1_errors.h"

namespace korvane::link {

HRESULT CCstaLayer5Framed::Send(std::uint8_t kind, CCstaPooledBuffer message) {
  std::vector<std::uint8_t> frame;
  std::lock_guard guard(lock_);
  // Built before the state checks, so a wrong kind or length is reported even when the link is
  // down. The frame is a copy, so the buffer can go back to its pool at once.
  HRESULT hr = BuildFrame(kind, message.Get(), frame);
  message.Reset();
  if (hr != S_OK) return hr;
  if (!ready_) return E_ASN1_BUSY;
  if (!transport_) return E_ASN1_LINK_LOST;
  return transport_->Send(frame.data(), static_cast<long>(frame.size()));
}

void CCstaLayer5Framed::OnConnect() {
  platform::ComPtr<ICstaLayerSink> engine;
  {
    std::lock_guard guard(lock_);
    ready_ = connected_ = true;
    engine = EngineLocked();
  }
  if (engine) engine->OnConnect();
}

void CCstaLayer5Framed::OnDisconnect(long cause) {
  platform::ComPtr<ICstaLayerSink> engine;
  {
    std::lock_guard guard(lock_);
    ready_ = connected_ = false;
    engine = EngineLocked();
  }
  if (engine) engine->OnDisconnect(cause);
}

void CCstaLayer5Framed::OnSendComplete() {
  platform::ComPtr<ICstaLayerSink> engine;
  {
    std::lock_guard guard(lock_);
    ready_ = true;
    engine = EngineLocked();
  }
  if (engine) engine->OnSendComplete();
}

void CCstaLayer5Framed::OnReceive(const std::uint8_t* data, long length) {
  platform::ComPtr<ICstaLayerSink> engine;
  CCstaPooledBuffer message;
  bool good = false;
  Parsed parsed{};
  {
    std::lock_guard guard(lock_);
    engine = EngineLocked();
    long bodySize = 0;
    // The null check comes first, and bodyOffset is read only after a successful parse: a 12-byte
    // frame with offset 3 leaves a 9-byte body.
    good = data != nullptr && ParseFrame(data, length, &parsed);
    if (good) bodySize = length - parsed.bodyOffset;
    // A body the byte buffer cannot hold is refused rather than cut.
    good = good && bodySize <= CCstaByteBuffer::kMaxSize && allocator_ != nullptr;
    if (good) message = allocator_->Allocate();
    if (message && bodySize > 0) {
      std::memcpy(message->SetSize(bodySize), data + parsed.bodyOffset,
                  static_cast<std::size_t>(bodySize));
    }
  }
  if (!engine) return;
  // Empty after a bad frame, but also without an allocator or when it yields no buffer; each case
  // ends as a bad-frame error.
  if (message) {
    engine->OnReceive(parsed.kind, std::move(message));
  } else {
    engine->OnError(E_ASN1_BAD_FRAME);
  }
}

void CCstaLayer5Framed::OnError(HRESULT code) {
  platform::ComPtr<ICstaLayerSink> engine;
  {
    std::lock_guard guard(lock_);
    if (IsSendFailure(code)) ready_ = connected_;
    engine = EngineLocked();
  }
  if (engine) engine->OnError(code);
}

}  // namespace korvane::link
