// A PBX node for tests: listens on a loopback port, accepts one link, and speaks phase-3
// frames — it reads the frames the link server writes and writes frames of its own.
#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "korvane/link_framing/frame_reader.h"
#include "korvane/link_framing/phase3_frame.h"

namespace korvane::testing {

class TestPbxNode {
 public:
  using Bytes = std::vector<std::uint8_t>;

  TestPbxNode() : acceptor_(io_, {asio::ip::make_address_v4("127.0.0.1"), 0}), socket_(io_) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~TestPbxNode() {
    {
      // A blocked accept does not see the acceptor close: hand it a connection (a spare
      // one stays in the backlog when the link's came first).
      asio::ip::tcp::socket unblock(io_);
      std::error_code ignored;
      unblock.connect(acceptor_.local_endpoint(), ignored);
      std::unique_lock guard(mutex_);
      changed_.wait(guard, [&] { return acceptDone_; });
    }
    Close();
    thread_.join();
  }

  int port() const { return acceptor_.local_endpoint().port(); }

  // Frames received so far, headers included; waits up to 5 s for `count` of them.
  Bytes BytesSoFar() {
    std::lock_guard guard(mutex_);
    return bytes_;
  }
  // Bytes received so far; waits up to 5 s for `count` of them.
  Bytes WaitForBytes(std::size_t count) {
    std::unique_lock guard(mutex_);
    changed_.wait_for(guard, std::chrono::seconds(5), [&] { return bytes_.size() >= count; });
    return bytes_;
  }
  std::vector<Bytes> WaitForFrames(std::size_t count) {
    std::unique_lock guard(mutex_);
    changed_.wait_for(guard, std::chrono::seconds(5), [&] { return frames_.size() >= count; });
    return frames_;
  }
  bool WaitForAccept() {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, std::chrono::seconds(5), [&] { return accepted_; });
  }

  void Write(const Bytes& bytes) {
    std::error_code ignored;
    asio::write(socket_, asio::buffer(bytes), ignored);
  }
  // Ends the connection (the reading thread sees it end and stops).
  void Close() {
    std::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  }

 private:
  void Serve() {
    std::error_code error;
    acceptor_.accept(socket_, error);
    {
      std::lock_guard guard(mutex_);
      acceptDone_ = true;
      accepted_ = !error;
    }
    changed_.notify_all();
    if (error) return;
    link::CCstaFrameReader reader(link::CCstaStrategyPhase3::Instance());
    std::uint8_t chunk[4096];
    for (;;) {
      std::size_t size = socket_.read_some(asio::buffer(chunk), error);
      if (error) return;
      {
        std::lock_guard guard(mutex_);
        bytes_.insert(bytes_.end(), chunk, chunk + size);
      }
      changed_.notify_all();
      std::size_t at = 0;
      while (at < size) {
        auto result = reader.Feed(chunk + at, size - at);
        at += result.used;
        if (result.status == link::CCstaFrameReader::Status::kFrame) {
          std::lock_guard guard(mutex_);
          frames_.emplace_back(reader.Frame().begin(), reader.Frame().end());
          changed_.notify_all();
        } else if (result.status == link::CCstaFrameReader::Status::kBad) {
          break;
        }
      }
    }
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::socket socket_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Bytes> frames_;
  Bytes bytes_;
  bool accepted_ = false;
  bool acceptDone_ = false;
};

}  // namespace korvane::testing
