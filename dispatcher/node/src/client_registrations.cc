// The registrations of clients besides their monitors: call-detail clients, heartbeat
// clients, host-controlled bits and data-path clients; their requests, the node's answers
// and requests that concern them, and the clean-up after a client's disconnect.
#include "korvane/dispatcher/client_registrations.h"

#include <algorithm>
#include <optional>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/gen/operations.h"
#include "korvane/platform/clock.h"
#include "korvane/privdata_items/vendor_private_data.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

using namespace CSTA3V6;
using privdata::ACL2;
using privdata::AMHOST;
using privdata::MAINT;

// The invoke id of every client heartbeat escape.
constexpr std::int32_t kClientHeartbeatInvokeId = 0x7FFF;

// These three values together mark the message that InspectAmhost acts on; other combinations pass
// through it untouched.
constexpr std::uint32_t kGroupDefinition = 6;
constexpr std::uint32_t kChange = 1;
constexpr std::uint32_t kRegister = 1;
constexpr std::uint32_t kDeviceIdCode = 211;
constexpr std::uint32_t kFeaturesCode = 230;
constexpr std::uint32_t kNameCode = 163;
// Features values: the host controls the device's bit, or no longer.
constexpr std::uint32_t kHostControlledBit = 16;
constexpr std::uint32_t kNoHostControl = 0;
// The element a Name element makes the node reject.
constexpr int kElementRemovedWithName = 2;

std::vector<std::uint8_t> OctetsOf(const IOCrossRefID* id) {
  // A missing reference becomes an empty vector, so callers can compare or send the result without
  // a null check of their own.
  if (id == nullptr) return {};
  const asn1::AsnOcts* octets =
      id->choiceId == IOCrossRefID::switchProvidedCid ? id->switchProvided : id->computerProvided;
  if (octets == nullptr) return {};
  return {octets->Octets(), octets->Octets() + octets->Length()};
}

// The application of a node's startDataPath: its PrivTDS element, first in the first
// private-data item.
std::optional<std::int32_t> ApplicationOf(const CSTAMsg& message) {
  // The cast gives null when the invoke carries another kind of argument; like each missing part
  // below, that means no application is known.
  const auto* argument =
      dynamic_cast<const StartDataPathArgument*>(message.rOSE->roiv_apdu->argument);
  if (argument == nullptr) return std::nullopt;
  const auto* elements = privdata::FirstVendorElements(argument->extensions);
  if (elements == nullptr) return std::nullopt;
  const auto* first = (*elements)[0];
  const auto* tds =
      first != nullptr ? first->Get<privdata::OfficePrivateDataElement::PrivTDSCid>() : nullptr;
  if (tds == nullptr) return std::nullopt;
  return tds->ApplSubId;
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
  // Result builds the sequence of operation and result even without a result value, so it is taken
  // out again. The pointer must be nulled after the delete, or the unit would keep pointing at
  // freed memory.
  delete unit.rOSE->rors_apdu->rORSapduSeq;
  unit.rOSE->rors_apdu->rORSapduSeq = nullptr;
  return unit;
}

CSTAMsg OperationError(std::int32_t invokeId, int value) {
  return units::UniversalError(invokeId, UniversalFailure::operationCid, value);
}

}  // namespace

// Counts calls, not time, so it must be called once per tick. With repetitionTime 3 it returns
// false, false, true and then starts over.
bool CClientHbeat::Due() {
  if (++elapsedTicks < repetitionTime) return false;
  elapsedTicks = 0;
  return true;
}

// --- call-detail clients -------------------------------------------------------------------

