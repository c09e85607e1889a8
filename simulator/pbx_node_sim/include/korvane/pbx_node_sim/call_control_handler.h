// The requests a small PBX answers, one handler per link, over the calls and monitors of
// call_model.h. Each family of requests lives in a file of its own:
// - monitors and basic calls (call_control_handler.cc): monitorStart on a device gets a
//   cross reference of the link's own (two octets, counting from 0x0100), changeMonitorFilter
//   and monitorStop on a known one their results; makeCall is answered with a call id and
//   what follows depends on the called number:
//   - a device a monitor watches rings there: the caller's monitors get serviceInitiated
//     (unless the node starts straight with originated), originated and delivered, the
//     called device's monitors delivered; the call waits for an answerCall;
//   - a busy device or one with do-not-disturb fails the call (failed), a queue device
//     queues it (queued), a forwarding one diverts it (diverted) to its destination;
//   - an outside number (the trunk digit 0 first) is answered by the far party (unless the
//     far end does not answer by itself): serviceInitiated, originated, delivered,
//     established; the call stays;
//   - any other number is a station that answers and hangs up at once (unless told
//     otherwise, then it stays like an outside party): the caller's monitors get originated,
//     delivered, established and connectionCleared, and the call is over;
//   a makeCall from a device that hears dial tone (a consultation without a consulted
//   device) dials on that call instead of starting one;
//   answerCall, holdCall, retrieveCall and clearConnection of a party's connection get their
//   results and established, held, retrieved or connectionCleared on every party's monitors;
//   snapshotDevice gets a snapshot without calls;
// - consultation, alternate, reconnect, transfer, conference and single-step transfer
//   (consultation_requests.cc);
// - deflect, directed and group pickup, generated digits and play message
//   (redirect_requests.cc);
// - forwarding, do-not-disturb, message waiting, the phone's buttons, display, lamps,
//   hookswitch, microphone and speaker, and the capability and device information queries
//   (device_feature_requests.cc).
// A request on a connection of no kept call gets invalidConnectionID, one in the wrong state
// invalidObjectState, a device request without a device invalidDeviceID. The node filters
// no events: the dispatcher's shared monitors do.
//
// Thread rules: the node's loop thread only (a unit handler).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "korvane/pbx_node_sim/call_model.h"
#include "korvane/pbx_node_sim/device_features.h"
#include "korvane/pbx_node_sim/unit_handler.h"

namespace korvane::pbx_node_sim {

class CallControlHandler final : public IUnitHandler {
 public:
  bool OnUnit(PbxLink& link, const codec::CSTAMsg& unit) override;

  // The handler for the PbxNode constructor.
  static HandlerFactory Factory();

 private:
  struct Request {
    PbxLink& link;
    std::int32_t invokeId;
    int operation;
    const asn1::AsnType* argument;
  };

  // call_control_handler.cc
  bool AnswerMonitor(const Request& request);
  void StartMonitor(const Request& request);
  void PlaceCall(const Request& request);
  void PlayUnwatchedCall(PbxLink& link, const CallId& id, const std::string& calling,
                         const std::string& called);
  // Rings, answers, fails (busy, do-not-disturb) or queues a new call to `called` (the call
  // kept already), or diverts it where `called` forwards (once: no forwarding chains).
  void Deliver(PbxLink& link, const CallId& id, Call& call, const std::string& called,
               bool followForwarding = true);
  void ControlCall(const Request& request);
  // The call and party of a connection, or an invalidConnectionID error sent.
  Call* CallOrError(const Request& request, const CSTA3V6::ConnectionID* connection, CallId* id,
                    std::string* device);

  // consultation_requests.cc
  bool AnswerConsultation(const Request& request);
  // With a consulted device the consultation rings there; without one the device hears dial
  // tone (serviceInitiated) and its next makeCall dials on (DialOn).
  void Consult(const Request& request);
  // The dial-tone call of `call.calling` goes on to `called`: the makeCall's result, originated,
  // then as any new call.
  void DialOn(PbxLink& link, std::int32_t invokeId, const CallId& id, Call& call,
              const std::string& called);
  void Alternate(const Request& request);
  void Reconnect(const Request& request);
  // transferCall and conferenceCall: the active call's parties join the held call.
  void Join(const Request& request);
  void SingleStepTransfer(const Request& request);

  // redirect_requests.cc
  bool AnswerRedirect(const Request& request);
  void Deflect(const Request& request);
  void Pickup(const Request& request);
  void CallAssociated(const Request& request);
  // The ringing party `from` of the call is replaced by `to`, ringing (diverted, delivered)
  // or connected (diverted, established).
  void Divert(PbxLink& link, const CallId& id, Call& call, const std::string& from,
              const std::string& to, PartyState state);

  // device_feature_requests.cc
  bool AnswerDeviceFeature(const Request& request);
  void SetFeature(const Request& request, const std::string& device);
  void GetFeature(const Request& request, const std::string& device);

  CallModel model_;
  std::map<std::string, DeviceFeatures> features_;  // device -> what it was set to
};

}  // namespace korvane::pbx_node_sim
