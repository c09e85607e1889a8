// Time as the layers above see it: a 32-bit wrapping millisecond tick, a
// monotonic millisecond count, UTC and local time, and sleeping.
//
// Everything goes through one process-wide Clock so that tests can replace it
// with a FakeClock (ScopedClockForTest). The system clock is safe from any
// thread; a FakeClock is safe from any thread too (its state is locked).
// Replace the clock only while no other thread is reading it.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace korvane::platform {

// Calendar time split into fields, as the Windows SYSTEMTIME record has them.
// wDayOfWeek: 0 = Sunday.
struct SystemTime {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
  friend bool operator==(const SystemTime&, const SystemTime&) = default;
};

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  virtual ~Clock() = default;

  // Milliseconds since an arbitrary start; never goes backwards.
  virtual std::uint64_t SteadyMilliseconds() = 0;
  // Wall-clock time now.
  virtual TimePoint UtcNow() = 0;
  // Offset of local time from UTC at the given moment.
  virtual std::chrono::seconds LocalOffset(TimePoint at) = 0;
  // Blocks the calling thread (a FakeClock advances instead).
  virtual void Sleep(std::chrono::milliseconds duration) = 0;

  // The tick count: the low 32 bits of SteadyMilliseconds(); wraps after ~49.7 days.
  std::uint32_t TickCount() { return static_cast<std::uint32_t>(SteadyMilliseconds()); }
  SystemTime UtcTime();
  SystemTime LocalTime();
};

// The clock of the process: the system clock unless a test replaced it.
Clock& CurrentClock();
// The real clock (steady_clock, system_clock, the time-zone database).
Clock& SystemClock();

// Shorthands for CurrentClock().TickCount() and .Sleep().
std::uint32_t TickCount();
void Sleep(std::chrono::milliseconds duration);

// Splits a time point into fields (no time-zone shift).
SystemTime ToSystemTime(Clock::TimePoint at);

// A clock that moves only when told. Starts at the given UTC time with a fixed
// local offset; Sleep advances it.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(TimePoint utc = TimePoint{}, std::chrono::seconds local_offset = {},
                     std::uint64_t steady_ms = 0);

  void Advance(std::chrono::milliseconds by);
  void SetSteadyMilliseconds(std::uint64_t ms);
  void SetUtc(TimePoint utc);

  std::uint64_t SteadyMilliseconds() override;
  TimePoint UtcNow() override;
  std::chrono::seconds LocalOffset(TimePoint at) override;
  void Sleep(std::chrono::milliseconds duration) override;

 private:
  std::mutex mutex_;
  TimePoint utc_;
  std::chrono::seconds offset_;
  std::uint64_t steady_ms_;
};

// Makes `clock` the process clock while it lives; restores the previous one.
class ScopedClockForTest {
 public:
  explicit ScopedClockForTest(Clock& clock);
  ~ScopedClockForTest();
  ScopedClockForTest(const ScopedClockForTest&) = delete;
  ScopedClockForTest& operator=(const ScopedClockForTest&) = delete;

 private:
  Clock* previous_;
};

}  // namespace korvane::platform
