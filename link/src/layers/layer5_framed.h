// CCstaLayer5Framed: what the phase objects of phases 2, 3H and 3X share. Each message
// goes out as one frame (header + body) and each incoming frame carries one whole
// message; the subclass says how a frame is built and checked.
//
// Thread rules: as CCstaLayer5Base. The engine hands over one message at a time and waits
// for its completion.
#pragma once

#include <vector>

#include "layer5_base.h"

namespace korvane::link {

class CCstaLayer5Framed : public CCstaLayer5Base {
 public:
  // ICstaLayer
  HRESULT Send(std::uint8_t kind, CCstaPooledBuffer message) override;

  // ICstaLinkSink
  void OnConnect() override;
  void OnDisconnect(long cause) override;
  void OnSendComplete() override;
  void OnReceive(const std::uint8_t* data, long length) override;
  void OnError(HRESULT code) override;

 protected:
  CCstaLayer5Framed() = default;
  ~CCstaLayer5Framed() override = default;

  // Appends header and body of the message (null: no body) to `frame`. S_OK, or the
  // refusal (E_ASN1_TYPE_NOT_ALLOWED, E_ASN1_MESSAGE_TOO_LONG).
  virtual HRESULT BuildFrame(std::uint8_t kind, const CCstaByteBuffer* message,
                             std::vector<std::uint8_t>& frame) const = 0;
  struct Parsed {
    std::uint8_t kind;  // receive kind for the engine
    long bodyOffset;
  };
  // False for a malformed frame or one the phase does not take.
  virtual bool ParseFrame(const std::uint8_t* data, long length, Parsed* parsed) const = 0;
};

}  // namespace korvane::link
