// The recording link class and the library's exports.
#include "recording_link.h"

#include <string>

#include "korvane/platform/bstr.h"
#include "korvane/platform/com.h"

namespace korvane::testing {
namespace {

using platform::BSTR;
using platform::HRESULT;
using platform::IID;
using platform::IUnknown;
using platform::S_OK;

// Hands out, in place of a real link, an object that notes the settings, link requests and sends
// made on it and answers from values the test chose. Creation runs from DllGetClassObject through
// the static factory to CreateInstance, and the objects made there work on this one state, which
// KorvaneRecordingLinkState exposes. Events go the other way: put_EventSink publishes the sink in
// the state and the test fires into it, so a sink must be set first. The one event fired from here
// is Send, inside ReqSend.
RecordingLinkState state;

std::string Text(BSTR text) { return platform::AnsiFromBstr(text); }

// One AddRef and Release pair overrides that of both interfaces, so a reference taken through
// either keeps the whole object alive.
class RecordingLink final : public link::IAsn1Connection, public link::IQueueInfo {
 public:
  RecordingLink() { ++state.liveObjects; }
  ~RecordingLink() {
    // Gives back the sink's reference and withdraws the sink from the state, so the test does not
    // fire into it through a link that is gone.
    SetSink(nullptr);
    --state.liveObjects;
  }

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return platform::E_POINTER;
    // IUnknown is answered with the IAsn1Connection pointer whichever interface was asked, which
    // keeps the object's COM identity the same.
    if (iid == platform::IID_IUnknown || iid == link::IID_IAsn1Connection) {
      *object = static_cast<link::IAsn1Connection*>(this);
      AddRef();
      return S_OK;
    }
    if (iid == link::IID_IQueueInfo) {
      *object = static_cast<link::IQueueInfo*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return platform::E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++references_; }
  std::uint32_t Release() override {
    // The count is kept in a local because the member is gone after the delete.
    std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetQueueHighWaterMark(int* level) override { return Get(level, state.queueHighWater); }
  HRESULT ResetQueueHighWaterMark() override {
    ++state.queueResets;
    return S_OK;
  }
  HRESULT GetQueueCurrentStatus(int* level) override { return Get(level, state.queueCurrent); }

  HRESULT get_EventSink(IUnknown** value) override {
    *value = sink_;
    // The caller gets a reference of its own and must release it; without a sink it gets null and
    // still S_OK.
    if (sink_ != nullptr) sink_->AddRef();
    return S_OK;
  }
  HRESULT put_EventSink(IUnknown* value) override {
    state.calls.push_back(value != nullptr ? "put_EventSink(set)" : "put_EventSink(null)");
    link::IAsn1ConnectionEvent* sink = nullptr;
    if (value != nullptr) {
      // The reference QueryInterface takes is the one SetSink keeps, so no AddRef follows. It is
      // taken before the old sink is released, so setting the same sink again does not drop its
      // last reference.
      value->QueryInterface(link::IID_IAsn1ConnectionEvent, reinterpret_cast<void**>(&sink));
    }
    SetSink(sink);
    return S_OK;
  }
  // The getters of the settings answer constants; a put is recorded but not stored, so
  // put_CstaPhase(2) leaves this at 3.
  HRESULT get_CstaPhase(short* value) override { return Get(value, short{3}); }
  HRESULT put_CstaPhase(short value) override { return Record("put_CstaPhase", value); }
  HRESULT get_V24NackCounter(std::int32_t* value) override { return Get(value, 0); }
  HRESULT put_V24NackCounter(std::int32_t value) override {
    return Record("put_V24NackCounter", value);
  }
  HRESULT get_V24AckTimeout(std::uint32_t* value) override { return Get(value, 0u); }
  HRESULT put_V24AckTimeout(std::uint32_t value) override {
    return Record("put_V24AckTimeout", value);
  }
  HRESULT get_CapiDllName(BSTR* value) override {
    *value = nullptr;
    return S_OK;
  }
  HRESULT put_CapiDllName(BSTR value) override {
    state.calls.push_back("put_CapiDllName(" + Text(value) + ")");
    return S_OK;
  }
  HRESULT get_RawDataEvent(short* value) override { return Get(value, short{0}); }
  HRESULT put_RawDataEvent(short value) override { return Record("put_RawDataEvent", value); }
  HRESULT get_OutputQueueSize(std::int32_t* value) override { return Get(value, -1); }
  HRESULT put_OutputQueueSize(std::int32_t value) override {
    return Record("put_OutputQueueSize", value);
  }
  HRESULT get_Version(std::int32_t* value) override { return Get(value, link::kAsn1Version); }
  HRESULT get_TransmissionInterval(std::int32_t* value) override { return Get(value, 0); }
  HRESULT put_TransmissionInterval(std::int32_t value) override {
    return Record("put_TransmissionInterval", value);
  }
  // Records and answers only: no Connect event follows, even on S_OK, until the test fires one.
  HRESULT ReqTcpConnection(std::int32_t port, BSTR host) override {
    state.calls.push_back("ReqTcpConnection(" + std::to_string(port) + "," + Text(host) + ")");
    return state.requestResult;
  }
  HRESULT ReqV24Connection(BSTR port, std::int32_t baudRate) override {
    state.calls.push_back("ReqV24Connection(" + Text(port) + "," + std::to_string(baudRate) + ")");
    return state.requestResult;
  }
  HRESULT ReqS0Connection(short controller, BSTR number) override {
    state.calls.push_back("ReqS0Connection(" + std::to_string(controller) + "," + Text(number) +
                          ")");
    return state.requestResult;
  }
  HRESULT CloseConnection() override {
    state.calls.push_back("CloseConnection");
    return S_OK;
  }
  // A send with a request id is written at once: its Send event follows.
  HRESULT ReqSend(unsigned char* data, std::int32_t size, std::uint32_t id) override {
    // Copies the octets, so the caller may reuse its buffer.
    state.sent.emplace_back(data, data + size);
    // The event runs inside the caller's ReqSend, before it returns. Id 0 asks for no event.
    if (id != 0 && sink_ != nullptr && state.completeSends) sink_->Send(S_OK, id);
    return S_OK;
  }
  HRESULT ReqPhase2SysLogin(unsigned char*, std::int32_t, std::uint32_t) override { return S_OK; }
  HRESULT ReqPhase2UserLogin(BSTR, BSTR, std::uint32_t) override { return S_OK; }
  HRESULT ReqPhase2Logoff(std::uint32_t) override { return S_OK; }

 private:
  template <typename T, typename V>
  static HRESULT Get(T* out, V value) {
    *out = static_cast<T>(value);
    return S_OK;
  }
  template <typename V>
  static HRESULT Record(const char* name, V value) {
    state.calls.push_back(std::string(name) + "(" + std::to_string(value) + ")");
    return S_OK;
  }
  // Takes over the caller's reference on the new sink and releases the old one. The state is
  // cleared only if it still shows this object's sink, so an older link going away leaves a newer
  // link's different sink in place.
  void SetSink(link::IAsn1ConnectionEvent* sink) {
    if (sink_ != nullptr) {
      if (state.sink == sink_) state.sink = nullptr;
      sink_->Release();
    }
    sink_ = sink;
    if (sink_ != nullptr) state.sink = sink_;
  }

  // Starts at 0, so the creator must AddRef before anything can Release.
  std::uint32_t references_ = 0;
  link::IAsn1ConnectionEvent* sink_ = nullptr;
};

class Factory final : public platform::IClassFactory {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (iid == platform::IID_IUnknown || iid == platform::IID_IClassFactory) {
      *object = static_cast<platform::IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return platform::E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return 2; }  // a static object
  std::uint32_t Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
    if (outer != nullptr) return platform::CLASS_E_NOAGGREGATION;
    auto* link = new RecordingLink;
    // A reference held across the QueryInterface: on success the count goes 1, 2, 1 and the caller
    // owns the last one; on an unknown iid it goes 1, 0 and the object deletes itself.
    link->AddRef();
    HRESULT hr = link->QueryInterface(iid, object);
    link->Release();
    return hr;
  }
  HRESULT LockServer(bool /*lock*/) override { return S_OK; }
};

Factory factory;

}  // namespace
}  // namespace korvane::testing

using namespace korvane;

// The iid names an interface of the factory, not of the link; CreateInstance takes the link's own
// iid later.
extern "C" platform::HRESULT DllGetClassObject(const platform::CLSID& clsid,
                                               const platform::IID& iid, void** object) {
  if (clsid != link::CLSID_Asn1Connection) return platform::CLASS_E_CLASSNOTAVAILABLE;
  return testing::factory.QueryInterface(iid, object);
}

// The address stays the same while the library is loaded, so a reset assigns into the state rather
// than replacing it.
extern "C" testing::RecordingLinkState* KorvaneRecordingLinkState() { return &testing::state; }
