#include "korvane/dispatcher_config/node_info.h"

#include <atomic>

namespace korvane::configdb {
namespace {

std::atomic<std::int32_t> nextTemporaryKey{-1};

}  // namespace

CNodeInfo::CNodeInfo() : cntQVR(nextTemporaryKey.fetch_sub(1)) {}

}  // namespace korvane::configdb
