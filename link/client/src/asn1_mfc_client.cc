/*
 * Carries traffic both ways between a derived client and its link object: requests go out through
 * a counted copy of the object pointer, and events come in through the relay to the interface
 * methods, which pass them to the virtual handlers. The object, its relay and the creating
 * thread's id share one mutex, held just long enough to read or swap them. Requests that need the
 * object's answer give E_POINTER until an object is held. A release first cuts the relay off and
 * only then clears the object's sink.
 */
#include "korvane/link_client/asn1_mfc_client.h"

#include <string>
#include <utility>

#include "event_relay.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/com.h"
#include "korvane/platform/last_error.h"
#include "korvane/platform/ole_date.h"
#include "korvane/platform/trace.h"

namespace korvane::link {
namespace {

// The record is reset when the conversion fails, so that nothing half-written gets through. A date
// of 1e9 days, for example, lies beyond the year 9999 and gives all zeros.
platform::SystemTime SystemTimeOf(platform::DATE date) {
  platform::SystemTime time;
  if (!platform::VariantTimeToSystemTime(date, &time)) time = {};
  return time;
}

}  // namespace

CAsn1MfcClient::CAsn1MfcClient() = default;

// The derived class and its handlers are already gone here, so an event forwarded now would end in
// a pure virtual call. The release detaches the relay before it calls the object, which keeps
// events raised by that call away.
CAsn1MfcClient::~CAsn1MfcClient() { ReleaseConnection(); }

// --- IUnknown -----------------------------------------------------------------------------

HRESULT CAsn1MfcClient::QueryInterface(const platform::IID& iid, void** object) {
  if (object == nullptr) return platform::E_POINTER;
  if (iid == platform::IID_IUnknown || iid == IID_IAsn1ConnectionEvent) {
    *object = static_cast<IAsn1ConnectionEvent*>(this);
    // A successful query hands out a reference, which the caller gives back with Release.
    AddRef();
    return platform::S_OK;
  }
  *object = nullptr;
  return platform::E_NOINTERFACE;
}

// fetch_add gives the old count, hence the + 1 for the new one.
std::uint32_t CAsn1MfcClient::AddRef() {
  return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t CAsn1MfcClient::Release() {
  return references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

// --- IAsn1ConnectionEvent -----------------------------------------------------------------

HRESULT CAsn1MfcClient::Connect() {
  OnConnect();
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::Disconnect(HRESULT hCause) {
  // The handler may destroy this client, so no member may be touched after it. The same holds for
  // the other events.
  OnDisconnect(hCause);
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::Send(HRESULT hResult, std::uint32_t uReqId) {
  OnSend(hResult, uReqId);
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::Receive(HRESULT hResult, unsigned char* pData, std::int32_t lDataSize) {
  OnReceive(hResult, pData, lDataSize);
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::Error(HRESULT hError) {
  OnError(hError);
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::Phase2Login(platform::BSTR strSwStemPel, platform::BSTR strSwSachNummer,
                                    platform::DATE dtUserCreated, platform::DATE dtUserLastUsed) {
  // The converted texts and times are temporaries that last until the handler returns. They live
  // outside the client, so they survive its destruction in the handler, but a handler that wants
  // to keep them must copy them.
  OnPhase2Login(platform::AnsiFromBstr(strSwStemPel), platform::AnsiFromBstr(strSwSachNummer),
                SystemTimeOf(dtUserCreated), SystemTimeOf(dtUserLastUsed));
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::RawTxBuffer(unsigned char* pData, std::int32_t lDataSize) {
  OnRawTxBuffer(pData, lDataSize);
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::RawRxBuffer(unsigned char* pData, std::int32_t lDataSize) {
  OnRawRxBuffer(pData, lDataSize);
  return platform::S_OK;
}

// --- the link object ----------------------------------------------------------------------

bool CAsn1MfcClient::CreateConnection() {
  // The old object goes first, so after a failed creation the client holds nothing rather than the
  // previous link.
  ReleaseConnection();
  platform::ComPtr<platform::IUnknown> object;
  HRESULT hr = platform::CoCreateInstance(CLSID_Asn1Connection, nullptr, platform::IID_IUnknown,
                                          object.ReleaseAndGetVoidAddressOf());
  platform::ComPtr<IAsn1Connection> connection;
  if (platform::SUCCEEDED(hr)) hr = object.As(IID_IAsn1Connection, &connection);
  if (platform::FAILED(hr)) {
    // The cast keeps the bits of the negative HRESULT: an unregistered class reads back as
    // 0x80040154.
    platform::SetLastError(static_cast<std::uint32_t>(hr));
    return false;
  }
  platform::ComPtr<EventRelay> relay(new EventRelay(*this));
  // The object is still local at this point, so the call runs without the lock, and Connection()
  // cannot hand out an object whose sink has yet to be set.
  connection->put_EventSink(static_cast<IAsn1ConnectionEvent*>(relay.Get()));
  std::lock_guard guard(mutex_);
  link_ = std::move(connection);
  relay_ = std::move(relay);
  creator_ = std::this_thread::get_id();
  return true;
}

void CAsn1MfcClient::ReleaseConnection() { ReleaseHeld(std::unique_lock(mutex_)); }

void CAsn1MfcClient::ReleaseConnectionOfThisThread() {
  std::unique_lock lock(mutex_);
  // A client that never held an object has the default id, which matches no running thread. After
  // a release the id stays, and a second call from that thread merely finds empty pointers.
  if (creator_ != std::this_thread::get_id()) return;
  // The lock moves along, so no other thread can put a new object in place between the check and
  // the release.
  ReleaseHeld(std::move(lock));
}

void CAsn1MfcClient::StopEvents() {
  std::unique_lock lock(mutex_);
  // The counted copy keeps the relay alive once the lock is gone, even if another thread releases
  // the object meanwhile. relay_ itself stays, and detaching it again later does no harm.
  platform::ComPtr<EventRelay> relay = relay_;
  lock.unlock();
  if (relay) relay->Detach();
}

void CAsn1MfcClient::ReleaseHeld(std::unique_lock<std::mutex> lock) {
  platform::ComPtr<IAsn1Connection> connection = std::move(link_);
  platform::ComPtr<EventRelay> relay = std::move(relay_);
  lock.unlock();
  // Detach must precede clearing the sink, because that call can run events. From the unlock on,
  // no member is used.
  if (relay) relay->Detach();
  if (connection) connection->put_EventSink(nullptr);
}

bool CAsn1MfcClient::HasConnection() const {
  std::lock_guard guard(mutex_);
  return static_cast<bool>(link_);
}

IAsn1Connection* CAsn1MfcClient::GetConnection() const {
  std::lock_guard guard(mutex_);
  // The pointer carries no reference of its own, so it must not be used past the next release or
  // creation.
  return link_.Get();
}

platform::ComPtr<IAsn1Connection> CAsn1MfcClient::Connection() const {
  std::lock_guard guard(mutex_);
  return link_;
}

void CAsn1MfcClient::SetConnectionForTest(platform::ComPtr<IAsn1Connection> connection) {
  std::lock_guard guard(mutex_);
  link_ = std::move(connection);
  creator_ = std::this_thread::get_id();
}

HRESULT CAsn1MfcClient::put_TransmissionInterval(std::int32_t milliseconds) {
  // The local reference keeps the object alive through the call even if it is released meanwhile,
  // and the mutex is free again, so an event raised by the call can use this client. The other
  // requests work the same way.
  auto link = Connection();
  return link ? link->put_TransmissionInterval(milliseconds) : platform::E_POINTER;
}

HRESULT CAsn1MfcClient::put_CstaPhase(short phase) {
  auto link = Connection();
  return link ? link->put_CstaPhase(phase) : platform::E_POINTER;
}

HRESULT CAsn1MfcClient::put_OutputQueueSize(std::int32_t limit) {
  auto link = Connection();
  return link ? link->put_OutputQueueSize(limit) : platform::E_POINTER;
}

HRESULT CAsn1MfcClient::put_CapiDllName(platform::BSTR name) {
  auto link = Connection();
  return link ? link->put_CapiDllName(name) : platform::E_POINTER;
}

HRESULT CAsn1MfcClient::ReqTcpConnection(std::int32_t port, const std::string& address) {
  auto link = Connection();
  if (!link) return platform::E_POINTER;
  platform::UniqueBstr text(platform::BstrFromAnsi(address));
  return link->ReqTcpConnection(port, text.get());
}

HRESULT CAsn1MfcClient::ReqV24Connection(platform::BSTR portName, std::int32_t baudRate) {
  auto link = Connection();
  return link ? link->ReqV24Connection(portName, baudRate) : platform::E_POINTER;
}

HRESULT CAsn1MfcClient::ReqS0Connection(std::int32_t controller, platform::BSTR calledNumber) {
  auto link = Connection();
  if (!link) return platform::E_POINTER;
  // Only the low 16 bits survive: controller 65537 would arrive as 1.
  return link->ReqS0Connection(static_cast<short>(controller), calledNumber);
}

bool CAsn1MfcClient::put_V24AckTimeout(std::uint32_t milliseconds) {
  if (auto link = Connection()) link->put_V24AckTimeout(milliseconds);
  return true;
}

HRESULT CAsn1MfcClient::CloseLink() {
  // Written before the check, so the line appears even when there is no object to close.
  platform::OutputDebugString("Closing Connection (socket)\n");
  auto link = Connection();
  return link ? link->CloseConnection() : platform::E_POINTER;
}

bool CAsn1MfcClient::SendData(std::uint32_t length, const std::uint8_t* data,
                              std::uint32_t requestId) {
  auto link = Connection();
  HRESULT hr = link ? link->ReqSend(const_cast<unsigned char*>(data),
                                    static_cast<std::int32_t>(length), requestId)
                    : platform::E_POINTER;
  // The test is for S_OK itself, not for success in general, so a code such as S_FALSE also counts
  // as a failed send. The number is traced signed: 0x80041002 appears as -2147217406.
  if (hr == platform::S_OK) return true;
  platform::OutputDebugString("Send Error " + std::to_string(hr));
  return false;
}

}  // namespace korvane::link
