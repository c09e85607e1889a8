// What a connection has yet to send, in the order it was written. Small writes are copied
// side by side into shared chunks, so a connection that sends many small units (a client
// getting every event of its monitors) costs no heap block per unit; a large write keeps a
// chunk of its own, and one given as a vector is taken over without a copy.
//
// A chunk never grows past the capacity it was made with, so the buffers handed out for a
// write under way stay valid while later writes are added behind them. Spent shared chunks
// go to a small pool of the thread for the next connection that needs one.
//
// Thread rules: one thread at a time; the pool is the calling thread's.
#pragma once

#include <asio/buffer.hpp>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace korvane::platform {

class WriteQueue {
 public:
  static constexpr std::size_t kChunkSize = 4096;
  // The spent shared chunks a thread keeps.
  static constexpr std::size_t kPooledChunks = 64;

  WriteQueue() = default;
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  void Push(std::span<const std::uint8_t> bytes);
  void Push(std::vector<std::uint8_t>&& bytes);

  bool Empty() const { return head_ == sizes_.size(); }
  std::size_t Octets() const { return octets_; }
  // The buffers of the first writes, at most `writes` of them, in `gather` (cleared first);
  // how many writes they hold.
  std::size_t Gather(std::size_t writes, std::vector<asio::const_buffer>& gather) const;
  // Takes the first writes off, once they are sent; the size of each in `sizes`, in order.
  void Pop(std::span<std::size_t> sizes);
  void Clear();

 private:
  struct Chunk {
    std::vector<std::uint8_t> bytes;
    bool shared = false;  // small writes may be added up to its capacity
  };

  Chunk& SharedTail(std::size_t room);
  void DropFront();

  std::deque<Chunk> chunks_;
  std::size_t frontSent_ = 0;       // octets of the first chunk sent already
  std::vector<std::size_t> sizes_;  // of the writes; those before head_ are gone
  std::size_t head_ = 0;
  std::size_t octets_ = 0;
};

}  // namespace korvane::platform
