/*
 * Turns frames into blocks and a received byte stream back into frames. Receive never writes: it
 * only records in flags and states what has to go out. Pump does the writing, one item per call:
 * first a pending answer, then a requested reset, then the held block or an enquiry. It therefore
 * has to run again after received data, after a finished write and after a time-out, or the rest
 * stays where it is.
 */
#include "bsc_engine.h"

#include <algorithm>

namespace korvane::link {

using namespace bsc;

// The data must not be empty, because a block without data is byte for byte kEmptyBlock, which
// means a reset. Example: data 41 10 goes out as 10 02 41 10 10 10 03 74, the sum being 0x41 +
// 0x20 + 0x13 = 0x74.
bool CBscEngine::SendFrame(const std::uint8_t* data, long length) {
  enqPending_ = false;
  sendState_ = kFramed;
  retryCount_ = 0;
  output_.clear();
  outputBcc_ = 0;
  output_.reserve(static_cast<std::size_t>(length) + 8);
  output_.push_back(kDle);
  output_.push_back(kStx);
  const std::uint8_t* end = data + length;
  while (data < end) {
    const std::uint8_t* dle = std::find(data, end, kDle);
    for (const std::uint8_t* at = data; at < dle; ++at)
      outputBcc_ = static_cast<std::uint8_t>(outputBcc_ + *at);
    output_.insert(output_.end(), data, dle);
    if (dle < end) {
      output_.push_back(kDle);
      output_.push_back(kDle);
      outputBcc_ = static_cast<std::uint8_t>(outputBcc_ + 2 * kDle);
      ++dle;
    }
    data = dle;
  }
  outputBcc_ = static_cast<std::uint8_t>(outputBcc_ + kBccBase);
  output_.push_back(kDle);
  output_.push_back(kEtx);
  output_.push_back(outputBcc_);
  // True does not mean the block was written: an answer may go first, or a write or reset may be
  // pending, and a later step sends it.
  return Pump();
}

void CBscEngine::Receive(const std::uint8_t* data, long length) {
  for (long i = 0; i < length; ++i) {
    std::uint8_t byte = data[i];
    // States: 0 between blocks, 2 after a DLE there, 3 inside the data, 4 after a DLE in the data,
    // 5 waiting for the sum. The state outlives the call, so a block may be cut anywhere between
    // two reads.
    switch (receiveState_) {
      case 0:
        if (byte == kDle) {
          receiveState_ = 2;
        } else if (byte == kNak && sendState_ == kWaitingForAck) {
          ReceiveNak();
        }
        break;
      case 2:
        receiveState_ = 0;
        if (byte == kStx) {
          input_.clear();
          inputBcc_ = 0;
          inputOverflow_ = false;
          receiveState_ = 3;
        } else if (byte == kEnq) {
          // reply_ is left as it is, so the last answer goes out again.
          replyPending_ = true;
        } else if (byte == kAck0 || byte == kAck1) {
          ReceiveAcknowledgement(byte);
        }
        break;
      case 3: {
        // A run of plain data bytes at once.
        long end = i;
        while (end < length && data[end] != kDle) ++end;
        for (long at = i; at < end; ++at) Collect(data[at]);
        if (end < length) {
          receiveState_ = 4;
        }
        // The loop's own increment then steps over the DLE; a run that reaches the end of the
        // chunk stays in state 3.
        i = end;
        break;
      }
      case 4:
        if (byte == kEtx) {
          inputBcc_ = static_cast<std::uint8_t>(inputBcc_ + kBccBase);
          receiveState_ = 5;
        } else if (byte == kDle) {
          Collect(kDle);
          inputBcc_ = static_cast<std::uint8_t>(inputBcc_ + kDle);  // counts 0x20 in all
          receiveState_ = 3;
        } else {
          receiveState_ = 0;  // broken block: dropped without an answer
        }
        break;
      case 5:
        receiveState_ = 0;
        EndOfBlock(byte);
        break;
      default:
        receiveState_ = 0;
        break;
    }
  }
}

void CBscEngine::Collect(std::uint8_t byte) {
  inputBcc_ = static_cast<std::uint8_t>(inputBcc_ + byte);
  // Bytes over the limit are dropped but parsing goes on, so the NAK is sent only after the
  // block's end has been found.
  if (static_cast<long>(input_.size()) >= kMaxBlock) {
    inputOverflow_ = true;
    return;
  }
  input_.push_back(byte);
}

void CBscEngine::EndOfBlock(std::uint8_t bcc) {
  if (inputOverflow_) {
    input_.clear();
    inputOverflow_ = false;
    reply_ = kNak;
    replyPending_ = true;
    OnBlockRefused();
    return;
  }
  if (bcc != inputBcc_) {
    reply_ = kNak;
    replyPending_ = true;
    return;
  }
  if (input_.empty()) {
    ReceiveEmptyBlock();
    return;
  }
  // Only a good block with data moves the alternation: after a reset the first is answered '0',
  // the second '1'. A block refused with NAK leaves it alone, so its repetition gets the answer it
  // would have had.
  receiveToggle_ = !receiveToggle_;
  reply_ = receiveToggle_ ? kAck0 : kAck1;
  replyPending_ = true;
  OnFrame(input_.data(), static_cast<long>(input_.size()));
}

void CBscEngine::ReceiveEmptyBlock() {
  // Has to come before replyPending_ is set, since it clears that flag; it also makes '0' the
  // answer to the empty block.
  ResetAckState();
  replyPending_ = true;
  // Our own reset stays pending: the peer may still answer it with '0'.
  if (resetPending_ && !resetCrossed_) {
    resetCrossed_ = true;
    StartResetGrace();
  }
  OnEstablished();
}

void CBscEngine::ReceiveNak() {
  enqPending_ = false;
  if (Retry()) {
    sendState_ = kFramed;  // written again, expecting the same acknowledgement
  } else {
    GiveUpBlock();
  }
}

void CBscEngine::ReceiveAcknowledgement(std::uint8_t character) {
  if (resetPending_) {
    if (character == kAck0) {
      resetPending_ = resetCrossed_ = false;
      expected_ = Other(expected_);
      OnEstablished();
    }
    return;
  }
  if (sendState_ != kWaitingForAck) return;
  enqPending_ = false;
  if (character != expected_) return;  // the time-out takes over
  expected_ = Other(expected_);
  sendState_ = kIdle;
  output_.clear();
  OnAcknowledged();
}

bool CBscEngine::Retry() {
  // The count starts at 0 and only rises, so a limit of -1 is never met. With a limit of 2 the
  // third NAK or time-out gives the block up.
  if (retryCount_ == retryLimit_) return false;
  ++retryCount_;
  return true;
}

void CBscEngine::GiveUpBlock() {
  output_.clear();
  outputBcc_ = 0;
  sendState_ = kIdle;
  OnSendAborted();
}

bool CBscEngine::WriteOrReset(const std::uint8_t* data, long length) {
  if (Write(data, length)) return true;
  // Reset does not touch failure_, so the caller can still read the reason that Write stored.
  Reset();
  return false;
}

bool CBscEngine::Pump() {
  if (replyPending_ && CanWrite()) {
    replyPending_ = false;
    if (reply_ == kNak) return WriteOrReset(&kNak, 1);
    const std::uint8_t answer[] = {kDle, reply_};
    return WriteOrReset(answer, 2);
  }
  if (resetRequested_ && CanWrite()) {
    resetRequested_ = false;
    resetPending_ = true;
    resetCrossed_ = false;
    ResetAckState();
    if (!WriteOrReset(kEmptyBlock, sizeof kEmptyBlock)) return false;
    StartAckTimer();
    return true;
  }
  if (resetCrossed_ && ResetGraceExpired()) {
    // No '0' came: the peer's empty block answered ours, and our blocks expect '0' first.
    resetPending_ = resetCrossed_ = false;
  }
  switch (sendState_) {
    case kIdle:
      if (resetPending_ && !resetCrossed_ && AckTimerExpired()) {
        SetFailure(kErrorIoDevice);
        Reset();
        return false;
      }
      break;
    case kWaitingForAck:
      // The passed deadline stays in force until the enquiry is written, so without the
      // enqPending_ test each step in between would use up a retry.
      if (!enqPending_ && AckTimerExpired()) {
        if (Retry()) {
          // A time-out only asks for the last answer again; the block itself is repeated on a NAK.
          enqPending_ = true;
        } else {
          GiveUpBlock();
        }
      }
      break;
    case kFramed:
      if (!resetPending_ && CanWrite()) {
        sendState_ = kWaitingForAck;
        if (!WriteOrReset(output_.data(), static_cast<long>(output_.size()))) return false;
        StartAckTimer();
      }
      break;
    default:
      break;
  }
  if (enqPending_ && CanWrite()) {
    enqPending_ = false;
    StartAckTimer();
    const std::uint8_t enq[] = {kDle, kEnq};
    if (!WriteOrReset(enq, 2)) return false;
  }
  return true;
}

void CBscEngine::ResetAckState() {
  replyPending_ = false;
  receiveToggle_ = false;
  reply_ = kAck0;
  expected_ = kAck0;
}

void CBscEngine::Reset() {
  sendState_ = kIdle;
  output_.clear();
  outputBcc_ = 0;
  receiveState_ = 0;
  input_.clear();
  inputBcc_ = 0;
  inputOverflow_ = false;
  enqPending_ = false;
  receiveToggle_ = false;
  reply_ = kAck0;
  expected_ = kAck0;
}

}  // namespace korvane::link
