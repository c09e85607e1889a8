// Fakes for driving the engine by hand: an event window whose wake-up and timer the test
// fires, a transport that records frames and lets the test play the worker's notices, and
// an engine that records its events as text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/asn1_impl.h"

namespace korvane::testing {

using Bytes = std::vector<std::uint8_t>;

// Posting and arming a timer just leave a mark here; the test decides when Pump or Tick calls the
// client. Through the slot the test finds the window that the engine created and owns.
class FakeWindow final : public link::ICstaEventWindow {
 public:
  explicit FakeWindow(link::ICstaEventWindowClient& client, FakeWindow** slot)
      : client_(client), slot_(slot) {
    *slot_ = this;
  }
  ~FakeWindow() override {
    // Clears the slot only if it still points here, so a newer window made before this one ended
    // keeps its place.
    if (*slot_ == this) *slot_ = nullptr;
  }
  void PostDeliver() override { ++deliveries; }
  bool SetTimer(std::uint32_t ms) override {
    timer = ms;
    return true;
  }
  void KillTimer() override { timer.reset(); }

  // Plays the window's thread.
  void Pump() {
    // The count is zeroed before the call: three posts lead to one OnDeliver, and a post made
    // during that call leads to another round.
    while (deliveries > 0) {
      deliveries = 0;
      client_.OnDeliver();
    }
  }
  // Leaves `timer` as it was, so it acts as a repeating timer until the client kills or changes
  // it. It does not check that a timer is armed.
  void Tick() { client_.OnTimer(); }

  int deliveries = 0;
  std::optional<std::uint32_t> timer;

 private:
  link::ICstaEventWindowClient& client_;
  FakeWindow** slot_;
};

class FakeTcpLink final : public link::ICstaTcpLink {
 public:
  void AddRef() override { ++refs; }
  // Counts without deleting, because the link is a plain member of RecordingEngine.
  void Release() override { --refs; }
  platform::HRESULT Send(const std::uint8_t* data, long length) override {
    // A refused frame is not recorded, so `frames` holds just what the link accepted.
    if (refuseWith != platform::S_OK) return refuseWith;
    frames.emplace_back(data, data + length);
    return platform::S_OK;
  }
  void Close() override { ++closes; }
  void Abort() override { ++aborts; }
  void HoldReceive(bool hold) override { holds.push_back(hold); }
  platform::HRESULT SetSink(link::ICstaLinkSink* newSink, link::ICstaRawBufferTracer* newTracer,
                            const link::ICstaPhaseStrategy* newStrategy) override {
    // The new sink gets its reference before the old one loses its own, so setting the same sink
    // again cannot drop the last reference in between.
    if (newSink) newSink->AddRef();
    if (sink) sink->Release();
    sink = newSink;
    tracer = newTracer;
    strategy = newStrategy;
    return platform::S_OK;
  }
  platform::HRESULT Connect(long port, const std::string& host) override {
    connectedTo = host + ":" + std::to_string(port);
    // Runs inside the engine's own connect request, so a test can make a nested call at that
    // point. Its result takes the place of connectResult.
    if (onConnect) return onConnect();
    return connectResult;
  }
  ~FakeTcpLink() override {
    if (sink) sink->Release();
  }

  // The worker's notices.
  void Up() { sink->OnConnect(); }
  void Complete() { sink->OnSendComplete(); }
  void Down(long cause) { sink->OnDisconnect(cause); }
  // Like the other notices, this runs the sink on the test's thread before it returns, and needs a
  // sink set through SetSink.
  void Receive(const Bytes& frame) {
    sink->OnReceive(frame.data(), static_cast<long>(frame.size()));
  }
  void BeginBurst() { sink->OnReceiveBegin(); }
  void EndBurst() { sink->OnReceiveEnd(); }

  int refs = 1;
  int closes = 0;
  int aborts = 0;
  std::vector<bool> holds;
  platform::HRESULT refuseWith = platform::S_OK;
  platform::HRESULT connectResult = platform::S_OK;
  std::function<platform::HRESULT()> onConnect;
  std::string connectedTo;
  std::vector<Bytes> frames;
  link::ICstaLinkSink* sink = nullptr;
  link::ICstaRawBufferTracer* tracer = nullptr;
  const link::ICstaPhaseStrategy* strategy = nullptr;
};

class RecordingEngine final : public link::CCstaAsn1Impl {
 public:
  // `window` gets its null initializer after the base constructor has run, so the factory must not
  // be called from that constructor: the slot would be overwritten.
  explicit RecordingEngine(link::TickSource ticks)
      : link::CCstaAsn1Impl(
            [this](link::ICstaEventWindowClient& client) {
              return std::make_unique<FakeWindow>(client, &window);
            },
            std::move(ticks)) {}
  // Closes while `link`, `window` and the overrides below still exist. By the time the base
  // destructor runs, the members are gone and virtual calls no longer reach this class.
  ~RecordingEngine() override { Close(); }

  FakeWindow* window = nullptr;
  FakeTcpLink link;
  std::vector<std::string> events;
  std::vector<std::uint32_t> logged;
  std::vector<std::uint32_t> leftOut;  // the summaries' counts

 protected:
  void FireConnect() override { events.push_back("Connect"); }
  void FireDisconnect(platform::HRESULT cause) override {
    events.push_back("Disconnect(" + std::to_string(cause) + ")");
  }
  void FireSend(platform::HRESULT result, std::uint32_t id) override {
    events.push_back("Send(" + Hex(result) + "," + std::to_string(id) + ")");
  }
  void FireReceive(platform::HRESULT, const std::uint8_t*, long size) override {
    events.push_back("Receive(" + std::to_string(size) + ")");
  }
  void FireError(platform::HRESULT code) override { events.push_back("Error(" + Hex(code) + ")"); }
  void FirePhase2Login(const std::string& stamp, const std::string& item, double created,
                       double lastUsed) override {
    events.push_back("Phase2Login(" + stamp + "," + item + "," + std::to_string(created) + "," +
                     std::to_string(lastUsed) + ")");
  }
  void FireRawTxBuffer(const std::uint8_t*, long size) override {
    events.push_back("RawTx(" + std::to_string(size) + ")");
  }
  void FireRawRxBuffer(const std::uint8_t*, long size) override {
    events.push_back("RawRx(" + std::to_string(size) + ")");
  }
  // Hands out the same member for each connection, so frames and close counts add up across
  // reconnects.
  platform::ComPtr<link::ICstaTcpLink> CreateTcpLink() override {
    return platform::ComPtr<link::ICstaTcpLink>(&link);
  }
  void ReportEvent(std::uint32_t id) override { logged.push_back(id); }
  void ReportEntriesLeftOut(std::uint32_t id, std::uint32_t count) override {
    // Summaries for other event ids are dropped, so leftOut speaks of bad received frames alone.
    if (id == link::kEventMissingReceiveBuffer) leftOut.push_back(count);
  }

 private:
  static std::string Hex(platform::HRESULT value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
  }
};

}  // namespace korvane::testing
