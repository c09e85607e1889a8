// A PBX node on the other end of a V.24 line, for the integration test. It plays the
// block protocol by hand on the master side of a pseudo-terminal (its fd number is
// argv[1]): it answers the link server's empty block with DLE '0', acknowledges data
// blocks alternately from '1' on, and echoes every frame it receives as a block of its
// own. As nodes differ in their answer to the empty block, argv[2] may choose another:
// "empty" answers with an empty block of its own alone (data blocks are then acknowledged
// from '0' on), "empty-zero" with its own empty block followed by DLE '0' (from '1' on). A frame
// whose first body byte (after the 3-byte phase-3 header) is 0xEE makes it fall silent for 1500 ms
// — no answers, input dropped — after which it restarts the line with an empty block, as a node
// coming back does; the alternation then starts from '0'.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kDle = 0x10, kStx = 0x02, kEtx = 0x03, kEnq = 0x05;
const Bytes kEmptyBlock = {kDle, kStx, kDle, kEtx, 0x13};

enum class ResetAnswer { kZero, kEmptyBlock, kEmptyBlockAndZero };

class Peer {
 public:
  Peer(int fd, ResetAnswer resetAnswer) : fd_(fd), resetAnswer_(resetAnswer) {}

  int Run() {
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      int ready = ::poll(&p, 1, 20);
      if (ready < 0) return 1;
      if (ready > 0) {
        std::uint8_t buffer[4096];
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return 0;  // the line hung up
        if (!Silent()) {
          for (ssize_t i = 0; i < n; ++i) Take(buffer[i]);
        }
      }
      if (Silent()) continue;
      if (restartPending_) {
        restartPending_ = false;
        restarted_ = waitingForResetAck_ = true;
        Write(kEmptyBlock);
      }
      if (waitingForAck_ && Clock::now() > resendAt_) WriteBlock();  // no answer: again
      if (!waitingForAck_ && !waitingForResetAck_ && !echoes_.empty()) {
        block_ = Frame(echoes_.front());
        echoes_.pop_front();
        WriteBlock();
      }
    }
  }

 private:
  bool Silent() const { return Clock::now() < silentUntil_; }

  void Take(std::uint8_t byte) {
    if (inBlock_) {
      if (afterDle_) {
        afterDle_ = false;
        if (byte == kDle) {
          data_.push_back(kDle);
        } else if (byte == kEtx) {
          inBlock_ = false;
          awaitingBcc_ = true;
        } else {
          inBlock_ = false;  // broken block
        }
      } else if (byte == kDle) {
        afterDle_ = true;
      } else {
        data_.push_back(byte);
      }
      return;
    }
    if (awaitingBcc_) {
      awaitingBcc_ = false;
      BlockReceived();
      return;
    }
    if (afterDle_) {
      afterDle_ = false;
      if (byte == kStx) {
        inBlock_ = true;
        data_.clear();
      } else if (byte == kEnq) {
        Write(lastAnswer_);
      } else if (byte == '0' || byte == '1') {
        AckReceived(byte);
      }
      return;
    }
    if (byte == kDle) afterDle_ = true;
  }

  void BlockReceived() {
    if (data_.empty()) {  // the link server's reset
      answerNext_ = '1';
      expectNext_ = '0';
      waitingForAck_ = false;
      if (resetAnswer_ != ResetAnswer::kZero) {
        Write(kEmptyBlock);
        waitingForResetAck_ = true;
      }
      if (resetAnswer_ == ResetAnswer::kEmptyBlock) {
        answerNext_ = '0';
      } else {
        Answer('0');
      }
      return;
    }
    if (data_.size() > 3 && data_[3] == 0xEE) {
      silentUntil_ = Clock::now() + std::chrono::milliseconds(1500);
      restartPending_ = true;
      waitingForAck_ = false;
      echoes_.clear();
      return;
    }
    Answer(answerNext_);
    answerNext_ = answerNext_ == '0' ? '1' : '0';
    echoes_.push_back(data_);
  }

  void AckReceived(std::uint8_t ack) {
    if (waitingForResetAck_) {
      if (ack == '0') {
        waitingForResetAck_ = false;
        expectNext_ = '0';
        if (restarted_) answerNext_ = '0';  // the line restarted from this side
        restarted_ = false;
      }
      return;
    }
    if (waitingForAck_ && ack == expectNext_) {
      waitingForAck_ = false;
      expectNext_ = expectNext_ == '0' ? '1' : '0';
    }
  }

  void Answer(std::uint8_t ack) {
    lastAnswer_ = {kDle, ack};
    Write(lastAnswer_);
  }

  static Bytes Frame(const Bytes& data) {
    Bytes block = {kDle, kStx};
    std::uint8_t bcc = 0x13;
    for (std::uint8_t byte : data) {
      block.push_back(byte);
      bcc = static_cast<std::uint8_t>(bcc + byte);
      if (byte == kDle) {
        block.push_back(kDle);
        bcc = static_cast<std::uint8_t>(bcc + kDle);
      }
    }
    block.insert(block.end(), {kDle, kEtx, bcc});
    return block;
  }

  void WriteBlock() {
    waitingForAck_ = true;
    resendAt_ = Clock::now() + std::chrono::milliseconds(1000);
    Write(block_);
  }

  void Write(const Bytes& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + at, bytes.size() - at);
      if (n <= 0) std::exit(3);
      at += static_cast<std::size_t>(n);
    }
  }

  int fd_;
  ResetAnswer resetAnswer_;
  bool restarted_ = false;
  bool inBlock_ = false, afterDle_ = false, awaitingBcc_ = false;
  Bytes data_;
  Bytes lastAnswer_ = {kDle, '0'};
  std::uint8_t answerNext_ = '1', expectNext_ = '0';
  bool waitingForAck_ = false, waitingForResetAck_ = false, restartPending_ = false;
  Bytes block_;
  Clock::time_point resendAt_{}, silentUntil_{};
  std::deque<Bytes> echoes_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 64;
  ResetAnswer resetAnswer = ResetAnswer::kZero;
  if (argc == 3) {
    std::string_view mode = argv[2];
    if (mode == "empty") {
      resetAnswer = ResetAnswer::kEmptyBlock;
    } else if (mode == "empty-zero") {
      resetAnswer = ResetAnswer::kEmptyBlockAndZero;
    } else if (mode != "zero") {
      return 64;
    }
  }
  Peer peer(std::atoi(argv[1]), resetAnswer);
  return peer.Run();
}
