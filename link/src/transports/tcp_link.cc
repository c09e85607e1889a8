/*
 * Connects a link over TCP: SetSink passes the sink, tracer and strategy to the base, and Connect
 * has OpenWorker start a CCstaTcpThread with the parts it supplies.
 */
#include "tcp_link.h"

namespace korvane::link {

HRESULT CCstaTcpLink::SetSink(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                              const ICstaPhaseStrategy* strategy) {
  return StoreSink(sink, tracer, strategy);
}

HRESULT CCstaTcpLink::Connect(long port, const std::string& host) {
  return OpenWorker(true, [&](const OpenParts& parts, HRESULT* error) {
    return CCstaTcpThread::StartWorker(port, host, parts.sink.Get(), parts.tracer, *parts.strategy,
                                       error);
  });
}

}  // namespace korvane::link
