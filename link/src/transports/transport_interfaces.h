// How the engine opens a transport of each kind. The engine asks for a transport object
// (CCstaAsn1Impl::CreateTcpLink), hands it the phase object's sink, the raw-frame tracer
// and the phase strategy, then opens it; the V.24 and ISDN S0 transports join here with
// their own open calls.
#pragma once

#include <cstdint>
#include <string>

#include "link_interfaces.h"

namespace korvane::link {

class ICstaTcpLink : public ICstaLink {
 public:
  // E_ASN1_ALREADY_OPEN while the link is opening or open; the refused sink is not kept.
  virtual HRESULT SetSink(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                          const ICstaPhaseStrategy* strategy) = 0;
  // Returns once the worker has started the connection attempt; the outcome arrives as
  // OnConnect or OnDisconnect(cause). Fails with E_ASN1_LINK_OPENING while open or
  // opening, 10022 for a host that cannot be resolved, or the socket's cause.
  virtual HRESULT Connect(long port, const std::string& host) = 0;
};

class ICstaS0Link : public ICstaLink {
 public:
  // E_ASN1_ALREADY_OPEN while the link is opening or open; the refused sink is not kept.
  virtual HRESULT SetSink(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                          const ICstaPhaseStrategy* strategy) = 0;
  // Returns once the CAPI application is registered and listening; the call is placed
  // afterwards and reported as OnConnect. An empty library name loads the default CAPI
  // library. Fails with E_ASN1_LINK_OPENING while open or opening, or the CAPI result.
  virtual HRESULT Connect(std::uint8_t controller, const std::string& calledNumber,
                          const std::string& libraryName) = 0;
};

// The V.24 transport: the block protocol on a serial port. Raw frames are not traced.
class ICstaV24Link : public ICstaLink {
 public:
  // E_ASN1_ALREADY_OPEN while the link is opening or open; the refused sink is not kept.
  virtual HRESULT SetSink(ICstaLinkSink* sink, const ICstaPhaseStrategy* strategy) = 0;
  // Returns once the port is open and configured; the link is up (OnConnect) when the
  // empty block has been acknowledged. portName is "COM1".."COM8", mapped to a device by
  // the serial port table. ackTimeout in ms (0xFFFFFFFF: none), retryLimit -1: no limit.
  // Fails with E_ASN1_LINK_OPENING while open or opening, or the port's Windows error
  // (2 for a name without a device).
  virtual HRESULT Open(const std::string& portName, long baudRate, std::uint32_t ackTimeout,
                       long retryLimit) = 0;
};

}  // namespace korvane::link
