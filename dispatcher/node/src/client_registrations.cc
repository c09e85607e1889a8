// The registrations of clients besides their monitors: call-detail clients, heartbeat
// clients, host-controlled bits and data-path clients; their requests and the clean-up
// after a client's disconnect.
#include <algorithm>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/gen/operations.h"
#include "korvane/platform/clock.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

using namespace CSTA3V6;
using privdata::ACL2;
using privdata::MAINT;

std::vector<std::uint8_t> OctetsOf(const IOCrossRefID* id) {
  if (id == nullptr) return {};
  const asn1::AsnOcts* octets =
      id->choiceId == IOCrossRefID::switchProvidedCid ? id->switchProvided : id->computerProvided;
  if (octets == nullptr) return {};
  return {octets->Octets(), octets->Octets() + octets->Length()};
}

ACL2 DataServiceFrame(std::uint32_t action) {
  ACL2 frame;
  frame.Application = ACL2::TDS;
  frame.Action = action;
  return frame;
}

// A return result that carries only the invoke id.
CSTAMsg BareResult(std::int32_t invokeId) {
  CSTAMsg unit = units::Result(invokeId, 0, nullptr);
  delete unit.rOSE->rors_apdu->rORSapduSeq;
  unit.rOSE->rors_apdu->rORSapduSeq = nullptr;
  return unit;
}

CSTAMsg OperationError(std::int32_t invokeId, int value) {
  return units::UniversalError(invokeId, UniversalFailure::operationCid, value);
}

}  // namespace

bool CClientHbeat::Due() {
  if (++elapsedTicks < repetitionTime) return false;
  elapsedTicks = 0;
  return true;
}

// --- call-detail clients -------------------------------------------------------------------

void CProtoService::StartCdr(CXSocket& client, CSTAMsg& message) {
  const std::int32_t connection = client.ConnectionNumber();
  const std::int32_t invokeId = message.rOSE->roiv_apdu->invokeID;
  if (cdrClients_.empty()) {
    if (ForwardToNode(message, connection)) cdrClients_.push_back({connection});
    return;
  }
  if (std::any_of(cdrClients_.begin(), cdrClients_.end(),
                  [&](const CCDRClients& c) { return c.connection == connection; })) {
    client.SendCsta(units::UniversalError(invokeId, UniversalFailure::systemResourceAvailabilityCid,
                                          SystemResourceAvailabilityErrors::internalResourceBusy));
    return;
  }
  cdrClients_.push_back({connection});
  auto* result = new StartCDRTransmissionResult;
  result->cdrRrossRefID.Init(reinterpret_cast<const char*>(nodeCdrCrossRef_.data()),
                             nodeCdrCrossRef_.size());
  client.SendCsta(units::Result(invokeId, CSTA3V6::kStartCDRTransmission, result));
}

void CProtoService::StopCdr(std::int32_t connection, CSTAMsg& message) {
  if (cdrClients_.size() == 1 && cdrClients_.front().connection == connection) {
    // The last client: the node stops sending call-detail records.
    ForwardToNode(message, connection);
    cdrClients_.clear();
    return;
  }
  if (cdrClients_.size() <= 1) return;
  const std::int32_t invokeId = message.rOSE->roiv_apdu->invokeID;
  for (auto it = cdrClients_.begin(); it != cdrClients_.end();) {
    if (it->connection != connection) {
      ++it;
      continue;
    }
    it = cdrClients_.erase(it);
    SendToClient(connection, units::Result(invokeId, CSTA3V6::kStopCDRTransmission, nullptr));
  }
}

// --- heartbeat clients ---------------------------------------------------------------------

void CProtoService::SwitchHeartbeatOn(CXSocket& client, std::int32_t invokeId, const MAINT& maint) {
  if (!maint.RepetitionTime || *maint.RepetitionTime < 1) {
    client.SendCsta(OperationError(invokeId, OperationErrors::valueOutOfRange));
    return;
  }
  CClientHbeat& registration = heartbeatClients_.emplace_back();
  registration.heartbeatId = GetNextHeartbeatId();
  registration.connection = client.ConnectionNumber();
  registration.repetitionTime = *maint.RepetitionTime;
  client.SendCsta(units::AclEscapeResult(
      invokeId,
      units::HeartbeatFrame(registration.heartbeatId, platform::CurrentClock().LocalTime())));
}