void CClientRegistrations::StartCdr(CXSocket& client, CSTAMsg& message) {
  const std::int32_t connection = client.ConnectionNumber();
  const std::int32_t invokeId = message.rOSE->roiv_apdu->invokeID;
  // The first client's request goes to the node, which starts the transmission; the client is
  // registered only when the forward succeeds, and no answer is made here.
  if (cdrClients_.empty()) {
    if (node_.ForwardToNode(message, connection)) cdrClients_.push_back({connection});
    return;
  }
  // A second registration of the same connection would deliver each record to it twice, so it is
  // refused as busy.
  if (std::any_of(cdrClients_.begin(), cdrClients_.end(),
                  [&](const CCDRClients& c) { return c.connection == connection; })) {
    client.SendCsta(units::UniversalError(invokeId, UniversalFailure::systemResourceAvailabilityCid,
                                          SystemResourceAvailabilityErrors::internalResourceBusy));
    return;
  }
  // The node is already transmitting, so a further client is answered here and the node hears
  // nothing of it. It gets the node's own cross reference, under which the reports arrive.
  cdrClients_.push_back({connection});
  auto* result = new StartCDRTransmissionResult;
  result->cdrRrossRefID.Init(reinterpret_cast<const char*>(nodeCdrCrossRef_.data()),
                             nodeCdrCrossRef_.size());
  client.SendCsta(units::Result(invokeId, CSTA3V6::kStartCDRTransmission, result));
}

void CClientRegistrations::StopCdr(std::int32_t connection, CSTAMsg& message) {
  if (cdrClients_.size() == 1 && cdrClients_.front().connection == connection) {
    // The last client: the node stops sending call-detail records.
    node_.ForwardToNode(message, connection);
    cdrClients_.clear();
    return;
  }
  // Either nobody is registered or the one registered client is another connection, so there is
  // nothing to stop.
  if (cdrClients_.size() <= 1) return;
  const std::int32_t invokeId = message.rOSE->roiv_apdu->invokeID;
  // Other clients still want the records, so the stop is answered here and the node keeps sending.
  // With clients 3 and 5 registered, a stop from 3 ends here; a later stop from 5 finds it alone
  // and goes to the node.
  for (auto it = cdrClients_.begin(); it != cdrClients_.end();) {
    if (it->connection != connection) {
      ++it;
      continue;
    }
    it = cdrClients_.erase(it);
    node_.SendToClient(connection, units::Result(invokeId, CSTA3V6::kStopCDRTransmission, nullptr));
  }
}

void CClientRegistrations::SendCdrReport(CSTAMsg& message) {
  // The report goes out unchanged, since the clients share the node's cross reference.
  for (const CCDRClients& client : cdrClients_) node_.SendToClient(client.connection, message);
  // The node gets one result for its invoke, however many clients received the report, and also
  // when there are none.
  node_.SendToNode(
      units::CdrReportResult(static_cast<std::int32_t>(message.rOSE->roiv_apdu->invokeID)));
}

// --- heartbeat clients ---------------------------------------------------------------------

void CClientRegistrations::SwitchHeartbeatOn(CXSocket& client, std::int32_t invokeId,
                                             const MAINT& maint) {
  // The time is a number of ticks; zero or less would make Due true on each tick, so it is refused
  // like a missing value.
  if (!maint.RepetitionTime || *maint.RepetitionTime < 1) {
    client.SendCsta(OperationError(invokeId, OperationErrors::valueOutOfRange));
    return;
  }
  // No search for an earlier registration: one connection may hold several heartbeats, told apart
  // by their ids.
  CClientHbeat& registration = heartbeatClients_.emplace_back();
  registration.heartbeatId = GetNextHeartbeatId();
  registration.connection = client.ConnectionNumber();
  registration.repetitionTime = *maint.RepetitionTime;
  // The answer carries the new id, which the client has to quote as CrossRef to switch this
  // heartbeat off.
  client.SendCsta(units::AclEscapeResult(
      invokeId,
      units::HeartbeatFrame(registration.heartbeatId, platform::CurrentClock().LocalTime())));
}

