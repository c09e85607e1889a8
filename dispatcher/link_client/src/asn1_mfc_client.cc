/*
 * Wraps the COM link object that carries the CSTA connection: requests go down through link_,
 * events come up as virtual calls. CreateConnection makes the object and installs a relay as its
 * event sink. The relay calls the IAsn1ConnectionEvent methods here, which convert arguments where
 * needed and call the On... handlers that a derived class can override. CreateConnection has to
 * succeed before a connection is requested or data is sent; until then ReqTcpConnection returns
 * E_POINTER and SendData returns false.
 */
#include "korvane/dispatcher/asn1_mfc_client.h"

#include <string>

#include "event_relay.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/com.h"
#include "korvane/platform/last_error.h"
#include "korvane/platform/ole_date.h"
#include "korvane/platform/trace.h"

namespace korvane::dispatcher {

namespace {

platform::SystemTime SystemTimeOf(platform::DATE date) {
  platform::SystemTime time;
  // A date that cannot be converted yields an all-zero time, so the handler never sees a
  // half-filled one.
  if (!platform::VariantTimeToSystemTime(date, &time)) time = {};
  return time;
}

}  // namespace

CAsn1MfcClient::CAsn1MfcClient() = default;

// The derived part is already destroyed here, so no event may reach the handlers any more;
// detaching the relay sees to that.
CAsn1MfcClient::~CAsn1MfcClient() { ReleaseConnection(); }

// --- IUnknown -----------------------------------------------------------------------------

HRESULT CAsn1MfcClient::QueryInterface(const platform::IID& iid, void** object) {
  if (object == nullptr) return platform::E_POINTER;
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

// Reaching zero deletes nothing: the client belongs to whoever embeds it, and the count serves
// only the COM contract.
std::uint32_t CAsn1MfcClient::Release() {
  return references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

// --- IAsn1ConnectionEvent -----------------------------------------------------------------

HRESULT CAsn1MfcClient::Connect() {
  // The handler may end with this client destroyed, so only a constant is returned after it. The
  // same holds for the other events.
  OnConnect();
  return platform::S_OK;
}

HRESULT CAsn1MfcClient::Disconnect(HRESULT hCause) {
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
  // The old link goes first, so a failed attempt leaves the client with no link at all.
  ReleaseConnection();
  platform::ComPtr<platform::IUnknown> object;
  HRESULT hr =
      platform::CoCreateInstance(link::CLSID_Asn1Connection, nullptr, platform::IID_IUnknown,
                                 object.ReleaseAndGetVoidAddressOf());
  platform::ComPtr<link::IAsn1Connection> connection;
  if (platform::SUCCEEDED(hr)) hr = object.As(link::IID_IAsn1Connection, &connection);
  if (platform::FAILED(hr)) {
    // The caller sees only false; the cause is left in the last-error value.
    platform::SetLastError(static_cast<std::uint32_t>(hr));
    return false;
  }
  // Set only once both steps have succeeded, so a non-null link_ is a usable connection interface.
  link_ = std::move(connection);
  relay_ = platform::ComPtr<EventRelay>(new EventRelay(*this));
  link_->put_EventSink(static_cast<link::IAsn1ConnectionEvent*>(relay_.Get()));
  return true;
}

void CAsn1MfcClient::ReleaseConnection() {
  // Detached before the sink is removed and the link object let go, so events raised by that
  // teardown stop at the relay.
  if (relay_) relay_->Detach();
  // Gives up the client's own reference only; a reference held elsewhere keeps the detached relay
  // alive.
  relay_.Reset();
  if (!link_) return;
  // Taken out first: a release that runs events re-entering here finds no object.
  platform::ComPtr<link::IAsn1Connection> connection = std::move(link_);
  connection->put_EventSink(nullptr);
}

HRESULT CAsn1MfcClient::put_TransmissionInterval(std::int32_t milliseconds) {
  return link_ ? link_->put_TransmissionInterval(milliseconds) : platform::E_POINTER;
}

HRESULT CAsn1MfcClient::put_CstaPhase(short phase) {
  return link_ ? link_->put_CstaPhase(phase) : platform::E_POINTER;
}

HRESULT CAsn1MfcClient::put_OutputQueueSize(std::int32_t limit) {
  return link_ ? link_->put_OutputQueueSize(limit) : platform::E_POINTER;
}

HRESULT CAsn1MfcClient::put_CapiDllName(platform::BSTR name) {
  return link_ ? link_->put_CapiDllName(name) : platform::E_POINTER;
}

HRESULT CAsn1MfcClient::ReqTcpConnection(std::int32_t port, const std::string& address) {
  if (!link_) return platform::E_POINTER;
  // The BSTR is freed when this method returns; under COM rules an input string stays the
  // caller's.
  platform::UniqueBstr text(platform::BstrFromAnsi(address));
  return link_->ReqTcpConnection(port, text.get());
}

HRESULT CAsn1MfcClient::ReqV24Connection(platform::BSTR portName, std::int32_t baudRate) {
  return link_ ? link_->ReqV24Connection(portName, baudRate) : platform::E_POINTER;
}

HRESULT CAsn1MfcClient::ReqS0Connection(std::int32_t controller, platform::BSTR calledNumber) {
  if (!link_) return platform::E_POINTER;
  return link_->ReqS0Connection(static_cast<short>(controller), calledNumber);
}

bool CAsn1MfcClient::put_V24AckTimeout(std::uint32_t milliseconds) {
  if (link_) link_->put_V24AckTimeout(milliseconds);
  return true;
}

HRESULT CAsn1MfcClient::CloseLink() {
  platform::OutputDebugString("Closing Connection (socket)\n");
  return link_ ? link_->CloseConnection() : platform::E_POINTER;
}

bool CAsn1MfcClient::SendData(std::uint32_t length, const std::uint8_t* data,
                              std::uint32_t requestId) {
  HRESULT hr = link_ ? link_->ReqSend(const_cast<unsigned char*>(data),
                                      static_cast<std::int32_t>(length), requestId)
                     : platform::E_POINTER;
  // Only S_OK counts as sent. Another success code, such as S_FALSE, also returns false and is
  // traced.
  if (hr == platform::S_OK) return true;
  platform::OutputDebugString("Send Error " + std::to_string(hr));
  return false;
}

}  // namespace korvane::dispatcher
