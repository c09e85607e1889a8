#include "korvane/dispatcher/node_request_queue.h"

namespace korvane::dispatcher {

bool CNodeRequestQueue::TakeSlot() {
  if (!held_.empty() || inLink_ >= kMaxInLink) return false;
  ++inLink_;
  return true;
}

void CNodeRequestQueue::Hold(std::span<const std::uint8_t> unit) {
  held_.emplace_back(unit.begin(), unit.end());
}

void CNodeRequestQueue::OnWritten() {
  if (inLink_ > 0) --inLink_;
}

std::vector<std::uint8_t> CNodeRequestQueue::NextToHand() {
  if (held_.empty() || inLink_ >= kMaxInLink) return {};
  std::vector<std::uint8_t> next = std::move(held_.front());
  held_.pop_front();
  ++inLink_;
  return next;
}

void CNodeRequestQueue::Clear() {
  held_.clear();
  inLink_ = 0;
}

}  // namespace korvane::dispatcher
