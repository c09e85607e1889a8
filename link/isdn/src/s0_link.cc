/*
 * Passes the sink, tracer and strategy on to StoreSink, and connects by giving OpenWorker a
 * callback that starts a CCstaS0Thread with the call's settings.
 */
#include "s0_link.h"

namespace korvane::link {

HRESULT CCstaS0Link::SetSink(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                             const ICstaPhaseStrategy* strategy) {
  return StoreSink(sink, tracer, strategy);
}

HRESULT CCstaS0Link::Connect(std::uint8_t controller, const std::string& calledNumber,
                             const std::string& libraryName) {
  // The callback captures Connect's parameters by reference, so it is valid only until Connect
  // returns.
  return OpenWorker(false, [&](const OpenParts& parts, HRESULT* error) {
    return CCstaS0Thread::StartWorker({controller, calledNumber, libraryName}, parts.sink.Get(),
                                      parts.tracer, error);
  });
}

}  // namespace korvane::link
