// The client calls of a provider's UI library, answered by the running TAPI
// host over its local socket. An application handle is one connection; a
// phone handle names the host's phone within it. The stand-in delivers no
// messages to the application's callback.
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "korvane/tapi/client/host_connection.h"
#include "korvane/tapi/tapi.h"

using namespace korvane::tapi;
using korvane::tapi::client::BodyReader;
using korvane::tapi::client::BodyWriter;
using korvane::tapi::client::FrameType;
using korvane::tapi::client::HostConnection;
using korvane::tapi::client::Reply;

// Default visibility keeps these entry points findable by the dynamic linker even when the library
// is built with hidden symbols.
#define KORVANE_EXPORT __attribute__((visibility("default")))

namespace {

// One application's state, whose address is the handle value the application holds. Initialize
// creates it only after the host has accepted the connection; lineShutdown or phoneShutdown
// deletes it.
struct App {
  std::mutex mutex;  // one call on the connection at a time
  std::unique_ptr<HostConnection> connection;
};

// The address of this object is the phone handle. It does not own app: shutting the application
// down deletes the App while the Phone may still exist, so app has to be checked with IsLive
// before it is followed.
struct Phone {
  App* app = nullptr;
  std::uint32_t hostHandle = 0;
};

// Handles are checked against the live ones before use.
std::mutex handlesMutex;
// Addresses are compared here by value and not followed, so a handle that was closed earlier can
// be looked up without touching its memory.
std::set<const void*> liveHandles;

void AddHandle(const void* handle) {
  std::lock_guard lock(handlesMutex);
  liveHandles.insert(handle);
}
bool IsLive(const void* handle) {
  std::lock_guard lock(handlesMutex);
  return handle != nullptr && liveHandles.count(handle) != 0;
}
// Checking and removing are one step under the lock. When two threads close the same handle, erase
// returns 1 for one of them and 0 for the other, so only one goes on to delete the object.
bool TakeHandle(const void* handle) {
  std::lock_guard lock(handlesMutex);
  return liveHandles.erase(handle) != 0;
}

// Holds the application's mutex for the whole exchange, so its requests go out one by one while
// other applications proceed on their own connections. An empty result means that no reply came; a
// refusal by the host arrives as a Reply with a nonzero result.
std::optional<Reply> CallHost(App* app, FrameType type, korvane::tapi::client::ByteSpan body) {
  std::lock_guard lock(app->mutex);
  return app->connection->Call(type, body);
}

// Connects and sends the first request before anything is allocated for the application, so a
// failure on the way leaves no App and no live handle behind. The caller picks noHost, because
// line and phone calls report a missing host with different codes.
LONG Initialize(FrameType type, App** app, LPDWORD lpdwNumDevs, LONG noHost) {
  std::string error;
  auto connection = HostConnection::Connect(&error);
  if (!connection) return noHost;
  // Called directly rather than through CallHost: no other thread knows this connection yet, so it
  // needs no mutex.
  std::optional<Reply> reply = connection->Call(type, {});
  if (!reply) return noHost;
  if (reply->result != 0) return reply->result;
  *app = new App;
  (*app)->connection = std::move(connection);
  // The handle goes live only after the connection is in place, since CallHost uses the connection
  // without checking it for null.
  AddHandle(*app);
  *lpdwNumDevs = BodyReader(reply->fields).U32();
  return 0;
}

// Shared by the line and the phone call, which differ in frame type and in the code for a failed
// exchange. The request carries device, low and high in that order; the reply carries the chosen
// version followed by a 16-byte extension id.
LONG Negotiate(App* app, FrameType type, DWORD device, DWORD low, DWORD high, LPDWORD version,
               void* extension, LONG failed) {
  BodyWriter body;
  body.U32(device).U32(low).U32(high);
  std::optional<Reply> reply = CallHost(app, type, body.Take());
  if (!reply) return failed;
  if (reply->result != 0) return reply->result;
  BodyReader reader(reply->fields);
  *version = reader.U32();
  auto id = reader.Span(16);
  // Checked after both reads and before the copy, so a reply too short for the id is reported as
  // failed and the extension structure stays as it was.
  if (!reader.ok()) return failed;
  if (extension != nullptr) std::memcpy(extension, id.data(), id.size());
  return 0;
}

// Copies a structure the host returned into the caller's, which it fits.
LONG CopyStructure(const std::optional<Reply>& reply, void* into, DWORD total, LONG failed) {
  // No reply becomes the caller's own failure code, while a refusal keeps the host's code, so the
  // application can tell a bad argument from a broken exchange.
  if (!reply) return failed;
  if (reply->result != 0) return reply->result;
  // The host has to answer with exactly as many bytes as the caller's buffer holds. With
  // dwTotalSize 1024, a reply of 1000 or 1100 bytes fails and nothing is copied.
  if (reply->fields.size() != total) return failed;
  std::memcpy(into, reply->fields.data(), total);
  return 0;
}

void ShutdownApp(App* app) { delete app; }

}  // namespace

