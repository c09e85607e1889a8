// A link object for the unit tests: answers IAsn1Connection and IQueueInfo, records what the
// provider asked of it and answers with the results a test sets. Counted; deleted with its
// last reference.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "korvane/link/asn1_connection.h"

namespace korvane::provider {

class FakeLinkObject final : public link::IAsn1Connection, public link::IQueueInfo {
 public:
  using HRESULT = platform::HRESULT;

  struct Sent {
    std::vector<std::uint8_t> octets;
    std::uint32_t requestId = 0;
  };

  // What the provider gets.
  HRESULT sendResult = platform::S_OK;
  HRESULT queueResult = platform::S_OK;
  HRESULT closeResult = platform::S_OK;
  // The set-up call ("put_CstaPhase", "ReqTcpConnection", ...) that answers E_FAIL.
  std::string failingCall;
  bool offersQueueInfo = true;
  int queueLevel = 0;
  int highWaterMark = 0;

  // What the provider did, in order ("ReqSend(80000007)", "CloseConnection", ...).
  std::vector<std::string> Calls() const;
  std::vector<Sent> SentUnits() const;

  HRESULT QueryInterface(const platform::IID& iid, void** object) override;
  std::uint32_t AddRef() override { return ++references_; }
  std::uint32_t Release() override;

  HRESULT get_EventSink(platform::IUnknown** value) override;
  HRESULT put_EventSink(platform::IUnknown* value) override;
  HRESULT get_CstaPhase(short* value) override;
  HRESULT put_CstaPhase(short value) override;
  HRESULT get_V24NackCounter(std::int32_t* value) override;
  HRESULT put_V24NackCounter(std::int32_t) override { return platform::S_OK; }
  HRESULT get_V24AckTimeout(std::uint32_t* value) override;
  HRESULT put_V24AckTimeout(std::uint32_t value) override;
  HRESULT get_CapiDllName(platform::BSTR* value) override;
  HRESULT put_CapiDllName(platform::BSTR value) override;
  HRESULT get_RawDataEvent(short* value) override;
  HRESULT put_RawDataEvent(short) override { return platform::S_OK; }
  HRESULT get_OutputQueueSize(std::int32_t* value) override;
  HRESULT put_OutputQueueSize(std::int32_t value) override;
  HRESULT get_Version(std::int32_t* value) override;
  HRESULT get_TransmissionInterval(std::int32_t* value) override;
  HRESULT put_TransmissionInterval(std::int32_t value) override;
  HRESULT ReqTcpConnection(std::int32_t port, platform::BSTR address) override;
  HRESULT ReqV24Connection(platform::BSTR port, std::int32_t baudRate) override;
  HRESULT ReqS0Connection(short controller, platform::BSTR number) override;
  HRESULT CloseConnection() override;
  HRESULT ReqSend(unsigned char* data, std::int32_t size, std::uint32_t requestId) override;
  HRESULT ReqPhase2SysLogin(unsigned char* password, std::int32_t size,
                            std::uint32_t requestId) override;
  HRESULT ReqPhase2UserLogin(platform::BSTR, platform::BSTR, std::uint32_t) override {
    return platform::S_OK;
  }
  HRESULT ReqPhase2Logoff(std::uint32_t requestId) override;

  HRESULT GetQueueHighWaterMark(int* level) override;
  HRESULT ResetQueueHighWaterMark() override;
  HRESULT GetQueueCurrentStatus(int* level) override;

 private:
  void Record(std::string call);
  // Records "name(arguments)" and answers E_FAIL when name is failingCall.
  HRESULT SetUpCall(const std::string& name, const std::string& arguments);

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<Sent> sent_;
  std::atomic<std::uint32_t> references_{0};
};

}  // namespace korvane::provider
