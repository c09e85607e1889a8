// The seam between a layer-5 phase object and the transport below it.
//
// A transport (ICstaLink) is driven by one phase object. Its worker thread reports
// everything that happens on the line through ICstaLinkSink, always on the worker
// thread; the sink passes the notices on to its owner's thread itself. Operations that
// can fail return an HRESULT: S_OK, one of the E_ASN1_ codes, or a positive Winsock cause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "korvane/link/hresult.h"
#include "korvane/link_framing/phase_strategy.h"

namespace korvane::link {

// One complete frame, header included, inside the transport's read buffer.
struct CCstaFrameView {
  const std::uint8_t* data;
  long length;
};

// Receiver of the transport's notices (implemented by the phase objects).
class ICstaLinkSink {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual void OnConnect() = 0;
  virtual void OnDisconnect(long cause) = 0;
  virtual void OnSendComplete() = 0;
  // One complete frame, header included; the bytes are valid during the call only.
  virtual void OnReceive(const std::uint8_t* data, long length) = 0;
  // Frames read together, in order: the sink takes a first part of them, at least one,
  // as if each had come by OnReceive, and says how many. It stops where its owner would
  // hold the receive (ICstaLink::HoldReceive), so that the transport takes no frame
  // beyond. The bytes are valid during the call only.
  virtual std::size_t OnReceiveFrames(std::span<const CCstaFrameView> frames) {
    OnReceive(frames.front().data, frames.front().length);
    return 1;
  }
  // Frames read together may come between OnReceiveBegin and OnReceiveEnd, so that the
  // sink may pass them on as one batch; the transport always ends what it began, before
  // any other notice.
  virtual void OnReceiveBegin() {}
  virtual void OnReceiveEnd() {}
  virtual void OnError(HRESULT code) = 0;
  // A stream transport met a header that no frame can have (`code` is the bad frame's):
  // the next frame cannot be found, so the transport drops the connection and
  // OnDisconnect follows. A sink that does not tell this apart sees OnError.
  virtual void OnBadStream(HRESULT code) { OnError(code); }

 protected:
  ~ICstaLinkSink() = default;
};

// Copies of the frames as written to and read from the line (raw-data events).
class ICstaRawBufferTracer {
 public:
  virtual void TraceTxBuffer(const std::uint8_t* data, long length) = 0;
  virtual void TraceRxBuffer(const std::uint8_t* data, long length) = 0;

 protected:
  ~ICstaRawBufferTracer() = default;
};

// One transport: TCP/IP, V.24 or ISDN S0. Reference counted; the last Release closes it.
class ICstaLink {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // Hands one frame to the worker (copied at once). E_ASN1_NOT_CONNECTED without a
  // running worker, E_ASN1_BUSY while the previous frame is still being written.
  virtual HRESULT Send(const std::uint8_t* data, long length) = 0;
  // Stops the worker; closing a closed link does nothing.
  virtual void Close() = 0;
  // The byte stream can no longer be trusted (a frame cannot be resynchronised): the
  // worker drops the connection and reports OnDisconnect. Safe from the worker thread.
  virtual void Abort() = 0;
  // While held, a stream transport reads nothing more, so the transport's own flow
  // control holds the peer back; what it had read is still reported. A transport whose
  // line paces itself (V.24, ISDN S0) ignores it. Any thread; the latest call wins.
  virtual void HoldReceive(bool hold) = 0;

 protected:
  virtual ~ICstaLink() = default;
};

}  // namespace korvane::link
