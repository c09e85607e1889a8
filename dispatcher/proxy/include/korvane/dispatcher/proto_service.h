// IProtoService: the dispatcher's object for one PBX node, as the root object (CQVRProxy)
// drives it. The root object fills a new node through the setters, starts it, ticks it
// once a second, and stops it at the end; a configuration reload reads the values below
// to decide what needs a restart and sets those that take effect at once.
//
// Thread rules: every call is made on the dispatcher's loop thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvane::dispatcher {

class CQVRProxy;

class IProtoService {
 public:
  virtual ~IProtoService() = default;

  // ---- filling (before StartNode) and reload
  virtual void SetTraceFlag(bool on) = 0;
  virtual void SetListenPort(std::int32_t port) = 0;
  virtual void SetNodeNumber(std::int32_t number) = 0;
  virtual void SetNodeName(const std::string& name) = 0;
  // IPv4 address with the first octet in the top byte; TCP/IP links only.
  virtual void SetNodeAddress(std::uint32_t address) = 0;
  virtual void SetNodeIpPort(std::uint32_t port) = 0;
  virtual void SetTransmissionInterval(std::int32_t milliseconds) = 0;
  // The node raises a time-out below 5 s to 5 s.
  virtual void SetInvokeTimeout(std::int32_t seconds) = 0;
  virtual void SetCapiController(std::int32_t controller) = 0;
  virtual void SetCapiDllName(const std::string& name) = 0;
  // ISDN S0 links only.
  virtual void SetCalledNumber(const std::string& number) = 0;
  // Serial links only: the baud rate, port n as "COMn" (1 to 8), the V.24 acknowledgement
  // time-out in ms (-1: none).
  virtual void SetBaudrate(std::int32_t baudrate) = 0;
  virtual void SetSerialPort(std::int32_t n) = 0;
  virtual void SetV24AckTimeout(std::int32_t milliseconds) = 0;
  virtual void SetCstaUser(const std::string& user) = 0;
  virtual void SetCstaPassword(const std::string& password) = 0;
  virtual void SetHeartbeatPeriod(std::uint8_t seconds) = 0;
  virtual void SetHeartbeatTimeout(std::uint8_t seconds) = 0;
  virtual void SetReestablishPeriod(std::int32_t seconds) = 0;
  // 0 ISDN S0, 1 to 8 serial port COM1 to COM8, 9 TCP/IP.
  virtual void SetLinkType(std::int32_t linkType) = 0;
  // Requests one client may have pending at the node; beyond them its invokes are
  // refused as resource busy.
  virtual void SetMaxPendingPerClient(std::size_t limit) = 0;
  // The root object outlives the node; the node calls its login check and reload.
  virtual void SetDispatcher(CQVRProxy* dispatcher) = 0;

  // ---- the values a reload compares with the new configuration
  virtual std::int32_t GetListenPort() const = 0;
  virtual std::string GetCalledNumber() const = 0;
  virtual std::string GetCstaUser() const = 0;
  virtual std::string GetCstaPassword() const = 0;
  virtual std::int32_t GetCapiController() const = 0;
  virtual std::string GetCapiDllName() const = 0;
  virtual std::uint32_t GetNodeAddress() const = 0;
  virtual std::uint32_t GetNodeIpPort() const = 0;
  virtual std::int32_t GetBaudrate() const = 0;

  // ---- life
  // Opens the client listener: 1 when it is open, else 0 (the node stays in the list).
  virtual int StartNode() = 0;
  // Closes the listener, the clients and the link: 1.
  virtual int StopNode() = 0;
  // The per-second step; the tick count is not used by the node.
  virtual void OnTimer(std::uint32_t tick) = 0;
};

// Makes one node object; null when none can be made (the node is then reported as not
// started and left out).
using ProtoServiceFactory = std::function<std::unique_ptr<IProtoService>()>;

}  // namespace korvane::dispatcher
