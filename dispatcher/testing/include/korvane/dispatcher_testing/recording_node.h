// A node object for tests of the dispatcher's root object: it records every value it is
// given and every call it gets, into a record that outlives the node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvane/dispatcher/proto_service.h"

namespace korvane::testing {

// What one node was told; a value that was never set stays empty.
struct NodeRecord {
  // An optional keeps a value that was set to false or 0 apart from one that was not set at all, a
  // difference the node's getters lose.
  std::optional<bool> traceFlag;
  std::optional<std::int32_t> listenPort;
  std::optional<std::int32_t> number;
  std::optional<std::string> name;
  std::optional<std::uint32_t> address;
  std::optional<std::uint32_t> ipPort;
  std::optional<std::int32_t> transmissionInterval;
  std::optional<std::int32_t> invokeTimeout;
  std::optional<std::int32_t> capiController;
  std::optional<std::string> capiDllName;
  std::optional<std::string> calledNumber;
  std::optional<std::int32_t> baudrate;
  std::optional<std::int32_t> serialPort;
  std::optional<std::int32_t> v24AckTimeout;
  std::optional<std::string> cstaUser;
  std::optional<std::string> cstaPassword;
  // The two heartbeat values have only eight bits, as in the setter's parameter, so they range
  // from 0 to 255. A wider number is cut down at the call: 300 would be recorded as 44.
  std::optional<std::uint8_t> heartbeatPeriod;
  std::optional<std::uint8_t> heartbeatTimeout;
  std::optional<std::int32_t> reestablishPeriod;
  std::optional<std::int32_t> linkType;
  std::optional<std::size_t> maxPendingPerClient;
  // Not owned. Null means either that SetDispatcher was not called or that it was called with
  // null; only setterCalls tells the two apart.
  dispatcher::CQVRProxy* dispatcher = nullptr;

  // Counts calls, not distinct fields: setting the same value twice adds 2, while the field keeps
  // just the last value.
  int setterCalls = 0;
  int starts = 0;
  int stops = 0;
  std::vector<std::uint32_t> ticks;
  bool destroyed = false;

  // Can be changed in `prepare`, before the node exists, to make a start report another result.
  // StopNode has no such field and returns 1.
  int startResult = 1;            // what StartNode returns
  std::function<void()> onStart;  // runs inside StartNode
  std::function<void()> onStop;   // runs inside StopNode
};

class RecordingNode final : public dispatcher::IProtoService {
 public:
  // The record must not be null: the methods and the destructor use it without a check.
  explicit RecordingNode(std::shared_ptr<NodeRecord> record) : record_(std::move(record)) {}
  ~RecordingNode() override { record_->destroyed = true; }

  void SetTraceFlag(bool on) override { Set(record_->traceFlag, on); }
  void SetListenPort(std::int32_t port) override { Set(record_->listenPort, port); }
  void SetNodeNumber(std::int32_t number) override { Set(record_->number, number); }
  void SetNodeName(const std::string& name) override { Set(record_->name, name); }
  void SetNodeAddress(std::uint32_t address) override { Set(record_->address, address); }
  void SetNodeIpPort(std::uint32_t port) override { Set(record_->ipPort, port); }
  void SetTransmissionInterval(std::int32_t ms) override { Set(record_->transmissionInterval, ms); }
  void SetInvokeTimeout(std::int32_t seconds) override { Set(record_->invokeTimeout, seconds); }
  void SetCapiController(std::int32_t controller) override {
    Set(record_->capiController, controller);
  }
  void SetCapiDllName(const std::string& name) override { Set(record_->capiDllName, name); }
  void SetCalledNumber(const std::string& number) override { Set(record_->calledNumber, number); }
  void SetBaudrate(std::int32_t baudrate) override { Set(record_->baudrate, baudrate); }
  void SetSerialPort(std::int32_t n) override { Set(record_->serialPort, n); }
  void SetV24AckTimeout(std::int32_t ms) override { Set(record_->v24AckTimeout, ms); }
  void SetCstaUser(const std::string& user) override { Set(record_->cstaUser, user); }
  void SetCstaPassword(const std::string& password) override {
    Set(record_->cstaPassword, password);
  }
  void SetHeartbeatPeriod(std::uint8_t seconds) override { Set(record_->heartbeatPeriod, seconds); }
  void SetHeartbeatTimeout(std::uint8_t seconds) override {
    Set(record_->heartbeatTimeout, seconds);
  }
  void SetReestablishPeriod(std::int32_t seconds) override {
    Set(record_->reestablishPeriod, seconds);
  }
  void SetLinkType(std::int32_t linkType) override { Set(record_->linkType, linkType); }
  void SetMaxPendingPerClient(std::size_t limit) override {
    Set(record_->maxPendingPerClient, limit);
  }
  // Does the work of Set by hand, because this field is a plain pointer and not an optional.
  void SetDispatcher(dispatcher::CQVRProxy* dispatcher) override {
    ++record_->setterCalls;
    record_->dispatcher = dispatcher;
  }

