/*
 * Passes trace lines to one process-wide sink, holding a mutex throughout the call, so a sink must
 * not call Trace itself.
 */
#include "korvane/configdb/trace.h"

#include <mutex>
#include <utility>

namespace korvane::configdb {
namespace {

std::mutex sinkLock;
TraceSink& Sink() {
  static TraceSink sink;
  return sink;
}

}  // namespace

void SetTraceSink(TraceSink sink) {
  std::lock_guard lock(sinkLock);
  Sink() = std::move(sink);
}

void Trace(std::string_view line) {
  std::lock_guard lock(sinkLock);
  if (Sink()) Sink()(line);
}

}  // namespace korvane::configdb