void CClientRegistrations::SwitchHeartbeatOff(CXSocket& client, std::int32_t invokeId,
                                              const MAINT& maint) {
  // With no heartbeat registered at all the client gets a different error than for an id that is
  // not found below.
  if (heartbeatClients_.empty()) {
    client.SendCsta(OperationError(invokeId, OperationErrors::requestIncompatibleWithObject));
    return;
  }
  const auto registration =
      std::find_if(heartbeatClients_.begin(), heartbeatClients_.end(), [&](const CClientHbeat& h) {
        // Both must match, so a client cannot switch off the heartbeat of another connection by
        // quoting its id.
        return h.connection == client.ConnectionNumber() && h.heartbeatId == maint.CrossRef;
      });
  if (registration == heartbeatClients_.end()) {
    client.SendCsta(OperationError(invokeId, OperationErrors::invalidCrossRefID));
    return;
  }
  heartbeatClients_.erase(registration);
  client.SendCsta(BareResult(invokeId));
}

void CClientRegistrations::SendClientHeartbeats() {
  if (heartbeatClients_.empty()) return;
  const platform::SystemTime now = platform::CurrentClock().LocalTime();
  // One escape is built per tick and reused: the time is the same for the clients served, and only
  // the cross reference is rewritten before each send. The zero id is a placeholder.
  CSTAMsg escape = units::AclEscape(kClientHeartbeatInvokeId, units::HeartbeatFrame(0, now));
  // Points into the escape just built, so a change through it shows in the next send; the chain
  // relies on AclEscape having filled each level.
  MAINT& maint =
      *dynamic_cast<EscapeArgument*>(escape.rOSE->roiv_apdu->argument)
           ->privateData->private1->comPrivateData->pnPrivateData.aclFrame->PayloadAs<MAINT>();
  for (CClientHbeat& client : heartbeatClients_) {
    // Due advances the counter as well as testing it, so skipping the call for a client would
    // stretch its interval.
    if (!client.Due()) continue;
    maint.CrossRef = client.heartbeatId;
    node_.SendToClient(client.connection, escape);
  }
}

std::int32_t CClientRegistrations::GetNextHeartbeatId() {
  // After 254 comes 255, then 0, which keeps the id within one octet.
  heartbeatIdCounter_ = heartbeatIdCounter_ >= 255 ? 0 : heartbeatIdCounter_ + 1;
  return heartbeatIdCounter_;
}

// --- host-controlled bits ------------------------------------------------------------------

void CClientRegistrations::InspectAmhost(AMHOST& amhost, std::int32_t connection) {
  // A message with fewer than two elements is left alone, as a device id and a features value take
  // two.
  if (amhost.NounNr != kGroupDefinition || amhost.VerbNr != kChange ||
      amhost.MessageType != kRegister || amhost.Elements.Count() <= 1) {
    return;
  }
  std::string device;
  bool named = false;
  // The elements are read in order, and a features value applies to the device id read before it.
  // A second device id replaces the first for the features that follow.
  for (const privdata::AMHOST_Element& element : amhost.Elements) {
    if (element.code == kDeviceIdCode) {
      device.assign(element.octets.begin(), element.octets.end());
    } else if (element.code == kFeaturesCode && element.value == kHostControlledBit) {
      AddHCBit(device, connection);
    } else if (element.code == kFeaturesCode && element.value == kNoHostControl) {
      DelHCBit(device);
    } else if (element.code == kNameCode) {
      named = true;
    }
  }
  // Done after the loop, because removing an element inside it would disturb the iteration. One
  // element goes, however many names were seen.
  if (named) amhost.Elements.RemoveAt(kElementRemovedWithName);
}

// Keeps at most one registration per device: the first client to set the bit stays its holder, and
// a repeat from the same or another client changes nothing.
void CClientRegistrations::AddHCBit(const std::string& device, std::int32_t connection) {
  if (std::none_of(hcBitRegistrations_.begin(), hcBitRegistrations_.end(),
                   [&](const CHCBit& bit) { return bit.device == device; })) {
    hcBitRegistrations_.push_back({device, connection});
  }
}

