#include "korvane/provider_requests/request_sender.h"

#include <array>

#include "korvane/provider/csta_trace.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/safe_format.h"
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

}  // namespace

DWORD SendCstaRequest(std::int32_t operationValue, std::unique_ptr<asn1::AsnType> argument,
                      DWORD dwSwitchID) {
  CSTAMsg message;  // owns the whole tree from here on
  message.choiceId = CSTAMsg::rOSECid;
  message.rOSE = new ROSEapdus;
  message.rOSE->choiceId = ROSEapdus::roiv_apduCid;
  ROIVapdu* invoke = message.rOSE->roiv_apdu = new ROIVapdu;
  invoke->argument = argument.release();
  const DWORD invokeId = GetNextInvokeID();
  invoke->invokeID = static_cast<std::int32_t>(invokeId);
  invoke->operation_value = operationValue;

  std::array<unsigned char, kSendBufferSize> sendBuffer{};
  const std::size_t length = codec::EncodeMessage(message, sendBuffer.data(), sendBuffer.size());
  TraceCsta3Message(kTraceSent, message);
  if (length == 0) {
    TraceRefusal(operationValue, invokeId, dwSwitchID);
    return 0;
  }
  SendOutCstaData(sendBuffer.data(), static_cast<std::int32_t>(length), dwSwitchID, invokeId);
  return invokeId;
}

}  // namespace korvane::provider
