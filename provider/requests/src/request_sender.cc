/*
 * Gives a request its invoke ID, encodes it into a fixed buffer on the stack and passes the octets
 * on. SendCstaRequest uses the general send path, while SendCleanupRequest goes to the connector
 * of the given switch; both share EncodeInvoke and TraceRefusal. The caller gets the invoke ID, or
 * 0 when the unit did not fit or a clean-up unit was not accepted.
 */
#include "korvane/provider_requests/request_sender.h"

#include <array>
#include <span>

#include "korvane/provider/csta_trace.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/safe_format.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/send_out.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;

void TraceRefusal(std::int32_t operationValue, DWORD invokeId, DWORD dwSwitchID) {
  if (!DebugOutputOn()) return;
  std::array<char, kFormatBufferSize> text{};
  wsprintf_PS(text,
              "\n\nXelt_3rd.TSP: ERROR, SendCstaRequest: operation_value %ld, invokeID %lu, "
              "SwitchID %lu: the unit does not fit the send buffer of %lu octets, not sent\n\n",
              static_cast<DWORD>(operationValue), invokeId, dwSwitchID,
              static_cast<DWORD>(kSendBufferSize));
  TspOutputDebugString(text.data());
}

// Encodes and traces the invoke; its length in the buffer, 0 when it did not fit.
std::size_t EncodeInvoke(std::int32_t operationValue, std::unique_ptr<asn1::AsnType> argument,
                         DWORD invokeId, std::span<unsigned char> buffer) {
  CSTAMsg message;  // owns the whole tree from here on
  ROIVapdu* invoke = &message.mutable_rOSE().mutable_roiv_apdu();
  // From here the message frees the argument, also when encoding fails.
  invoke->argument = argument.release();
  invoke->invokeID = static_cast<std::int32_t>(invokeId);
  invoke->operation_value = operationValue;
  const std::size_t length = codec::EncodeMessage(message, buffer.data(), buffer.size());
  // The message is traced even when the length is 0, so a trace entry alone does not show that the
  // unit went out.
  TraceCsta3Message(kTraceSent, message);
  return length;
}

}  // namespace

DWORD SendCstaRequest(std::int32_t operationValue, std::unique_ptr<asn1::AsnType> argument,
                      DWORD dwSwitchID) {
  // The ID is part of the encoded unit, so it is drawn first; a unit that does not fit has used
  // one up.
  const DWORD invokeId = GetNextInvokeID();
  std::array<unsigned char, kSendBufferSize> sendBuffer{};
  const std::size_t length =
      EncodeInvoke(operationValue, std::move(argument), invokeId, sendBuffer);
  if (length == 0) {
    TraceRefusal(operationValue, invokeId, dwSwitchID);
    return 0;
  }
  SendOutCstaData(sendBuffer.data(), static_cast<std::int32_t>(length), dwSwitchID, invokeId);
  // An ID here means that the unit was encoded and handed over, not that the switch has answered.
  return invokeId;
}

DWORD SendCleanupRequest(std::int32_t operationValue, std::unique_ptr<asn1::AsnType> argument,
                         DWORD dwSwitchID) {
  // The switch ID indexes the connector table below, so it is checked before an invoke ID is drawn
  // or anything is encoded.
  if (dwSwitchID >= kMaxNodes) return 0;
  const DWORD invokeId = GetNextInvokeID();
  std::array<unsigned char, kSendBufferSize> sendBuffer{};
  const std::size_t length =
      EncodeInvoke(operationValue, std::move(argument), invokeId, sendBuffer);
  if (length == 0) {
    TraceRefusal(operationValue, invokeId, dwSwitchID);
    return 0;
  }
  // A false result means that the unit was not queued. The caller then gets 0 and has no invoke ID
  // to wait for.
  if (!LinkLayer().ASN1Connector[dwSwitchID].Unsolicited().SendCleanup(sendBuffer.data(), length,
                                                                       invokeId, dwSwitchID)) {
    DebugText(
        "\n\nXelt_3rd.TSP: SendCleanupRequest: operation_value %ld, SwitchID %lu: %lu "
        "clean-up units wait already, not sent\n\n",
        static_cast<DWORD>(operationValue), dwSwitchID,
        static_cast<DWORD>(UnsolicitedAnswers::kMaxWaitingUnits));
    return 0;
  }
  return invokeId;
}

}  // namespace korvane::provider