// Matches by device alone, so the registration goes whichever client made it. The node is not told
// from here; RemoveClient does that through SendHCBitDelete.
void CClientRegistrations::DelHCBit(const std::string& device) {
  hcBitRegistrations_.remove_if([&](const CHCBit& bit) { return bit.device == device; });
}

void CClientRegistrations::SendHCBitDelete(std::string_view device) {
  node_.SendToNode(units::HostControlledBitDelete(node_.GetNextInvokeId(), device));
}

// --- data-path clients ---------------------------------------------------------------------

void CClientRegistrations::StartDataService(CXSocket& client, CSTAMsg& message) {
  if (dataServiceClients_.empty()) {
    // The node's answer registers the client.
    node_.ForwardToNode(message, client.ConnectionNumber());
    return;
  }
  // The data service already runs on the node for an earlier client, so the start is confirmed
  // here without asking the node again.
  client.SendCsta(
      units::AclEscapeResult(message.rOSE->roiv_apdu->invokeID, DataServiceFrame(ACL2::STARTACK)));
  // Starts with no paths and no applications; RouteStartDataPath adds them as the node's requests
  // come in.
  dataServiceClients_.push_back(CTDSClients{client.ConnectionNumber(), {}, {}});
}

void CClientRegistrations::StopDataService(CXSocket& client, CSTAMsg& message) {
  const std::int32_t invokeId = message.rOSE->roiv_apdu->invokeID;
  if (dataServiceClients_.empty()) {
    // Nobody is registered, so the node is not asked; the client gets the same STARTNACK that
    // confirms a real stop.
    client.SendCsta(units::AclEscapeResult(invokeId, DataServiceFrame(ACL2::STARTNACK)));
    return;
  }
  // One forward per registration; the node's answers remove them.
  const auto registrations = std::count_if(
      dataServiceClients_.begin(), dataServiceClients_.end(),
      [&](const CTDSClients& c) { return c.connection == client.ConnectionNumber(); });
  for (std::ptrdiff_t i = 0; i < registrations; ++i) {
    // Put back before each forward, so that each one starts from the client's own id even if the
    // forward before it replaced the id in the message.
    message.rOSE->roiv_apdu->invokeID = invokeId;
    node_.ForwardToNode(message, client.ConnectionNumber());
  }
}