extern "C" {

KORVANE_EXPORT LONG lineInitialize(LPHLINEAPP lphLineApp, HINSTANCE, LINECALLBACK lpfnCallback,
                                   LPCSTR, LPDWORD lpdwNumDevs) {
  if (lphLineApp == nullptr || lpdwNumDevs == nullptr) return LINEERR_INVALPOINTER;
  // The callback must be given, as the interface demands, but it is not kept. A rejected argument
  // returns before the output handle is written, whereas a failed Initialize sets it to null.
  if (lpfnCallback == nullptr) return LINEERR_INVALPOINTER;
  App* app = nullptr;
  const LONG result = Initialize(FrameType::LineInitialize, &app, lpdwNumDevs, LINEERR_NODRIVER);
  *lphLineApp = result == 0 ? reinterpret_cast<HLINEAPP>(app) : nullptr;
  return result;
}

KORVANE_EXPORT LONG lineNegotiateAPIVersion(HLINEAPP hLineApp, DWORD dwDeviceID,
                                            DWORD dwAPILowVersion, DWORD dwAPIHighVersion,
                                            LPDWORD lpdwAPIVersion,
                                            LPLINEEXTENSIONID lpExtensionID) {
  if (!IsLive(hLineApp)) return LINEERR_INVALAPPHANDLE;
  // The handle is judged before the pointers, so a call with both wrong reports the handle.
  if (lpdwAPIVersion == nullptr || lpExtensionID == nullptr) return LINEERR_INVALPOINTER;
  return Negotiate(reinterpret_cast<App*>(hLineApp), FrameType::LineNegotiateApiVersion, dwDeviceID,
                   dwAPILowVersion, dwAPIHighVersion, lpdwAPIVersion, lpExtensionID,
                   LINEERR_OPERATIONFAILED);
}

KORVANE_EXPORT LONG lineGetDevCaps(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAPIVersion,
                                   DWORD dwExtVersion, LPLINEDEVCAPS lpLineDevCaps) {
  if (!IsLive(hLineApp)) return LINEERR_INVALAPPHANDLE;
  if (lpLineDevCaps == nullptr) return LINEERR_INVALPOINTER;
  BodyWriter body;
  // The caller's dwTotalSize travels with the request because the host builds the whole structure,
  // variable part included, for a buffer of that size. CopyStructure then expects that same size
  // back.
  body.U32(dwDeviceID).U32(dwAPIVersion).U32(dwExtVersion).U32(lpLineDevCaps->dwTotalSize);
  return CopyStructure(
      CallHost(reinterpret_cast<App*>(hLineApp), FrameType::LineGetDevCaps, body.Take()),
      lpLineDevCaps, lpLineDevCaps->dwTotalSize, LINEERR_OPERATIONFAILED);
}

KORVANE_EXPORT LONG lineGetAddressCaps(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAddressID,
                                       DWORD dwAPIVersion, DWORD dwExtVersion,
                                       LPLINEADDRESSCAPS lpAddressCaps) {
  if (!IsLive(hLineApp)) return LINEERR_INVALAPPHANDLE;
  if (lpAddressCaps == nullptr) return LINEERR_INVALPOINTER;
  BodyWriter body;
  // The address id stands between device and version; the order of the fields is the wire format,
  // so it must match what the host reads.
  body.U32(dwDeviceID)
      .U32(dwAddressID)
      .U32(dwAPIVersion)
      .U32(dwExtVersion)
      .U32(lpAddressCaps->dwTotalSize);
  return CopyStructure(
      CallHost(reinterpret_cast<App*>(hLineApp), FrameType::LineGetAddressCaps, body.Take()),
      lpAddressCaps, lpAddressCaps->dwTotalSize, LINEERR_OPERATIONFAILED);
}

KORVANE_EXPORT LONG lineShutdown(HLINEAPP hLineApp) {
  // Taking the handle out first makes every later call with it fail with LINEERR_INVALAPPHANDLE,
  // including a second shutdown.
  if (!TakeHandle(hLineApp)) return LINEERR_INVALAPPHANDLE;
  ShutdownApp(reinterpret_cast<App*>(hLineApp));
  return 0;
}

KORVANE_EXPORT LONG phoneInitialize(LPHPHONEAPP lphPhoneApp, HINSTANCE, PHONECALLBACK lpfnCallback,
                                    LPCSTR, LPDWORD lpdwNumDevs) {
  if (lphPhoneApp == nullptr || lpdwNumDevs == nullptr) return PHONEERR_INVALPOINTER;
  if (lpfnCallback == nullptr) return PHONEERR_INVALPOINTER;
  App* app = nullptr;
  const LONG result = Initialize(FrameType::PhoneInitialize, &app, lpdwNumDevs, PHONEERR_NODRIVER);
  *lphPhoneApp = result == 0 ? reinterpret_cast<HPHONEAPP>(app) : nullptr;
  return result;
}

KORVANE_EXPORT LONG phoneNegotiateAPIVersion(HPHONEAPP hPhoneApp, DWORD dwDeviceID,
                                             DWORD dwAPILowVersion, DWORD dwAPIHighVersion,
                                             LPDWORD lpdwAPIVersion,
                                             LPPHONEEXTENSIONID lpExtensionID) {
  if (!IsLive(hPhoneApp)) return PHONEERR_INVALAPPHANDLE;
  if (lpdwAPIVersion == nullptr || lpExtensionID == nullptr) return PHONEERR_INVALPOINTER;
  return Negotiate(reinterpret_cast<App*>(hPhoneApp), FrameType::PhoneNegotiateApiVersion,
                   dwDeviceID, dwAPILowVersion, dwAPIHighVersion, lpdwAPIVersion, lpExtensionID,
                   PHONEERR_OPERATIONFAILED);
}

KORVANE_EXPORT LONG phoneOpen(HPHONEAPP hPhoneApp, DWORD dwDeviceID, LPHPHONE lphPhone,
                              DWORD dwAPIVersion, DWORD dwExtVersion, DWORD_PTR,
                              DWORD dwPrivilege) {
  if (!IsLive(hPhoneApp)) return PHONEERR_INVALAPPHANDLE;
  if (lphPhone == nullptr) return PHONEERR_INVALPOINTER;
  // The two privileges are alternatives, so a combination of both is refused here as well, before
  // the host is asked.
  if (dwPrivilege != PHONEPRIVILEGE_MONITOR && dwPrivilege != PHONEPRIVILEGE_OWNER) {
    return PHONEERR_INVALPRIVILEGE;
  }
  auto* app = reinterpret_cast<App*>(hPhoneApp);
  BodyWriter body;
  body.U32(dwDeviceID).U32(dwAPIVersion).U32(dwExtVersion).U32(dwPrivilege);
  std::optional<Reply> reply = CallHost(app, FrameType::PhoneOpen, body.Take());
  if (!reply) return PHONEERR_OPERATIONFAILED;
  if (reply->result != 0) return reply->result;
  // The host's own handle is kept inside the Phone and sent with later requests. The application
  // gets the Phone's address instead, and only when the open succeeded.
  auto* phone = new Phone{app, BodyReader(reply->fields).U32()};
  AddHandle(phone);
  *lphPhone = reinterpret_cast<HPHONE>(phone);
  return 0;
}

KORVANE_EXPORT LONG phoneGetID(HPHONE hPhone, LPVARSTRING lpDeviceID, LPCSTR lpszDeviceClass) {
  if (!IsLive(hPhone)) return PHONEERR_INVALPHONEHANDLE;
  if (lpDeviceID == nullptr || lpszDeviceClass == nullptr) return PHONEERR_INVALPOINTER;
  auto* phone = reinterpret_cast<Phone*>(hPhone);
  // The phone handle may outlive its application, whose shutdown deletes the App but leaves Phone
  // handles in the live set. Without this check phone->app would be followed after deletion.
  if (!IsLive(phone->app)) return PHONEERR_INVALPHONEHANDLE;
  BodyWriter body;
  // The device class goes last and without its terminating zero, after the two fixed fields.
  body.U32(phone->hostHandle)
      .U32(lpDeviceID->dwTotalSize)
      .Append(
          {reinterpret_cast<const std::uint8_t*>(lpszDeviceClass), std::strlen(lpszDeviceClass)});
  return CopyStructure(CallHost(phone->app, FrameType::PhoneGetId, body.Take()), lpDeviceID,
                       lpDeviceID->dwTotalSize, PHONEERR_OPERATIONFAILED);
}

KORVANE_EXPORT LONG phoneClose(HPHONE hPhone) {
  if (!TakeHandle(hPhone)) return PHONEERR_INVALPHONEHANDLE;
  // From here the Phone is freed on every path. The handle is spent even when the host reports an
  // error or does not answer, so a close cannot be retried.
  std::unique_ptr<Phone> phone(reinterpret_cast<Phone*>(hPhone));
  // With the application already shut down there is no connection to send the close on.
  if (!IsLive(phone->app)) return PHONEERR_INVALPHONEHANDLE;
  BodyWriter body;
  body.U32(phone->hostHandle);
  std::optional<Reply> reply = CallHost(phone->app, FrameType::PhoneClose, body.Take());
  return reply ? reply->result : PHONEERR_OPERATIONFAILED;
}

// Phones still open end with the connection; the host closes them.
KORVANE_EXPORT LONG phoneShutdown(HPHONEAPP hPhoneApp) {
  if (!TakeHandle(hPhoneApp)) return PHONEERR_INVALAPPHANDLE;
  ShutdownApp(reinterpret_cast<App*>(hPhoneApp));
  return 0;
}

}  // extern "C"
