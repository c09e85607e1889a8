// CCstaLayer5Phase2: the phase object of a CSTA phase II link (frame layout in
// phase2_frame.h). Besides data it carries the login (engine kind 0), the logoff (kind 1)
// and the login response (receive kind 2).
//
// On a V.24 line the object first sends the start frame 20 02 00 when the transport comes
// up, and reports the link up to the engine only once the line has acknowledged it. A
// transport loss before that is not reported; a later transport up starts afresh.
//
// Thread rules: as CCstaLayer5Base. The start frame is sent on the worker thread from
// inside OnConnect, after the lock has been left.
#pragma once

#include "layer5_framed.h"

namespace korvane::link {

class CCstaLayer5Phase2 final : public CCstaLayer5Framed {
 public:
  static CCstaLayer5Phase2* Create() { return new CCstaLayer5Phase2(); }

  // Whether the next transport up sends the start frame first (V.24 links).
  void SetStartFrame(bool pending);

  // ICstaLinkSink
  void OnConnect() override;
  void OnDisconnect(long cause) override;
  void OnSendComplete() override;
  void OnError(HRESULT code) override;

 private:
  CCstaLayer5Phase2() = default;
  ~CCstaLayer5Phase2() override = default;
  HRESULT BuildFrame(std::uint8_t kind, const CCstaByteBuffer* message,
                     std::vector<std::uint8_t>& frame) const override;
  bool ParseFrame(const std::uint8_t* data, long length, Parsed* parsed) const override;

  bool startFramePending_ = false;
  bool startFrameSent_ = false;
};

}  // namespace korvane::link
