/*
 * Most request methods append a line to a mutex-guarded log and then answer from public fields
 * which a test sets beforehand. Set-up calls share one helper that can make a chosen call fail,
 * while the getters write fixed values and leave no line. Sent units are also kept as octets, in a
 * second list under the same mutex. Both lists are handed out as copies, so a test can read them
 * while another thread is still calling. The reference count starts at 0, so the first holder must
 * add a reference before anyone releases one.
 */
#include "fake_link_object.h"

#include <cstdio>

#include "korvane/platform/bstr.h"

namespace korvane::provider {
namespace {

// Upper-case digits without prefix or leading zeros: 0x80000007 gives "80000007" and 7 gives "7".
// Eight digits and the terminator fit the buffer easily.
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

}  // namespace

std::vector<std::string> FakeLinkObject::Calls() const {
  std::lock_guard guard(mutex_);
  return calls_;
}

std::vector<FakeLinkObject::Sent> FakeLinkObject::SentUnits() const {
  std::lock_guard guard(mutex_);
  return sent_;
}

void FakeLinkObject::Record(std::string call) {
  std::lock_guard guard(mutex_);
  calls_.push_back(std::move(call));
}

// IUnknown is answered through one fixed base, so two queries for it give the same pointer, as COM
// identity requires. Setting offersQueueInfo to false makes the object look like one without queue
// support.
platform::HRESULT FakeLinkObject::QueryInterface(const platform::IID& iid, void** object) {
  if (iid == platform::IID_IUnknown || iid == link::IID_IAsn1Connection) {
    *object = static_cast<link::IAsn1Connection*>(this);
  } else if (iid == link::IID_IQueueInfo && offersQueueInfo) {
    *object = static_cast<link::IQueueInfo*>(this);
  } else {
    *object = nullptr;
    return platform::E_NOINTERFACE;
  }
  // Reached only on success, so a refused query adds no reference and the caller has nothing to
  // release.
  AddRef();
  return platform::S_OK;
}

// The decrement is atomic, so just one caller sees 0 and deletes. The result sits in a local
// because no member may be read after the delete; the object must therefore come from new.
std::uint32_t FakeLinkObject::Release() {
  const std::uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

platform::HRESULT FakeLinkObject::get_EventSink(platform::IUnknown** value) {
  *value = nullptr;
  return platform::S_OK;
}
// The sink is neither stored nor counted, so this object raises no events of its own and
// get_EventSink keeps answering null.
platform::HRESULT FakeLinkObject::put_EventSink(platform::IUnknown*) {
  Record("put_EventSink");
  return platform::S_OK;
}
// Not linked to put_CstaPhase: after a put of 2 this still answers 3, and the put shows only in
// the log.
platform::HRESULT FakeLinkObject::get_CstaPhase(short* value) {
  *value = 3;
  return platform::S_OK;
}
platform::HRESULT FakeLinkObject::get_V24NackCounter(std::int32_t* value) {
  *value = 0;
  return platform::S_OK;
}
platform::HRESULT FakeLinkObject::get_V24AckTimeout(std::uint32_t* value) {
  *value = 0;
  return platform::S_OK;
}
platform::HRESULT FakeLinkObject::get_CapiDllName(platform::BSTR* value) {
  *value = nullptr;
  return platform::S_OK;
}
platform::HRESULT FakeLinkObject::get_RawDataEvent(short* value) {
  *value = 0;
  return platform::S_OK;
}
platform::HRESULT FakeLinkObject::get_OutputQueueSize(std::int32_t* value) {
  *value = -1;
  return platform::S_OK;
}
platform::HRESULT FakeLinkObject::get_Version(std::int32_t* value) {
  *value = link::kAsn1Version;
  return platform::S_OK;
}
platform::HRESULT FakeLinkObject::get_TransmissionInterval(std::int32_t* value) {
  *value = 0;
  return platform::S_OK;
}

// The line is written before the result is chosen, so a call that is made to fail appears in the
// log too. With failingCall "put_CstaPhase", a put of 3 logs "put_CstaPhase(3)" and answers
// E_FAIL.
platform::HRESULT FakeLinkObject::SetUpCall(const std::string& name, const std::string& arguments) {
  Record(name + "(" + arguments + ")");
  return name == failingCall ? platform::E_FAIL : platform::S_OK;
}

platform::HRESULT FakeLinkObject::put_CstaPhase(short value) {
  return SetUpCall("put_CstaPhase", std::to_string(value));
}
platform::HRESULT FakeLinkObject::put_V24AckTimeout(std::uint32_t value) {
  return SetUpCall("put_V24AckTimeout", std::to_string(value));
}
platform::HRESULT FakeLinkObject::put_CapiDllName(platform::BSTR value) {
  return SetUpCall("put_CapiDllName", platform::AnsiFromBstr(value));
}
platform::HRESULT FakeLinkObject::put_OutputQueueSize(std::int32_t value) {
  return SetUpCall("put_OutputQueueSize", std::to_string(value));
}
platform::HRESULT FakeLinkObject::put_TransmissionInterval(std::int32_t value) {
  return SetUpCall("put_TransmissionInterval", std::to_string(value));
}
// Arguments are joined by a comma without a space: port 102 and address "pbx" log as
// "ReqTcpConnection(102,pbx)".
platform::HRESULT FakeLinkObject::ReqTcpConnection(std::int32_t port, platform::BSTR address) {
  return SetUpCall("ReqTcpConnection",
                   std::to_string(port) + "," + platform::AnsiFromBstr(address));
}
platform::HRESULT FakeLinkObject::ReqV24Connection(platform::BSTR port, std::int32_t baudRate) {
  return SetUpCall("ReqV24Connection",
                   platform::AnsiFromBstr(port) + "," + std::to_string(baudRate));
}
platform::HRESULT FakeLinkObject::ReqS0Connection(short controller, platform::BSTR number) {
  return SetUpCall("ReqS0Connection",
                   std::to_string(controller) + "," + platform::AnsiFromBstr(number));
}

platform::HRESULT FakeLinkObject::CloseConnection() {
  Record("CloseConnection");
  // failingCall wins over closeResult, which allows any other result to be set for the close.
  return failingCall == "CloseConnection" ? platform::E_FAIL : closeResult;
}

platform::HRESULT FakeLinkObject::ReqSend(unsigned char* data, std::int32_t size,
                                          std::uint32_t requestId) {
  // Record takes and frees the mutex itself, so it has to come before the guard below; the mutex
  // is not recursive.
  Record("ReqSend(" + Hex(requestId) + ")");
  std::lock_guard guard(mutex_);
  // The octets are copied, so the caller may reuse its buffer. The unit is kept even when
  // sendResult is a failure.
  sent_.push_back({std::vector<std::uint8_t>(data, data + size), requestId});
  return sendResult;
}

platform::HRESULT FakeLinkObject::ReqPhase2SysLogin(unsigned char* password, std::int32_t size,
                                                    std::uint32_t requestId) {
  // The size alone bounds the password, so it needs no terminator.
  Record("ReqPhase2SysLogin(" + std::string(password, password + size) + "," + Hex(requestId) +
         ")");
  return platform::S_OK;
}

platform::HRESULT FakeLinkObject::ReqPhase2Logoff(std::uint32_t requestId) {
  Record("ReqPhase2Logoff(" + Hex(requestId) + ")");
  return platform::S_OK;
}

// The level is written even when queueResult is a failure.
platform::HRESULT FakeLinkObject::GetQueueHighWaterMark(int* level) {
  Record("GetQueueHighWaterMark");
  *level = highWaterMark;
  return queueResult;
}
// Only the call is logged; highWaterMark keeps the value the test gave it.
platform::HRESULT FakeLinkObject::ResetQueueHighWaterMark() {
  Record("ResetQueueHighWaterMark");
  return queueResult;
}
platform::HRESULT FakeLinkObject::GetQueueCurrentStatus(int* level) {
  Record("GetQueueCurrentStatus");
  *level = queueLevel;
  return queueResult;
}

}  // namespace korvane::provider
