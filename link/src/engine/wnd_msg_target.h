// CCstaWndMsgTarget: the engine's event window on this platform — a message target on
// the event loop of the thread that creates it. The wake-up is a posted event, the timer
// the target's timer 1000.
//
// Thread rules: as ICstaEventWindow. Created on the thread that shall receive the events;
// that thread gets an event loop of its own if it has none yet, and must run it.
#pragma once

#include <memory>

#include "event_window.h"
#include "korvane/platform/message_target.h"

namespace korvane::link {

class CCstaWndMsgTarget final : public ICstaEventWindow {
 public:
  static constexpr std::uint32_t kPacingTimerId = 1000;

  // A window on the calling thread's event loop.
  static std::unique_ptr<ICstaEventWindow> Create(ICstaEventWindowClient& client);

  CCstaWndMsgTarget(platform::EventLoop& loop, ICstaEventWindowClient& client);
  ~CCstaWndMsgTarget() override;

  void PostDeliver() override;
  bool SetTimer(std::uint32_t milliseconds) override;
  void KillTimer() override;

 private:
  ICstaEventWindowClient& client_;
  platform::MessageTarget target_;
};

}  // namespace korvane::link
