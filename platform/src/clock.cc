/*
 * Supplies time through a clock that can be replaced. TickCount and Sleep go through CurrentClock,
 * which gives the system clock unless a ScopedClockForTest has put another into a shared atomic
 * pointer. Calendar fields are worked out from a UTC time point, with the zone's offset added
 * first for local time. FakeClock guards its times with a mutex and moves only when told to; its
 * Sleep advances them instead of waiting.
 */
#include "korvane/platform/clock.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace korvane::platform {
namespace {

class RealClock final : public Clock {
 public:
  std::uint64_t SteadyMilliseconds() override {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  TimePoint UtcNow() override { return std::chrono::system_clock::now(); }
  std::chrono::seconds LocalOffset(TimePoint at) override {
    std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    // When the conversion fails the offset is zero, so local time equals UTC.
    if (localtime_r(&t, &local) == nullptr) return {};
    return std::chrono::seconds(local.tm_gmtoff);
  }
  void Sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

std::atomic<Clock*> current_clock{nullptr};

}  // namespace

SystemTime ToSystemTime(Clock::TimePoint at) {
  using namespace std::chrono;
  // floor rounds towards the past, which keeps times before 1970 right: one millisecond before the
  // epoch falls on 31 December 1969 at 23:59:59.999.
  auto day_point = floor<days>(at);
  year_month_day date{day_point};
  hh_mm_ss time{floor<milliseconds>(at - day_point)};
  SystemTime out;
  out.wYear = static_cast<std::uint16_t>(static_cast<int>(date.year()));
  out.wMonth = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
  out.wDay = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
  // Counts from Sunday as 0 to Saturday as 6.
  out.wDayOfWeek = static_cast<std::uint16_t>(weekday{day_point}.c_encoding());
  out.wHour = static_cast<std::uint16_t>(time.hours().count());
  out.wMinute = static_cast<std::uint16_t>(time.minutes().count());
  out.wSecond = static_cast<std::uint16_t>(time.seconds().count());
  out.wMilliseconds = static_cast<std::uint16_t>(time.subseconds().count());
  return out;
}

SystemTime Clock::UtcTime() { return ToSystemTime(UtcNow()); }

SystemTime Clock::LocalTime() {
  // Read once, so that the offset belongs to the very instant it is added to.
  TimePoint now = UtcNow();
  return ToSystemTime(now + LocalOffset(now));
}

// Never destroyed: a module unloaded at exit still traces, and the trace sink reads the clock.
Clock& SystemClock() {
  static RealClock* clock = new RealClock;
  return *clock;
}

Clock& CurrentClock() {
  Clock* clock = current_clock.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : SystemClock();
}

std::uint32_t TickCount() { return CurrentClock().TickCount(); }
void Sleep(std::chrono::milliseconds duration) { CurrentClock().Sleep(duration); }

FakeClock::FakeClock(TimePoint utc, std::chrono::seconds local_offset, std::uint64_t steady_ms)
    : utc_(utc), offset_(local_offset), steady_ms_(steady_ms) {}

void FakeClock::Advance(std::chrono::milliseconds by) {
  std::lock_guard lock(mutex_);
  // Both times move under one lock, so no reader meets a half-made step.
  steady_ms_ += static_cast<std::uint64_t>(by.count());
  utc_ += by;
}

void FakeClock::SetSteadyMilliseconds(std::uint64_t ms) {
  std::lock_guard lock(mutex_);
  steady_ms_ = ms;
}

void FakeClock::SetUtc(TimePoint utc) {
  std::lock_guard lock(mutex_);
  utc_ = utc;
}

std::uint64_t FakeClock::SteadyMilliseconds() {
  std::lock_guard lock(mutex_);
  return steady_ms_;
}

Clock::TimePoint FakeClock::UtcNow() {
  std::lock_guard lock(mutex_);
  return utc_;
}

std::chrono::seconds FakeClock::LocalOffset(TimePoint) {
  std::lock_guard lock(mutex_);
  return offset_;
}

void FakeClock::Sleep(std::chrono::milliseconds duration) { Advance(duration); }

// Keeps the clock it replaces, so scopes can nest if they end in reverse order. The given clock
// must outlive the scope, as only its address is stored.
ScopedClockForTest::ScopedClockForTest(Clock& clock)
    : previous_(current_clock.exchange(&clock, std::memory_order_acq_rel)) {}

ScopedClockForTest::~ScopedClockForTest() {
  current_clock.store(previous_, std::memory_order_release);
}

}  // namespace korvane::platform
