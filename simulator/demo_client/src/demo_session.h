// DemoSession: the demo's CSTA client. Over a link object (class id, TCP/IP, phase 3),
// as a provider reaches the dispatcher, it logs in, answers the dispatcher's poll, starts
// a monitor on a device, places a call from it, waits for the four events of that call
// (by the call id of the result; other calls on the monitor do not count) and releases. Every unit
// in and out is printed as PrintMessage renders it (passwords never show).
//
// Thread rules: the thread that runs it, whose event loop delivers the link's events.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <set>
#include <string>

#include "korvane/codec/entry_points.h"
#include "korvane/link_client/asn1_mfc_client.h"

namespace korvane::demo_client {

struct DemoPlan {
  std::string address = "127.0.0.1";
  std::int32_t port = 0;  // the dispatcher node's client listener
  std::string user;
  std::string password;
  std::string device = "200";  // monitored and calling
  std::string called = "300";
};

using link::CAsn1MfcClient;
using platform::HRESULT;

class DemoSession final : public CAsn1MfcClient {
 public:
  DemoSession(DemoPlan plan, std::ostream& out);
  ~DemoSession() override;

  // Creates the link object and asks for the link; false (with the reason printed) when
  // that fails at once.
  bool Start();
  bool IsDone() const { return step_ == Step::kDone || step_ == Step::kFailed; }
  bool Succeeded() const { return step_ == Step::kDone; }

 private:
  enum class Step {
    kConnecting,
    kAssociating,
    kPolled,
    kMonitoring,
    kCalling,
    kReleasing,
    kDone,
    kFailed
  };

  void OnConnect() override;
  void OnDisconnect(HRESULT cause) override;
  void OnSend(HRESULT, std::uint32_t) override {}
  void OnReceive(HRESULT result, const std::uint8_t* data, std::int32_t length) override;
  void OnError(HRESULT error) override;
  void OnPhase2Login(const std::string&, const std::string&, const platform::SystemTime&,
                     const platform::SystemTime&) override {}
  void OnRawTxBuffer(const std::uint8_t*, std::int32_t) override {}
  void OnRawRxBuffer(const std::uint8_t*, std::int32_t) override {}

  void Take(const codec::CSTAMsg& unit);
  void SendUnit(const codec::CSTAMsg& unit);
  void Fail(const std::string& why);
  bool OwnCallReported() const;
  std::string CallText() const;

  DemoPlan plan_;
  std::ostream& out_;
  Step step_ = Step::kConnecting;
  std::string ownCall_;                                // the call id octets of the makeCall result
  std::map<std::string, std::set<int>> eventsOfCall_;  // call id -> kinds of event seen
};

}  // namespace korvane::demo_client
