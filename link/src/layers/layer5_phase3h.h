// CCstaLayer5Phase3H and CCstaLayer5Phase3X: the phase objects of CSTA phase III links
// with plain length prefixes (layouts in length_prefix_frame.h). Data messages only.
//
// Thread rules: as CCstaLayer5Base.
#pragma once

#include "layer5_framed.h"

namespace korvane::link {

class CCstaLayer5Phase3H final : public CCstaLayer5Framed {
 public:
  // A new object holding one use (the caller's).
  static CCstaLayer5Phase3H* Create() { return new CCstaLayer5Phase3H(); }

 private:
  CCstaLayer5Phase3H() = default;
  ~CCstaLayer5Phase3H() override = default;
  HRESULT BuildFrame(std::uint8_t kind, const CCstaByteBuffer* message,
                     std::vector<std::uint8_t>& frame) const override;
  bool ParseFrame(const std::uint8_t* data, long length, Parsed* parsed) const override;
};

class CCstaLayer5Phase3X final : public CCstaLayer5Framed {
 public:
  static CCstaLayer5Phase3X* Create() { return new CCstaLayer5Phase3X(); }

 private:
  CCstaLayer5Phase3X() = default;
  ~CCstaLayer5Phase3X() override = default;
  HRESULT BuildFrame(std::uint8_t kind, const CCstaByteBuffer* message,
                     std::vector<std::uint8_t>& frame) const override;
  bool ParseFrame(const std::uint8_t* data, long length, Parsed* parsed) const override;
};

}  // namespace korvane::link