void CClientRegistrations::ClientStartDataPathResult(CXSocket& client, CSTAMsg& message) {
  // RouteStartDataPath passes the node's request on with its invoke id, so the client's answer
  // carries the same id and leads back to the path offered.
  const std::int32_t nodeInvokeId = message.rOSE->rors_apdu->invokeID;
  const auto* result =
      message.rOSE->rors_apdu->rORSapduSeq != nullptr
          ? dynamic_cast<const StartDataPathResult*>(message.rOSE->rors_apdu->rORSapduSeq->result)
          : nullptr;
  const std::vector<std::uint8_t> crossRef =
      OctetsOf(result != nullptr ? result->ioCrossRefID : nullptr);
  // Points at an entry in this client's own list. It stays valid below, since only the lists of
  // other connections are changed there.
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
    // This also meets a client that answers too late: another client's answer has already removed
    // its offer. The reference is taken from the client's own answer and goes back as
    // computer-provided, whichever choice the answer used.
    stop->mutable_ioCrossRefID().set_computerProvided(
        asn1::AsnOcts(reinterpret_cast<const char*>(crossRef.data()), crossRef.size()));
    client.SendCsta(units::Invoke(node_.GetNextInvokeId(), CSTA3V6::kStopDataPath, stop));
    return;
  }
  // Until now the path was known by its invoke id alone; from here on data and stop requests find
  // it by this cross reference.
  taken->ioCrossRefId = crossRef;
  const std::int32_t application = taken->applSubId;
  node_.SendToNode(message);
  // The other clients offered the same path lose it, and the application with it.
  for (CTDSClients& registration : dataServiceClients_) {
    if (registration.connection == client.ConnectionNumber()) continue;
    // The size shows whether this client had been offered the path. If clients A and B were both
    // offered application 7 under invoke id 40 and A answers first, B loses path 40 and
    // application 7, so the next start for 7 goes to A alone.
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

void CClientRegistrations::ClientStopDataPath(CXSocket& client, CSTAMsg& message) {
  const auto* argument =
      dynamic_cast<const StopDataPathArgument*>(message.rOSE->roiv_apdu->argument);
  if (argument == nullptr || argument->ioCrossRefID == nullptr) return;
  const std::vector<std::uint8_t> crossRef = OctetsOf(argument->ioCrossRefID);
  // Kept because the message is forwarded once per matching path, and each forward has to begin
  // with the client's own id.
  const std::int32_t invokeId = message.rOSE->roiv_apdu->invokeID;
  for (CTDSClients& registration : dataServiceClients_) {
    if (registration.connection != client.ConnectionNumber()) continue;
    for (auto path = registration.dataPaths.begin(); path != registration.dataPaths.end();) {
      if (path->ioCrossRefId != crossRef) {
        ++path;
        continue;
      }
      message.rOSE->roiv_apdu->invokeID = invokeId;
      node_.ForwardToNode(message, client.ConnectionNumber());
      // The path is dropped as soon as the stop is forwarded, without waiting for the node's
      // answer; erase returns the next entry, so the loop must not advance by itself here.
      path = registration.dataPaths.erase(path);
    }
  }
}

void CClientRegistrations::SendToDataPathClients(CSTAMsg& message) {
  const auto* argument = dynamic_cast<const SendDataArgument*>(message.rOSE->roiv_apdu->argument);
  if (argument == nullptr || argument->ioCrossRefID == nullptr) return;
  // A path holds an empty reference until a client's answer fills it in, so data is matched to a
  // path by the reference agreed in ClientStartDataPathResult.
  const std::vector<std::uint8_t> crossRef = OctetsOf(argument->ioCrossRefID);
  for (const CTDSClients& registration : dataServiceClients_) {
    for (const CTDSClients::AppInvoke& path : registration.dataPaths) {
      if (path.ioCrossRefId == crossRef) node_.SendToClient(registration.connection, message);
    }
  }
}

void CClientRegistrations::OnDataServiceResult(const CInvokeConnector& request,
                                               std::uint32_t action, CSTAMsg& message) {
  if (action == ACL2::STARTNACK) {
    // The stop is confirmed: the client gets no more data-path requests.
    const auto registration =
        std::find_if(dataServiceClients_.begin(), dataServiceClients_.end(),
                     [&](const CTDSClients& c) { return c.connection == request.m_iConnection; });
    // Removes one registration per answer, which matches the one forward per registration in
    // StopDataService. When the node turns down a start there is none to find, and the client just
    // receives the refusal.
    if (registration != dataServiceClients_.end()) dataServiceClients_.erase(registration);
    node_.SendToClient(
        request.m_iConnection,
        units::AclEscapeResult(request.m_oClientInvokeID, DataServiceFrame(ACL2::STARTNACK)));
    return;
  }
  if (action == ACL2::STARTACK) {
    // Completes the first client's start, which StartDataService forwarded without registering it,
    // so a client the node turns down never enters the list.
    dataServiceClients_.push_back(CTDSClients{request.m_iConnection, {}, {}});
  }
  // The node answered under the id of the forwarded request; the client has to see the id it used
  // itself.
  message.rOSE->rors_apdu->invokeID = request.m_oClientInvokeID;
  node_.SendToClient(request.m_iConnection, message);
}

void CClientRegistrations::RouteStartDataPath(CSTAMsg& message) {
  if (dataServiceClients_.empty()) return;
  const std::optional<std::int32_t> application = ApplicationOf(message);
  CTDSClients::AppInvoke path;
  // Without an application the path is stored under zero, but no identity is recorded for it
  // below.
  path.applSubId = application.value_or(0);
  // This id is the key by which the client's answer is matched to the path, so the request must be
  // sent on with it unchanged.
  path.nodeInvokeId = message.rOSE->roiv_apdu->invokeID;
  bool matched = false;
  for (CTDSClients& client : dataServiceClients_) {
    // First choice are the clients that already serve this application. A request without an
    // application matches none of them and so goes to the whole list further down.
    const bool serves =
        application &&
        std::any_of(client.identities.begin(), client.identities.end(),
                    [&](const auto& identity) { return identity.applSubId == *application; });
    if (!serves) continue;
    matched = true;
    client.dataPaths.push_back(path);
    node_.SendToClient(client.connection, message);
  }
  if (matched) return;
  // A new application: every data-service client takes it on.
  for (CTDSClients& client : dataServiceClients_) {
    client.dataPaths.push_back(path);
    // Each client serves the application for now; the first to accept the path keeps it, and
    // ClientStartDataPathResult takes it from the others.
    if (application) client.identities.push_back({*application});
    node_.SendToClient(client.connection, message);
  }
}

void CClientRegistrations::RouteStopDataPath(CSTAMsg& message) {
  const auto* argument =
      dynamic_cast<const StopDataPathArgument*>(message.rOSE->roiv_apdu->argument);
  const std::vector<std::uint8_t> crossRef =
      OctetsOf(argument != nullptr ? argument->ioCrossRefID : nullptr);
  for (CTDSClients& client : dataServiceClients_) {
    // At most one path per registration is stopped, the first that carries the reference;
    // registrations without it are not told.
    const auto path = std::find_if(client.dataPaths.begin(), client.dataPaths.end(),
                                   [&](const auto& p) { return p.ioCrossRefId == crossRef; });
    if (path == client.dataPaths.end()) continue;
    // The client is told before its entry goes, and the node's request is passed on as it came.
    node_.SendToClient(client.connection, message);
    client.dataPaths.erase(path);
  }
}

// --- clean-up ------------------------------------------------------------------------------

void CClientRegistrations::RemoveClient(std::int32_t connection) {
  heartbeatClients_.remove_if([&](const CClientHbeat& h) { return h.connection == connection; });
  if (!cdrClients_.empty()) {
    auto* argument = new StopCDRTransmissionArgument;
    argument->cdrRrossRefID.Init(reinterpret_cast<const char*>(nodeCdrCrossRef_.data()),
                                 nodeCdrCrossRef_.size());
    // A stop as the client itself would have sent it. StopCdr then decides: the last client's stop
    // reaches the node, one among several just leaves the list, and for a connection that is not
    // registered the unit goes unused.
    CSTAMsg stop = units::Invoke(node_.GetNextInvokeId(), CSTA3V6::kStopCDRTransmission, argument);
    StopCdr(connection, stop);
  }
  dataServiceClients_.remove_if([&](const CTDSClients& c) { return c.connection == connection; });
  for (auto bit = hcBitRegistrations_.begin(); bit != hcBitRegistrations_.end();) {
    if (bit->connection != connection) {
      ++bit;
      continue;
    }
    // Copied because the erase destroys the entry, while the name is still needed for the search
    // and the message to the node.
    const std::string device = bit->device;
    bit = hcBitRegistrations_.erase(bit);
    // The node is told to drop the bit only when no registration for the device is left.
    if (std::none_of(hcBitRegistrations_.begin(), hcBitRegistrations_.end(),
                     [&](const CHCBit& other) { return other.device == device; })) {
      SendHCBitDelete(device);
    }
  }
}

// Forgets the registrations without sending anything to the node or the clients, unlike
// RemoveClient.
void CClientRegistrations::Clear() {
  heartbeatClients_.clear();
  cdrClients_.clear();
  dataServiceClients_.clear();
  hcBitRegistrations_.clear();
}

}  // namespace korvane::dispatcher
