/*
 * Builds the call control requests. Each builder allocates the argument of its service, fills it
 * with identifiers made from the caller's device texts and call identifiers, and moves it into
 * SendCstaRequest, whose result it returns unchanged. Services that need just a held and an active
 * call, or just one connection, go through two templates; the rest fill their members themselves.
 * Nothing is kept here between calls, so a caller that wants to match the answer later has to
 * record the returned invoke id itself.
 */
#include "korvane/provider_requests/call_control_requests.h"

#include <cstring>
#include <memory>

#include "korvane/gen/operations.h"
#include "korvane/provider_requests/csta_ids.h"
#include "korvane/provider_requests/private_data.h"
#include "korvane/provider_requests/request_sender.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

// The three services of a held and an active call.
template <typename Argument>
DWORD SendTwoCalls(std::int32_t operation, const char* device1, const CallIdentifier* call1,
                   const char* device2, const CallIdentifier* call2, DWORD dwSwitchID) {
  // The new identifiers are raw pointers owned by the caller of C3_New..., so they are stored in
  // the argument at once and are freed with it, whether or not the unit gets sent.
  auto argument = std::make_unique<Argument>();
  // The first pair is the held call and the second the active one; swapping them at a call site
  // still compiles but reverses the roles. C3_NewConnectionID takes the call before the device,
  // the opposite of this parameter list. With call1 null and device1 "305" the held call is sent
  // in the deviceID form; with both null the member stays null.
  argument->heldCall = C3_NewConnectionID(call1, device1);
  argument->activeCall = C3_NewConnectionID(call2, device2);
  return SendCstaRequest(operation, std::move(argument), dwSwitchID);
}

// The services of one connection, made of the call and the device.
template <typename Argument>
DWORD SendOneCall(std::int32_t operation, ConnectionID* Argument::*connection, const char* device,
                  const CallIdentifier* call, DWORD dwSwitchID) {
  // Argument is deduced from the member pointer, so naming the field at the call site also selects
  // the argument type. The operation value is not tied to it by the compiler and must be the one
  // of the same service.
  auto argument = std::make_unique<Argument>();
  (*argument).*connection = C3_NewConnectionID(call, device);
  return SendCstaRequest(operation, std::move(argument), dwSwitchID);
}

// Null and empty texts both count as absent. It also guards the strlen further down, which needs a
// non-null text.
bool HasText(const char* text) { return text != nullptr && text[0] != '\0'; }

}  // namespace

DWORD C3_Send_CSTA_AlternateCall(const char* device1, const CallIdentifier* call1,
                                 const char* device2, const CallIdentifier* call2,
                                 DWORD dwSwitchID) {
  return SendTwoCalls<AlternateCallArgument>(kAlternateCall, device1, call1, device2, call2,
                                             dwSwitchID);
}

DWORD C3_Send_CSTA_Answer_call(const char* device, const CallIdentifier* call, DWORD dwSwitchID) {
  return SendOneCall(kAnswerCall, &AnswerCallArgument::callToBeAnswered, device, call, dwSwitchID);
}

DWORD C3_Send_CSTA_Clear_connection(const char* device, const CallIdentifier* call,
                                    DWORD dwSwitchID) {
  return SendOneCall(kClearConnection, &ClearConnectionArgument::connectionToBeCleared, device,
                     call, dwSwitchID);
}

DWORD C3_Send_CSTA_Conference_call(const char* device1, const CallIdentifier* call1,
                                   const char* device2, const CallIdentifier* call2,
                                   DWORD dwSwitchID) {
  return SendTwoCalls<ConferenceCallArgument>(kConferenceCall, device1, call1, device2, call2,
                                              dwSwitchID);
}

