// CCstaAdaptiveMutex: a mutex that spins a little before it sleeps. The engine's lock and
// the buffer pool's are taken by the worker and the event thread for a batch of frames at
// a time and held for about a microsecond; a thread put to sleep on one of them loses far
// more than that to its wake-up, and the receive path stalls with it.
//
// Meets the standard Lockable rules (std::lock_guard, std::unique_lock).
#pragma once

#include <pthread.h>

namespace korvane::link {

class CCstaAdaptiveMutex {
 public:
  CCstaAdaptiveMutex() noexcept {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  ~CCstaAdaptiveMutex() { pthread_mutex_destroy(&mutex_); }
  CCstaAdaptiveMutex(const CCstaAdaptiveMutex&) = delete;
  CCstaAdaptiveMutex& operator=(const CCstaAdaptiveMutex&) = delete;

  void lock() noexcept { pthread_mutex_lock(&mutex_); }
  bool try_lock() noexcept { return pthread_mutex_trylock(&mutex_) == 0; }
  void unlock() noexcept { pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

}  // namespace korvane::link
