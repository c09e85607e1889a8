// CCstaLayer5Phase3: the phase object of a CSTA phase III link. It puts the Phase3Frame
// header in front of each outgoing message and takes it off incoming frames, joining
// segmented messages (see phase3_frame.h for the byte layout).
//
// Thread rules: as CCstaLayer5Base. The engine hands over one message at a time and waits
// for its completion.
#pragma once

#include <vector>

#include "korvane/link_framing/phase3_reassembler.h"
#include "layer5_base.h"

namespace korvane::link {

class CCstaLayer5Phase3 final : public CCstaLayer5Base {
 public:
  // A new object holding one use (the caller's).
  static CCstaLayer5Phase3* Create() { return new CCstaLayer5Phase3(); }

  // ICstaLayer
  HRESULT Send(std::uint8_t kind, CCstaPooledBuffer message) override;

  // ICstaLinkSink
  void OnConnect() override;
  void OnDisconnect(long cause) override;
  void OnSendComplete() override;
  void OnReceive(const std::uint8_t* data, long length) override;
  // One hand-over to the engine for the messages of many frames, up to the engine's hold.
  std::size_t OnReceiveFrames(std::span<const CCstaFrameView> frames) override;
  void OnError(HRESULT code) override;

 private:
  CCstaLayer5Phase3() = default;
  ~CCstaLayer5Phase3() override;

  HRESULT SendSegmentLocked();
  bool ResetSendLocked();
  void OnDetachLocked() override;

  CCstaPooledBuffer outgoing_;
  int piecesSent_ = 0;
  int pieces_ = 0;
  CCstaPhase3Reassembler incoming_;
  // Worker thread only: where the messages of one OnReceiveFrames lie.
  std::vector<ICstaLayerSink::MessagePlace> places_;
};

}  // namespace korvane::link