  // The getters answer 0 or an empty text for a value that was not set. A port set to 0 and a port
  // left alone both read as 0 here, so a test that cares must look at the record.
  std::int32_t GetListenPort() const override { return record_->listenPort.value_or(0); }
  std::string GetCalledNumber() const override { return record_->calledNumber.value_or(""); }
  std::string GetCstaUser() const override { return record_->cstaUser.value_or(""); }
  std::string GetCstaPassword() const override { return record_->cstaPassword.value_or(""); }
  std::int32_t GetCapiController() const override { return record_->capiController.value_or(0); }
  std::string GetCapiDllName() const override { return record_->capiDllName.value_or(""); }
  std::uint32_t GetNodeAddress() const override { return record_->address.value_or(0); }
  std::uint32_t GetNodeIpPort() const override { return record_->ipPort.value_or(0); }
  std::int32_t GetBaudrate() const override { return record_->baudrate.value_or(0); }

  // The count goes up before the hook runs, so the hook sees starts == 1 during the first start.
  // The result is read after the hook, which can therefore still change what this very call
  // returns.
  int StartNode() override {
    ++record_->starts;
    if (record_->onStart) record_->onStart();
    return record_->startResult;
  }
  int StopNode() override {
    ++record_->stops;
    if (record_->onStop) record_->onStop();
    return 1;
  }
  // Ticks are appended as they come, with repeated values kept, so the vector shows both their
  // order and their number.
  void OnTimer(std::uint32_t tick) override { record_->ticks.push_back(tick); }

 private:
  // T comes from the field and V from the argument. V is taken by value, so the record holds its
  // own copy of a text and does not depend on the caller's string.
  template <typename T, typename V>
  void Set(std::optional<T>& field, V value) {
    ++record_->setterCalls;
    field = value;
  }

  std::shared_ptr<NodeRecord> record_;
};

// A factory of recording nodes that keeps the record of every node it made, in order.
// `prepare` (optional) sees each record before its node is handed out.
class RecordingNodes {
 public:
  // The returned factory holds a plain pointer to this object, which must stay in place and alive
  // as long as the factory may be called. The nodes hold only their own record and may outlive
  // both.
  dispatcher::ProtoServiceFactory Factory() {
    return [this]() -> std::unique_ptr<dispatcher::IProtoService> {
      auto record = std::make_shared<NodeRecord>();
      // Runs before the record joins `records`, so records.size() is the index of the node being
      // made: for the third node it is 2.
      if (prepare) prepare(*record);
      // The vector and the node share the record, which is why a test can read `destroyed` after
      // the node is gone.
      records.push_back(record);
      return std::make_unique<RecordingNode>(record);
    };
  }

  // Looked up at each creation, so it may be set or replaced after Factory() was called and then
  // applies to the nodes made from then on.
  std::function<void(NodeRecord&)> prepare;
  std::vector<std::shared_ptr<NodeRecord>> records;
};

}  // namespace korvane::testing