void CProtoService::SwitchHeartbeatOff(CXSocket& client, std::int32_t invokeId,
                                       const MAINT& maint) {
  if (heartbeatClients_.empty()) {
    client.SendCsta(OperationError(invokeId, OperationErrors::requestIncompatibleWithObject));
    return;
  }
  const auto registration =
      std::find_if(heartbeatClients_.begin(), heartbeatClients_.end(), [&](const CClientHbeat& h) {
        return h.connection == client.ConnectionNumber() && h.heartbeatId == maint.CrossRef;
      });
  if (registration == heartbeatClients_.end()) {
    client.SendCsta(OperationError(invokeId, OperationErrors::invalidCrossRefID));
    return;
  }
  heartbeatClients_.erase(registration);
  client.SendCsta(BareResult(invokeId));
}

// --- host-controlled bits ------------------------------------------------------------------

void CProtoService::AddHCBit(const std::string& device, std::int32_t connection) {
  if (std::none_of(hcBitRegistrations_.begin(), hcBitRegistrations_.end(),
                   [&](const CHCBit& bit) { return bit.device == device; })) {
    hcBitRegistrations_.push_back({device, connection});
  }
}

void CProtoService::DelHCBit(const std::string& device) {
  hcBitRegistrations_.remove_if([&](const CHCBit& bit) { return bit.device == device; });
}

// --- data-path clients ---------------------------------------------------------------------

void CProtoService::StartDataService(CXSocket& client, CSTAMsg& message) {
  if (dataServiceClients_.empty()) {
    // The node's answer registers the client.
    ForwardToNode(message, client.ConnectionNumber());
    return;
  }
  client.SendCsta(
      units::AclEscapeResult(message.rOSE->roiv_apdu->invokeID, DataServiceFrame(ACL2::STARTACK)));
  dataServiceClients_.push_back(CTDSClients{client.ConnectionNumber(), {}, {}});
}

void CProtoService::StopDataService(CXSocket& client, CSTAMsg& message) {
  const std::int32_t invokeId = message.rOSE->roiv_apdu->invokeID;
  if (dataServiceClients_.empty()) {
    client.SendCsta(units::AclEscapeResult(invokeId, DataServiceFrame(ACL2::STARTNACK)));
    return;
  }
  // One forward per registration; the node's answers remove them.
  const auto registrations = std::count_if(
      dataServiceClients_.begin(), dataServiceClients_.end(),
      [&](const CTDSClients& c) { return c.connection == client.ConnectionNumber(); });
  for (std::ptrdiff_t i = 0; i < registrations; ++i) {
    message.rOSE->roiv_apdu->invokeID = invokeId;
    ForwardToNode(message, client.ConnectionNumber());
  }
}

void CProtoService::ClientStartDataPathResult(CXSocket& client, CSTAMsg& message) {
  const std::int32_t nodeInvokeId = message.rOSE->rors_apdu->invokeID;
  const auto* result =
      message.rOSE->rors_apdu->rORSapduSeq != nullptr
          ? dynamic_cast<const StartDataPathResult*>(message.rOSE->rors_apdu->rORSapduSeq->result)
          : nullptr;
  const std::vector<std::uint8_t> crossRef =
      OctetsOf(result != nullptr ? result->ioCrossRefID : nullptr);
  CTDSClients::AppInvoke* taken = nullptr;
  for (CTDSClients& registration : dataServiceClients_) {
    if (registration.connection != client.ConnectionNumber()) continue;
    for (CTDSClients::AppInvoke& path : registration.dataPaths) {
      if (path.nodeInvokeId == nodeInvokeId) {
        taken = &path;
        break;
      }
    }
    if (taken != nullptr) break;
  }
  if (taken == nullptr) {
    // A path the client was never offered: it is told to stop it.
    auto* stop = new StopDataPathArgument;
    stop->ioCrossRefID = new IOCrossRefID;
    stop->ioCrossRefID->choiceId = IOCrossRefID::computerProvidedCid;
    stop->ioCrossRefID->computerProvided =
        new asn1::AsnOcts(reinterpret_cast<const char*>(crossRef.data()), crossRef.size());
    client.SendCsta(units::Invoke(GetNextInvokeId(), CSTA3V6::kStopDataPath, stop));
    return;
  }
  taken->ioCrossRefId = crossRef;
  const std::int32_t application = taken->applSubId;
  SendToNode(message);
  // The other clients offered the same path lose it, and the application with it.
  for (CTDSClients& registration : dataServiceClients_) {
    if (registration.connection == client.ConnectionNumber()) continue;
    const std::size_t before = registration.dataPaths.size();
    registration.dataPaths.remove_if(
        [&](const CTDSClients::AppInvoke& path) { return path.nodeInvokeId == nodeInvokeId; });
    if (registration.dataPaths.size() != before) {
      registration.identities.remove_if([&](const CTDSClients::AppIdentity& identity) {
        return identity.applSubId == application;
      });
    }
  }
}

