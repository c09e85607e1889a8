// Arbitrary line bytes into the block-protocol receiver, in arbitrary splits, with an own
// block in flight: nothing may crash, leak or collect more than one block's buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "bsc_engine.h"

namespace {

class FuzzEngine final : public korvane::link::CBscEngine {
 public:
  bool expired = false;

  FuzzEngine() { SetRetryLimit(3); }

 private:
  void OnAcknowledged() override {}
  void OnSendAborted() override {}
  void OnEstablished() override {}
  void OnFrame(const std::uint8_t* data, long length) override {
    if (length <= 0 || length > kMaxBlock || data == nullptr) std::abort();
  }
  bool Write(const std::uint8_t* data, long length) override {
    return data != nullptr && length > 0;
  }
  bool CanWrite() override { return true; }
  void StartAckTimer() override { expired = false; }
  bool AckTimerExpired() override { return expired; }
  void StartResetGrace() override { expired = false; }
  bool ResetGraceExpired() override { return expired; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzEngine engine;
  engine.RequestReset();
  engine.Pump();
  const std::uint8_t frame[] = {0x41, 0x10, 0x42};
  engine.SendFrame(frame, sizeof frame);
  std::size_t at = 0;
  while (at < size) {
    // The first byte of each piece chooses its length and whether the timer expires.
    std::size_t piece = 1 + data[at] % 64;
    engine.expired = (data[at] & 0x80) != 0;
    ++at;
    if (piece > size - at) piece = size - at;
    engine.Receive(data + at, static_cast<long>(piece));
    engine.Pump();
    at += piece;
  }
  return 0;
}
