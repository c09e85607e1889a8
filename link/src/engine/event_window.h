// The engine's event window: a wake-up and one timer on the thread that set the event
// sink. On this platform it stands for the hidden window of that thread: the wake-up
// plays the part of WM_USER, the timer that of WM_TIMER with id 1000.
//
// Thread rules: PostDeliver, SetTimer and KillTimer may be called from any thread; the
// client's OnDeliver and OnTimer run on the window's own thread, one at a time. After
// the window is destroyed nothing more reaches the client.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace korvane::link {

class ICstaEventWindowClient {
 public:
  virtual void OnDeliver() = 0;
  virtual void OnTimer() = 0;

 protected:
  ~ICstaEventWindowClient() = default;
};

class ICstaEventWindow {
 public:
  virtual ~ICstaEventWindow() = default;
  virtual void PostDeliver() = 0;
  // Arms the one timer (replacing an armed one); false when it cannot be set.
  virtual bool SetTimer(std::uint32_t milliseconds) = 0;
  virtual void KillTimer() = 0;
};

// Makes a window on the calling thread; null when that thread has no event loop.
// *client must outlive the window.
using EventWindowFactory =
    std::function<std::unique_ptr<ICstaEventWindow>(ICstaEventWindowClient& client)>;

}  // namespace korvane::link