void CProtoService::ClientStopDataPath(CXSocket& client, CSTAMsg& message) {
  const auto* argument =
      dynamic_cast<const StopDataPathArgument*>(message.rOSE->roiv_apdu->argument);
  if (argument == nullptr || argument->ioCrossRefID == nullptr) return;
  const std::vector<std::uint8_t> crossRef = OctetsOf(argument->ioCrossRefID);
  const std::int32_t invokeId = message.rOSE->roiv_apdu->invokeID;
  for (CTDSClients& registration : dataServiceClients_) {
    if (registration.connection != client.ConnectionNumber()) continue;
    for (auto path = registration.dataPaths.begin(); path != registration.dataPaths.end();) {
      if (path->ioCrossRefId != crossRef) {
        ++path;
        continue;
      }
      message.rOSE->roiv_apdu->invokeID = invokeId;
      ForwardToNode(message, client.ConnectionNumber());
      path = registration.dataPaths.erase(path);
    }
  }
}

void CProtoService::SendToDataPathClients(CSTAMsg& message) {
  const auto* argument = dynamic_cast<const SendDataArgument*>(message.rOSE->roiv_apdu->argument);
  if (argument == nullptr || argument->ioCrossRefID == nullptr) return;
  const std::vector<std::uint8_t> crossRef = OctetsOf(argument->ioCrossRefID);
  for (const CTDSClients& registration : dataServiceClients_) {
    for (const CTDSClients::AppInvoke& path : registration.dataPaths) {
      if (path.ioCrossRefId == crossRef) SendToClient(registration.connection, message);
    }
  }
}

// --- clean-up ------------------------------------------------------------------------------

void CProtoService::RemoveClientRegistrations(std::int32_t connection) {
  heartbeatClients_.remove_if([&](const CClientHbeat& h) { return h.connection == connection; });
  RemoveClientMonitors(connection);
  pending_.DropFirstOf(connection);
  if (!cdrClients_.empty()) {
    auto* argument = new StopCDRTransmissionArgument;
    argument->cdrRrossRefID.Init(reinterpret_cast<const char*>(nodeCdrCrossRef_.data()),
                                 nodeCdrCrossRef_.size());
    CSTAMsg stop = units::Invoke(GetNextInvokeId(), CSTA3V6::kStopCDRTransmission, argument);
    StopCdr(connection, stop);
  }
  dataServiceClients_.remove_if([&](const CTDSClients& c) { return c.connection == connection; });
  for (auto bit = hcBitRegistrations_.begin(); bit != hcBitRegistrations_.end();) {
    if (bit->connection != connection) {
      ++bit;
      continue;
    }
    const std::string device = bit->device;
    bit = hcBitRegistrations_.erase(bit);
    if (std::none_of(hcBitRegistrations_.begin(), hcBitRegistrations_.end(),
                     [&](const CHCBit& other) { return other.device == device; })) {
      SendHCBitDelete(device);
    }
  }
}

}  // namespace korvane::dispatcher
