// ICstaPhaseStrategy: the frame-length rules of a phase, with which a stream reader cuts
// frames out of bytes (CCstaFrameReader). Implementations are stateless and shared by the
// whole process.
#pragma once

#include <cstdint>

namespace korvane::link {

class ICstaPhaseStrategy {
 public:
  // Leading bytes from which the frame length can be computed.
  virtual long GetHeaderSize() const = 0;
  // Total frame length, header included, from GetHeaderSize() bytes of header; less than
  // the header size for a header that no frame of the phase can have.
  virtual long GetFrameSize(const std::uint8_t* header, long available) const = 0;

 protected:
  ~ICstaPhaseStrategy() = default;
};

}  // namespace korvane::link