DWORD C3_Send_CSTA_Consultation_call(const char* device, const CallIdentifier* call,
                                     DWORD dwSwitchID) {
  auto argument = std::make_unique<ConsultationCallArgument>();
  argument->existingCall = C3_NewConnectionID(call, device);
  // The caller passes no number to consult, so this member is filled from a constant and only the
  // existing call varies between requests.
  argument->consultedDevice = C3_NewDeviceID("");
  return SendCstaRequest(kConsultationCall, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_Hold_call(const char* device, const CallIdentifier* call, DWORD dwSwitchID) {
  return SendOneCall(kHoldCall, &HoldCallArgument::callToBeHeld, device, call, dwSwitchID);
}

DWORD C3_Send_CSTA_Make_call(const char* callingDevice, const char* calledNumber,
                             DWORD dwSwitchID) {
  auto argument = std::make_unique<MakeCallArgument>();
  // A null text still gives a DeviceID, one without characters, so a missing number does not leave
  // the member out or stop the request here.
  argument->callingDevice = C3_NewDeviceID(callingDevice);
  argument->calledDirectoryNumber = C3_NewDeviceID(calledNumber);
  return SendCstaRequest(kMakeCall, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_Reconnect_call(const char* device, const CallIdentifier* call,
                                  DWORD dwSwitchID) {
  auto argument = std::make_unique<ReconnectCallArgument>();
  argument->activeCall = C3_NewConnectionID(call, device);
  // The caller supplies one call identifier, that of the active call. The held call is therefore
  // named by the device alone, in the staticID form, and the argument takes over the new value.
  argument->mutable_heldCall().set_allocated_deviceID(C3_NewLocalDeviceID(device));
  return SendCstaRequest(kReconnectCall, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_Retrieve_call(const char* device, const CallIdentifier* call, DWORD dwSwitchID) {
  return SendOneCall(kRetrieveCall, &RetrieveCallArgument::callToBeRetrieved, device, call,
                     dwSwitchID);
}

DWORD C3_Send_CSTA_Transfer_call(const char* device1, const CallIdentifier* call1,
                                 const char* device2, const CallIdentifier* call2,
                                 DWORD dwSwitchID) {
  return SendTwoCalls<TransferCallArgument>(kTransferCall, device1, call1, device2, call2,
                                            dwSwitchID);
}

DWORD C3_Send_CSTA_Single_step_transfer(const char* device, const CallIdentifier* call,
                                        const char* destination, DWORD dwSwitchID,
                                        std::uint8_t flag) {
  auto argument = std::make_unique<SingleStepTransArgument>();
  argument->activeCall = C3_NewConnectionID(call, device);
  argument->tranferredTo = C3_NewDeviceID(destination);
  // A zero flag leaves the extensions absent altogether, so the request then carries no private
  // data.
  if (flag != 0) {
    // Has to come first: AppendPrivateData takes the extensions by reference and makes only the
    // list inside them, so the pointer dereferenced below must already be set. A flag of 1 then
    // adds one raw item with the octets B5 01 01.
    argument->mutable_extensions();
    AppendPrivateData(*argument->extensions, NewRawPrivateData(OptionFlagOctets(flag)));
  }
  return SendCstaRequest(kSingleStepTrans, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_deflectCall(const char* device, const CallIdentifier* call,
                               const char* newDestination, DWORD dwSwitchID, const char* deviceText,
                               std::uint8_t flag) {
  auto argument = std::make_unique<DeflectCallArgument>();
  argument->callToBeDiverted = C3_NewConnectionID(call, device);
  argument->newDestination = C3_NewDeviceID(newDestination);
  // Either option needs the extensions, so they are made once here, before both blocks below
  // dereference them. With neither option they stay absent.
  if (flag != 0 || HasText(deviceText)) {
    argument->mutable_extensions().mutable_privateData();
  }
  // The flag and the device text travel as two separate items. When both are given, the raw flag
  // item is first in the list and the element item second.
  if (flag != 0) {
    AppendPrivateData(*argument->extensions, NewRawPrivateData(OptionFlagOctets(flag)));
  }
  if (HasText(deviceText)) {
    privdata::OfficePrivateDataElement element;
    // The range ends before the terminator, so "305" becomes the three octets 33 30 35. The text's
    // length is not limited here; it counts towards the send buffer, and a text too long for that
    // makes the builder return 0.
    element.Set<privdata::OfficePrivateDataElement::PrivDeviceIDCid>(
        privdata::Octets(deviceText, deviceText + std::strlen(deviceText)));
    AppendPrivateData(*argument->extensions, NewElementPrivateData(std::move(element)));
  }
  return SendCstaRequest(kDeflectCall, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_directedPickupCall(const char* requestingDevice, const CallIdentifier* call,
                                      const char* pickupDevice, DWORD dwSwitchID) {
  auto argument = std::make_unique<DirectedPickupCallArgument>();
  // The connection is built from pickupDevice, where the call is now, and not from the requesting
  // device, which comes first in the parameter list. Exchanging the two texts would name the wrong
  // connection.
  argument->callToBePickedUp = C3_NewConnectionID(call, pickupDevice);
  argument->requestingDevice = C3_NewDeviceID(requestingDevice);
  return SendCstaRequest(kDirectedPickupCall, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_groupPickupCall(const char* device, DWORD dwSwitchID) {
  auto argument = std::make_unique<GroupPickupCallArgument>();
  // No call is named; the request carries just the device that is to receive the picked up call.
  argument->newDestination = C3_NewDeviceID(device);
  return SendCstaRequest(kGroupPickupCall, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_generateDigits(const char* device, const CallIdentifier* call,
                                  const char* digits, DWORD dwSwitchID) {
  auto argument = std::make_unique<GenerateDigitsArgument>();
  argument->connectionToSendDigits = C3_NewConnectionID(call, device);
  // A null text is replaced by an empty one, so Assign is not given a null pointer and the request
  // is still sent.
  argument->charactersToSend.Assign(digits != nullptr ? digits : "");
  return SendCstaRequest(kGenerateDigits, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_Play_message(const char* device, const CallIdentifier* call, const char* message,
                                DWORD dwSwitchID) {
  static constexpr std::uint8_t kNoMessage = 0x00;
  auto argument = std::make_unique<PlayMessageArgument>();
  if (message != nullptr) {
    argument->messageToBePlayed.Assign(message);
  } else {
    // The length is passed explicitly because the single octet 00 would read as an empty text if
    // taken as NUL-terminated. Only a null message comes here; an empty one takes the branch
    // above.
    argument->messageToBePlayed.Assign(&kNoMessage, 1);
  }
  argument->overConnection = C3_NewConnectionID(call, device);
  return SendCstaRequest(kPlayMessage, std::move(argument), dwSwitchID);
}

}  // namespace korvane::provider
