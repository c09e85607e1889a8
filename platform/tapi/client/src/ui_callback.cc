/*
 * Packs one UI callback into a frame body, sends it over a new connection to the host and returns
 * the result in the reply, or LINEERR_OPERATIONFAILED when there is no connection or no reply.
 */
#include "korvane/tapi/client/ui_callback.h"

#include "korvane/tapi/client/host_connection.h"

namespace korvane::tapi::client {

LONG UiCallbackToHost(DWORD_PTR dwObjectID, DWORD dwObjectType, LPVOID lpParams, DWORD dwSize) {
  if (lpParams == nullptr && dwSize != 0) return LINEERR_INVALPARAM;
  const ByteSpan params(static_cast<const std::uint8_t*>(lpParams), lpParams ? dwSize : 0);
  const Bytes body = EncodeUiCallback(dwObjectID, dwObjectType, params);
  // The body holds 12 bytes of ids before the parameters, so they count towards the limit too.
  if (body.size() > kMaxFrameBody) return LINEERR_INVALPARAM;
  std::string error;
  auto connection = HostConnection::Connect(&error);
  if (!connection) return LINEERR_OPERATIONFAILED;
  std::optional<Reply> reply = connection->Call(FrameType::UiCallback, body);
  return reply ? reply->result : LINEERR_OPERATIONFAILED;
}

}  // namespace korvane::tapi::client
