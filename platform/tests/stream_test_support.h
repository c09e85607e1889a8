// Support for the stream tests: a handler that parses frames of a one-octet
// length and a body (length 0xFF: a bad stream) and records every callback, an
// accept handler that keeps what it is given, and loop runners that wait for a
// condition, bounded in case it never holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "korvane/platform/event_loop.h"
#include "korvane/platform/stream_connection.h"
#include "korvane/platform/tcp_acceptor.h"

namespace korvane::testing {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kBadLength = 0xFF;

// Runs the loop until `done` holds (looked at whenever the loop may have done
// something); false when it did not within `limit`.
inline bool RunUntil(platform::EventLoop& loop, const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    loop.Poll();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.RunFor(std::chrono::milliseconds(1));
  }
}

// What a step of StepUntil did.
enum class Step { kDone, kProgress, kIdle };

// Like RunUntil, for a step that works on its own (reads from a peer, say): it
// runs after every pass of the loop, and the loop waits only after an idle step.
inline bool StepUntil(platform::EventLoop& loop, const std::function<Step()>& step,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    loop.Poll();
    Step result = step();
    if (result == Step::kDone) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (result == Step::kIdle) loop.RunFor(std::chrono::milliseconds(1));
  }
}

// `size` octets that differ from those of any other seed at most positions.
inline Bytes Pattern(std::size_t size, unsigned seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + seed * 131 + i / 251);
  return bytes;
}

inline Bytes Framed(const Bytes& body) {
  Bytes frame{static_cast<std::uint8_t>(body.size())};
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

class FrameRecorder : public platform::StreamHandler {
 public:
  // StreamHandler
  platform::DataResult OnData(std::span<const std::uint8_t> bytes) override {
    Note();
    offeredUpTo = used + bytes.size();
    if (holdEverything) return platform::DataResult::Used(0);
    if (bytes[0] == kBadLength) return platform::DataResult::Bad();
    std::size_t size = 1 + bytes[0];
    if (bytes.size() < size) {
      ++needMore;
      return platform::DataResult::Used(0);
    }
    frames.emplace_back(bytes.begin() + 1, bytes.begin() + static_cast<std::ptrdiff_t>(size));
    used += size;
    if (onFrame) onFrame();
    return platform::DataResult::Used(size);
  }
  void OnSent(std::size_t octets) override {
    Note();
    sent.push_back(octets);
    if (onSent) onSent();
  }
  void OnDisconnect(std::error_code error) override {
    Note();
    disconnects.push_back(error);
    if (onDisconnect) onDisconnect();
  }

  std::vector<Bytes> frames;
  std::vector<std::size_t> sent;
  std::vector<std::error_code> disconnects;
  std::size_t used = 0;         // octets taken so far
  std::size_t offeredUpTo = 0;  // stream offset just past the last octet offered
  int needMore = 0;             // offers that ended inside a frame
  bool holdEverything = false;  // never take anything
  std::vector<std::thread::id> threads;
  std::function<void()> onFrame, onSent, onDisconnect;

 private:
  void Note() { threads.push_back(std::this_thread::get_id()); }
};

inline const asio::ip::tcp::endpoint kAnyLoopbackPort{asio::ip::address_v4::loopback(), 0};

class AcceptRecorder : public platform::AcceptHandler {
 public:
  // AcceptHandler
  void OnAccept(asio::ip::tcp::socket socket) override {
    sockets.push_back(std::move(socket));
    if (onAccept) onAccept();
  }
  void OnAcceptError(std::error_code error) override { errors.push_back(error); }

  std::vector<asio::ip::tcp::socket> sockets;
  std::vector<std::error_code> errors;
  std::function<void()> onAccept;
};

}  // namespace korvane::testing
