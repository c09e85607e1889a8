// The seam between the link engine and the layer-5 phase objects.
//
// The engine owns the message buffers (ICstaByteBufferAllocator) and lends them as
// CCstaPooledBuffer handles: a buffer handed across this seam changes owner in every
// outcome and goes back to the engine's pool when its last holder lets it go. The phase
// object calls the engine sink on the transport's worker thread and never while holding
// its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/pooled_buffer.h"
#include "korvane/link/hresult.h"

namespace korvane::link {

// Message kinds across the seam.
enum : std::uint8_t {
  kSendPhase2Login = 0,
  kSendPhase2Logoff = 1,
  kReceivePhase2LoginResponse = 2,
  kDataMessage = 3,
};

class ICstaByteBufferAllocator {
 public:
  // An empty buffer; std::bad_alloc when none can be had.
  virtual CCstaPooledBuffer Allocate() = 0;

 protected:
  ~ICstaByteBufferAllocator() = default;
};

// A phase object as the engine sees it.
class ICstaLayer {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // Frames and hands one message (an empty handle: no body) to the transport. S_OK when
  // the transport accepted the frame.
  virtual HRESULT Send(std::uint8_t kind, CCstaPooledBuffer message) = 0;
  virtual void Close() = 0;
  // Passes ICstaLink::HoldReceive on to the transport.
  virtual void HoldReceive(bool hold) = 0;

 protected:
  virtual ~ICstaLayer() = default;
};

// The engine as a phase object sees it.
class ICstaLayerSink {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual void OnConnect() = 0;
  virtual void OnDisconnect(long cause) = 0;
  virtual void OnSendComplete() = 0;
  virtual void OnReceive(std::uint8_t kind, CCstaPooledBuffer message) = 0;
  // Data messages received together, in order, as if each had come by OnReceive: their
  // bytes lie in `bodies` at the given places (what lies between belongs to none), and the
  // buffer goes back to the pool once the last of them has been delivered.
  struct MessagePlace {
    long offset;
    long size;
  };
  virtual void OnReceiveMessages(CCstaPooledBuffer bodies,
                                 std::span<const MessagePlace> messages) = 0;
  // How much more received data the engine takes before it holds the transport: the
  // message that reaches either bound is the last one before the hold.
  struct ReceiveRoom {
    std::size_t messages = SIZE_MAX;  // messages up to and with the one that holds
    std::size_t octets = SIZE_MAX;    // octets before one more makes it hold
  };
  virtual ReceiveRoom RoomToHold() { return {}; }
  // The transport's bracket around frames read together (ICstaLinkSink::OnReceiveBegin):
  // what is received inside may wait for the end before delivery is woken.
  virtual void OnReceiveBegin() = 0;
  virtual void OnReceiveEnd() = 0;
  // Send failures (0x80041015..19) end the send in flight; receive failures
  // (0x8004101A..1E) are logged; other codes become Error events.
  virtual void OnError(HRESULT code) = 0;
  // What was being received is lost: a partial message (segment out of order, link lost
  // in the middle), or the rest of a byte stream that can no longer be cut into frames.
  // Reported as an Error event; the send in flight is not touched.
  virtual void OnReceiveLost(HRESULT code) = 0;

 protected:
  ~ICstaLayerSink() = default;
};

}  // namespace korvane::link
