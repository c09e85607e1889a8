/*
 * Carries the engine's wake-up and its one timer as events of a thread's loop, each calling back
 * into the client.
 */
#include "wnd_msg_target.h"

#include <chrono>

namespace korvane::link {

std::unique_ptr<ICstaEventWindow> CCstaWndMsgTarget::Create(ICstaEventWindowClient& client) {
  platform::EventLoop* loop = platform::EventLoop::Current();
  if (loop == nullptr) loop = &platform::EventLoop::OfCurrentThread();
  return std::make_unique<CCstaWndMsgTarget>(*loop, client);
}

CCstaWndMsgTarget::CCstaWndMsgTarget(platform::EventLoop& loop, ICstaEventWindowClient& client)
    : client_(client), target_(loop) {}

// The callbacks hold a bare this pointer, so the target is torn down before the members go.
CCstaWndMsgTarget::~CCstaWndMsgTarget() { target_.Destroy(); }

void CCstaWndMsgTarget::PostDeliver() {
  target_.Post([this] { client_.OnDeliver(); });
}

bool CCstaWndMsgTarget::SetTimer(std::uint32_t milliseconds) {
  // One fixed id, so KillTimer reaches the timer set here.
  return target_.SetTimer(kPacingTimerId, std::chrono::milliseconds(milliseconds),
                          [this] { client_.OnTimer(); });
}

void CCstaWndMsgTarget::KillTimer() { target_.KillTimer(kPacingTimerId); }

}  // namespace korvane::link
