// CBscEngine: the V.24 block protocol, without the port.
//
// Each frame travels as one block: DLE STX, the data with every DLE doubled, DLE ETX and
// a sum check (BCC = sum of the bytes between DLE STX and DLE ETX, a doubled DLE counting
// 0x20, plus 0x13, mod 256). Blocks are answered with alternating acknowledgements
// (DLE '0', DLE '1') or with NAK (a single byte); DLE ENQ asks for the last answer again;
// an empty block (10 02 10 03 13) resets the alternation and establishes the link.
//
// The subclass supplies the port and the timers through the virtual operations. A block
// whose data would exceed kMaxBlock bytes is not collected: it is answered with NAK and
// reported through OnBlockRefused.
//
// The retry limit counts the NAKs and time-outs of one block together (-1: no limit); at
// the limit the block is given up (OnSendAborted). Each new block starts the count again.
//
// The reset: the own empty block waits for the peer's '0' ("reset pending"); no data block
// is written meanwhile, so a '0' then can only answer the reset. The peer's own empty block
// establishes the link at once. Peers differ in what follows it: one still answers our
// empty block with '0' (then our blocks expect '1' first), another meant its empty block as
// the answer and sends nothing more (then they expect '0' first). So after the peer's empty
// block the '0' is awaited for a short grace (StartResetGrace); if none comes, the reset is
// taken as answered and the held block goes out expecting '0'.
//
// Thread rules: none; one thread (the V.24 worker) uses an engine.
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::link {

namespace bsc {
inline constexpr std::uint8_t kDle = 0x10;
inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr std::uint8_t kEnq = 0x05;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::uint8_t kAck0 = '0';
inline constexpr std::uint8_t kAck1 = '1';
inline constexpr std::uint8_t kBccBase = 0x13;  // DLE + ETX of the end
inline constexpr std::uint8_t kEmptyBlock[] = {kDle, kStx, kDle, kEtx, kBccBase};
// Windows error numbers the protocol reports.
inline constexpr long kErrorNotReady = 21;
inline constexpr long kErrorIoDevice = 1117;
}  // namespace bsc

class CBscEngine {
 public:
  // Longest block data the receiver collects (the byte buffer's limit).
  static constexpr long kMaxBlock = 32767;

  enum SendState : int { kIdle = 0, kWaitingForAck = 1, kFramed = 2 };

  CBscEngine() = default;
  virtual ~CBscEngine() = default;
  CBscEngine(const CBscEngine&) = delete;
  CBscEngine& operator=(const CBscEngine&) = delete;

  // Frames the data as the own block and runs the transmit step; its result.
  bool SendFrame(const std::uint8_t* data, long length);
  // Consumes received bytes, in any split of the stream.
  void Receive(const std::uint8_t* data, long length);
  // The transmit step: at most one write. False when a write failed or the own empty
  // block was not acknowledged in time; Failure() then tells why.
  bool Pump();
  // The next transmit step writes the empty block.
  void RequestReset() { resetRequested_ = true; }
  void SetRetryLimit(long limit) { retryLimit_ = limit; }
  void Reset();
  void ResetAckState();

  long Failure() const { return failure_; }
  int SendStateForTest() const { return sendState_; }

 protected:
  virtual void OnAcknowledged() = 0;
  virtual void OnSendAborted() = 0;
  virtual void OnEstablished() = 0;
  virtual void OnFrame(const std::uint8_t* data, long length) = 0;
  // Writes the bytes (copied at once); false on failure, with SetFailure called.
  virtual bool Write(const std::uint8_t* data, long length) = 0;
  virtual bool CanWrite() = 0;
  virtual void StartAckTimer() = 0;
  virtual bool AckTimerExpired() = 0;
  // The grace for the peer's '0' after its empty block crossed ours; a transmit step
  // should run once it is over.
  virtual void StartResetGrace() = 0;
  virtual bool ResetGraceExpired() = 0;
  // A received block longer than kMaxBlock was refused.
  virtual void OnBlockRefused() {}

  void SetFailure(long error) { failure_ = error; }

 private:
  bool WriteOrReset(const std::uint8_t* data, long length);
  bool Retry();
  void GiveUpBlock();
  void ReceiveAcknowledgement(std::uint8_t character);
  void ReceiveEmptyBlock();
  void ReceiveNak();
  void EndOfBlock(std::uint8_t bcc);
  void Collect(std::uint8_t byte);
  static std::uint8_t Other(std::uint8_t ack) {
    return ack == bsc::kAck0 ? bsc::kAck1 : bsc::kAck0;
  }

  int sendState_ = kIdle;
  std::vector<std::uint8_t> output_;
  std::uint8_t outputBcc_ = 0;
  int receiveState_ = 0;
  std::vector<std::uint8_t> input_;
  std::uint8_t inputBcc_ = 0;
  bool inputOverflow_ = false;
  bool resetRequested_ = false;
  bool resetPending_ = false;
  bool resetCrossed_ = false;  // the peer's empty block came while ours was pending
  bool replyPending_ = false;
  bool enqPending_ = false;
  bool receiveToggle_ = false;
  std::uint8_t reply_ = bsc::kAck0;
  std::uint8_t expected_ = bsc::kAck0;
  long retryLimit_ = -1;
  long retryCount_ = 0;
  long failure_ = 0;
};

}  // namespace korvane::link
