/*
 * Gathers the line settings, time-out and retry limit, resolves the port name to a device and
 * starts the worker that runs the link.
 */
#include "v24_link.h"

#include "serial_port_table.h"

namespace korvane::link {

HRESULT CCstaV24Link::SetSink(ICstaLinkSink* sink, const ICstaPhaseStrategy* /*strategy*/) {
  return StoreSink(sink, nullptr, nullptr);
}

HRESULT CCstaV24Link::Open(const std::string& portName, long baudRate, std::uint32_t ackTimeout,
                           long retryLimit) {
  V24Settings settings;
  settings.line.baudRate = baudRate;
  settings.ackTimeout = ackTimeout;
  settings.retryLimit = retryLimit;
  return OpenWorker(
      false, [&](const OpenParts& parts, HRESULT* error) -> std::shared_ptr<CCstaLinkWorker> {
        *error = ResolveSerialPort(portName, &settings.devicePath);
        // A name that does not resolve ends the opening here with its error, before a worker is
        // started.
        if (*error != S_OK) return nullptr;
        return CCstaV24Thread::StartWorker(settings, parts.sink.Get(), error);
      });
}

}  // namespace korvane::link
