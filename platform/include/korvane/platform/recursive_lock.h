// A recursive lock (the stand-in for a critical section) that its holder can
// release completely and later re-enter to the same depth, so that a long
// wait can let other threads in without knowing how deep the caller is.
//
// Thread rules: Lock/Unlock like std::recursive_mutex; ReleaseAll and
// Reacquire are called by the holder only. Usable with std::lock_guard.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvane::platform {

class RecursiveLock {
 public:
  void lock();
  bool try_lock();
  void unlock();

  // Leaves every level the calling thread holds; returns that depth (0 when
  // the thread does not hold the lock).
  int ReleaseAll();
  // Enters again `depth` times (does nothing for 0).
  void Reacquire(int depth);
  // Levels the calling thread holds now.
  int DepthHeldByCurrentThread() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_{};
  int depth_ = 0;
};

// Releases the lock completely for the scope's lifetime, then re-enters it.
class ScopedFullRelease {
 public:
  explicit ScopedFullRelease(RecursiveLock& lock) : lock_(lock), depth_(lock.ReleaseAll()) {}
  ~ScopedFullRelease() { lock_.Reacquire(depth_); }
  ScopedFullRelease(const ScopedFullRelease&) = delete;
  ScopedFullRelease& operator=(const ScopedFullRelease&) = delete;

 private:
  RecursiveLock& lock_;
  int depth_;
};

}  // namespace korvane::platform
