#include "write_queue.h"

#include <algorithm>
#include <utility>

namespace korvane::platform {

namespace {

// A size list that held a burst is let go once it empties, so an idle connection is small.
constexpr std::size_t kKeptSizes = 64;

// The spent shared chunks of the thread. A queue may go after the thread's pool has (at
// the thread's end): it then frees its chunks.
struct SparePool {
  std::vector<std::vector<std::uint8_t>> chunks;
  ~SparePool();
};
thread_local bool spareGone = false;
thread_local SparePool spare;
SparePool::~SparePool() { spareGone = true; }

std::vector<std::uint8_t> NewSharedChunk() {
  if (spareGone || spare.chunks.empty()) {
    std::vector<std::uint8_t> chunk;
    chunk.reserve(WriteQueue::kChunkSize);
    return chunk;
  }
  std::vector<std::uint8_t> chunk = std::move(spare.chunks.back());
  spare.chunks.pop_back();
  return chunk;
}

void GiveBack(std::vector<std::uint8_t>&& chunk) {
  if (spareGone || spare.chunks.size() >= WriteQueue::kPooledChunks) return;
  chunk.clear();
  spare.chunks.push_back(std::move(chunk));
}

}  // namespace

WriteQueue::Chunk& WriteQueue::SharedTail(std::size_t room) {
  if (chunks_.empty() || !chunks_.back().shared ||
      chunks_.back().bytes.size() + room > kChunkSize) {
    chunks_.push_back({NewSharedChunk(), true});
  }
  return chunks_.back();
}

void WriteQueue::Push(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kChunkSize) {
    chunks_.push_back({{bytes.begin(), bytes.end()}, false});
  } else if (!bytes.empty()) {
    std::vector<std::uint8_t>& tail = SharedTail(bytes.size()).bytes;
    tail.insert(tail.end(), bytes.begin(), bytes.end());  // within its capacity: no move
  }
  sizes_.push_back(bytes.size());
  octets_ += bytes.size();
}

void WriteQueue::Push(std::vector<std::uint8_t>&& bytes) {
  if (bytes.size() <= kChunkSize) {
    Push(std::span<const std::uint8_t>(bytes));
    return;
  }
  sizes_.push_back(bytes.size());
  octets_ += bytes.size();
  chunks_.push_back({std::move(bytes), false});
}

std::size_t WriteQueue::Gather(std::size_t writes, std::vector<asio::const_buffer>& gather) const {
  gather.clear();
  writes = std::min(writes, sizes_.size() - head_);
  std::size_t left = 0;
  for (std::size_t i = head_; i < head_ + writes; ++i) left += sizes_[i];
  std::size_t skip = frontSent_;
  for (auto chunk = chunks_.begin(); left > 0; ++chunk) {
    const std::size_t take = std::min(chunk->bytes.size() - skip, left);
    gather.push_back(asio::buffer(chunk->bytes.data() + skip, take));
    left -= take;
    skip = 0;
  }
  return writes;
}

void WriteQueue::Pop(std::span<std::size_t> sizes) {
  std::size_t sent = 0;
  for (std::size_t& size : sizes) {
    size = sizes_[head_++];
    sent += size;
  }
  octets_ -= sent;
  frontSent_ += sent;
  // No chunk is empty: one whose octets are all sent goes.
  while (!chunks_.empty() && frontSent_ >= chunks_.front().bytes.size()) {
    frontSent_ -= chunks_.front().bytes.size();
    DropFront();
  }
  if (!Empty()) return;
  if (sizes_.capacity() > kKeptSizes) {
    std::vector<std::size_t>().swap(sizes_);
  } else {
    sizes_.clear();
  }
  head_ = 0;
}

void WriteQueue::DropFront() {
  if (chunks_.front().shared) GiveBack(std::move(chunks_.front().bytes));
  chunks_.pop_front();
}

void WriteQueue::Clear() {
  while (!chunks_.empty()) DropFront();
  std::vector<std::size_t>().swap(sizes_);
  head_ = 0;
  frontSent_ = 0;
  octets_ = 0;
}

}  // namespace korvane::platform
