// CClientRegistrations: the client registrations a node object keeps besides its
// monitors, each keyed by the number of the client's connection: call-detail clients
// (the first start and the last stop reach the node), heartbeat clients (the dispatcher's
// own heartbeat escapes), host-controlled bit registrations (the node is told when the
// last registration of a device goes) and data-path clients (the node's data paths and
// the applications they serve). It takes the clients' requests, the node's answers and
// requests that concern them, and the clean-up after a client's end.
//
// Sends go through the node (INodeOutlet); a client's request is answered on its own
// connection. The node's walks cover every send: a client that goes meanwhile is closed
// when the walk ends, so no record here goes away under a loop over it.
//
// Thread rules: the node's loop thread only.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/dispatcher/invoke_connector.h"
#include "korvane/dispatcher/node_outlet.h"

namespace CSTA3V6 {
class CSTAMsg;
}  // namespace CSTA3V6

namespace korvane::privdata {
struct AMHOST;
struct MAINT;
}  // namespace korvane::privdata

namespace korvane::dispatcher {

class CXSocket;

struct CCDRClients {
  std::int32_t connection = 0;
};

struct CClientHbeat {
  std::int32_t heartbeatId = 0;  // from the node's heartbeat id counter
  std::int32_t connection = 0;
  std::int32_t elapsedTicks = 0;
  std::int32_t repetitionTime = 0;  // in node ticks of one second

  // Counts one tick; true (and counting from 0 again) when the repetition time is reached.
  bool Due();
};

struct CHCBit {
  std::string device;
  std::int32_t connection = 0;
};

struct CTDSClients {
  // One data path the node opened towards the client.
  struct AppInvoke {
    std::int32_t applSubId = 0;  // from the PrivTDS element of the node's startDataPath
    std::int32_t nodeInvokeId = 0;
    std::vector<std::uint8_t> ioCrossRefId;  // empty until the client's result brings it
  };
  // An application for which the node sends this client its data-path requests.
  struct AppIdentity {
    std::int32_t applSubId = 0;
  };

  std::int32_t connection = 0;
  std::list<AppInvoke> dataPaths;
  std::list<AppIdentity> identities;
};

class CClientRegistrations {
 public:
  explicit CClientRegistrations(INodeOutlet& node) : node_(node) {}
  CClientRegistrations(const CClientRegistrations&) = delete;
  CClientRegistrations& operator=(const CClientRegistrations&) = delete;

  // ---- call-detail clients
  void StartCdr(CXSocket& client, CSTA3V6::CSTAMsg& message);
  // The stop rules for a client's request and for the clean-up's own request.
  void StopCdr(std::int32_t connection, CSTA3V6::CSTAMsg& message);
  // The node's answer to the first start brings the cross reference later clients get.
  void SetNodeCdrCrossRef(std::vector<std::uint8_t> crossRef) {
    nodeCdrCrossRef_ = std::move(crossRef);
  }
  // The node confirmed the last stop.
  void OnCdrStopped() { cdrClients_.clear(); }
  // The node's cDRReport to every call-detail client; the node gets its result.
  void SendCdrReport(CSTA3V6::CSTAMsg& message);

  // ---- heartbeat clients
  void SwitchHeartbeatOn(CXSocket& client, std::int32_t invokeId, const privdata::MAINT& maint);
  void SwitchHeartbeatOff(CXSocket& client, std::int32_t invokeId, const privdata::MAINT& maint);
  // The heartbeat escapes of the due heartbeat clients.
  void SendClientHeartbeats();
  // Advances first: 1 to 255, then 0.
  std::int32_t GetNextHeartbeatId();

  // ---- host-controlled bits
  // A group registration: Features elements register or drop the host-controlled bit of
  // the device named before them; a Name element makes the third element go.
  void InspectAmhost(privdata::AMHOST& amhost, std::int32_t connection);
  // The first registration of a device's host-controlled bit is kept; a delete removes
  // every registration of the device.
  void AddHCBit(const std::string& device, std::int32_t connection);
  void DelHCBit(const std::string& device);

  // ---- data-path clients
  void StartDataService(CXSocket& client, CSTA3V6::CSTAMsg& message);
  void StopDataService(CXSocket& client, CSTA3V6::CSTAMsg& message);
  void ClientStartDataPathResult(CXSocket& client, CSTA3V6::CSTAMsg& message);
  void ClientStopDataPath(CXSocket& client, CSTA3V6::CSTAMsg& message);
  // The node's answer (a data-service frame with `action`) to a client's data-service
  // escape, whose pending record is `request`.
  void OnDataServiceResult(const CInvokeConnector& request, std::uint32_t action,
                           CSTA3V6::CSTAMsg& message);
  // The node's startDataPath, stopDataPath and sendData to the clients they concern.
  void RouteStartDataPath(CSTA3V6::CSTAMsg& message);
  void RouteStopDataPath(CSTA3V6::CSTAMsg& message);
  void SendToDataPathClients(CSTA3V6::CSTAMsg& message);

  // A connection ended: its heartbeat, call-detail, data-path and host-controlled bit
  // registrations go.
  void RemoveClient(std::int32_t connection);
  void Clear();

  std::list<CCDRClients>& CdrClients() { return cdrClients_; }
  std::list<CTDSClients>& DataServiceClients() { return dataServiceClients_; }
  const std::list<CClientHbeat>& HeartbeatClients() const { return heartbeatClients_; }
  const std::list<CHCBit>& HCBits() const { return hcBitRegistrations_; }
  const std::vector<std::uint8_t>& NodeCdrCrossRef() const { return nodeCdrCrossRef_; }

 private:
  void SendHCBitDelete(std::string_view device);

  INodeOutlet& node_;
  std::list<CCDRClients> cdrClients_;
  std::list<CClientHbeat> heartbeatClients_;
  std::list<CTDSClients> dataServiceClients_;
  std::list<CHCBit> hcBitRegistrations_;
  std::vector<std::uint8_t> nodeCdrCrossRef_;
  std::int32_t heartbeatIdCounter_ = 0;
};

}  // namespace korvane::dispatcher
