/*
 * Receives the link object's COM events and passes them to the overridable handlers, and owns the
 * reference to that object. Events are handed on only while WantsEvents() holds, but the link
 * object gets S_OK either way. The reference and the thread that created it are guarded by one
 * mutex, which is released before the event sink is detached. Creation attaches this object as the
 * sink; the release functions and the destructor detach it.
 */
#include "korvane/provider_link/asn1_mfc_client.h"

#include <utility>

#include "korvane/platform/bstr.h"
#include "korvane/platform/com.h"
#include "korvane/platform/last_error.h"
#include "korvane/platform/ole_date.h"

namespace korvane::provider {
namespace {

platform::SystemTime SystemTimeOf(platform::DATE date) {
  platform::SystemTime time;
  // A date that cannot be converted gives an all-zero time, whatever the conversion may have
  // written before it failed.
  if (!platform::VariantTimeToSystemTime(date, &time)) time = {};
  return time;
}

}  // namespace

CAsn1MfcClient::~CAsn1MfcClient() { ReleaseConnection(); }

// --- IUnknown -----------------------------------------------------------------------------

HRESULT CAsn1MfcClient::QueryInterface(const platform::IID& iid, void** object) {
  if (object == nullptr) return platform::E_POINTER;
  // A request for IUnknown gets the same event interface pointer, and the caller receives a
  // counted reference. For other interfaces the output is set to null.
  if (iid == platform::IID_IUnknown || iid == link::IID_IAsn1ConnectionEvent) {
    *object = static_cast<link::IAsn1ConnectionEvent*>(this);
    AddRef();
    return platform::S_OK;
  }
  *object = nullptr;
  return platform::E_NOINTERFACE;
}

std::uint32_t CAsn1MfcClient::AddRef() {
  return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Reaching zero destroys nothing: the count is kept for COM callers, while the object's lifetime
// is its owner's affair.
std::uint32_t CAsn1MfcClient::Release() {
  return references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

// --- IAsn1ConnectionEvent -----------------------------------------------------------------

HRESULT CAsn1MfcClient::Connect() {
  if (WantsEvents()) OnConnect();
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::Disconnect(HRESULT hCause) {
  if (WantsEvents()) OnDisconnect(hCause);
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::Send(HRESULT hResult, std::uint32_t uReqId) {
  if (WantsEvents()) OnSend(hResult, uReqId);
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::Receive(HRESULT hResult, unsigned char* pData, std::int32_t lDataSize) {
  if (WantsEvents()) OnReceive(hResult, pData, lDataSize);
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::Error(HRESULT hError) {
  if (WantsEvents()) OnError(hError);
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::Phase2Login(platform::BSTR strSwStemPel, platform::BSTR strSwSachNummer,
                                    platform::DATE dtUserCreated, platform::DATE dtUserLastUsed) {
  // Checked first, so that a dropped event costs no string or date conversion.
  if (!WantsEvents()) return platform::S_OK;
  OnPhase2Login(platform::AnsiFromBstr(strSwStemPel), platform::AnsiFromBstr(strSwSachNummer),
                SystemTimeOf(dtUserCreated), SystemTimeOf(dtUserLastUsed));
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::RawTxBuffer(unsigned char* pData, std::int32_t lDataSize) {
  if (WantsEvents()) OnRawTxBuffer(pData, lDataSize);
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::RawRxBuffer(unsigned char* pData, std::int32_t lDataSize) {
  if (WantsEvents()) OnRawRxBuffer(pData, lDataSize);
  return platform::S_OK;
}

// --- the link object ----------------------------------------------------------------------

bool CAsn1MfcClient::CreateConnection() {
  // The old object goes first, so after a failed creation Connection() gives null and not the
  // previous object.
  ReleaseConnection();
  platform::ComPtr<platform::IUnknown> object;
  HRESULT hr =
      platform::CoCreateInstance(link::CLSID_Asn1Connection, nullptr, platform::IID_IUnknown,
                                 object.ReleaseAndGetVoidAddressOf());
  platform::ComPtr<link::IAsn1Connection> connection;
  if (platform::SUCCEEDED(hr)) hr = object.As(link::IID_IAsn1Connection, &connection);
  if (platform::FAILED(hr)) {
    // The HRESULT is left as the thread's last error, since the return value tells just success or
    // failure.
    platform::SetLastError(static_cast<std::uint32_t>(hr));
    return false;
  }
  // The sink is attached before the object is published through link_, so whoever obtains it from
  // Connection() finds the events already connected.
  connection->put_EventSink(static_cast<link::IAsn1ConnectionEvent*>(this));
  std::lock_guard guard(mutex_);
  link_ = std::move(connection);
  creator_ = std::this_thread::get_id();
  return true;
}

void CAsn1MfcClient::ReleaseConnection() {
  platform::ComPtr<link::IAsn1Connection> connection;
  {
    std::lock_guard guard(mutex_);
    // The reference is moved out under the lock and the sink detached after it is released. The
    // link object is thus not called with mutex_ held, and a handler that asks for Connection()
    // meanwhile cannot deadlock.
    connection = std::move(link_);
  }
  if (connection) connection->put_EventSink(nullptr);
}

void CAsn1MfcClient::ReleaseConnectionOfThisThread() {
  platform::ComPtr<link::IAsn1Connection> connection;
  {
    std::lock_guard guard(mutex_);
    // A dispatch thread that was left to itself may end after a later one has created new link
    // objects. The creator check keeps it from releasing those: if thread A created the first
    // object and B its replacement, A's call returns here.
    if (creator_ != std::this_thread::get_id()) return;
    connection = std::move(link_);
  }
  if (connection) connection->put_EventSink(nullptr);
}

void CAsn1MfcClient::SetConnectionForTest(platform::ComPtr<link::IAsn1Connection> connection) {
  std::lock_guard guard(mutex_);
  // No sink is attached here, so events reach this client only if the caller connects them. The
  // calling thread counts as the creator for ReleaseConnectionOfThisThread.
  link_ = std::move(connection);
  creator_ = std::this_thread::get_id();
}

// The copy is made under the lock, so a concurrent release cannot free the object between reading
// the pointer and taking a reference.
platform::ComPtr<link::IAsn1Connection> CAsn1MfcClient::Connection() const {
  std::lock_guard guard(mutex_);
  return link_;
}

}  // namespace korvane::provider
