// CCstaAsn1Impl: the engine inside every link object. On a connection request it makes
// the phase object and the transport and joins them; it owns the message buffers; it
// queues and paces outgoing messages; and it turns what the phase object reports into
// events that it delivers, in order, on the thread that owns its event window.
//
// Pacing: a message goes out at once when the queue is empty, the link idle and no pacing
// timer runs. Each message handed to the link starts the pacing timer (the transmission
// interval). Queued messages go out one at a time, at the next send completion while the
// per-second budget (CCstaSendBudget) is not spent, or at the next timer tick. When the
// budget is spent and no pacing timer runs, a wake-up at the next second boundary keeps
// the queue moving.
//
// Flow control: when the received data waiting for delivery passes kMaxUndeliveredReceives
// events or kMaxUndeliveredOctets octets, the transport is held (it reads no more) until
// delivery has taken both below half. One delivery is queued or running at a time; frames
// that the transport read together wake it once, at the end of their burst, or earlier
// once kWakeReceives events or kWakeOctets octets wait.
// Event-log records are limited per kind (CCstaEventLogLimit).
//
// Thread rules: the public operations may be called from any thread. The phase object
// calls the ICstaLayerSink operations on the transport's worker thread. Fire* run on the
// event window's thread with no engine lock held, so they may call back into the engine.
// Lock order: engine lock, then phase object, then transport; the pool and the budget
// are leaf locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "adaptive_mutex.h"
#include "buffer_pool.h"
#include "event_log_limit.h"
#include "event_window.h"
#include "korvane/platform/unknown.h"
#include "layers/layer_interfaces.h"
#include "send_budget.h"
#include "transports/link_interfaces.h"
#include "transports/transport_interfaces.h"

namespace korvane::link {

// Event ids of the link server's event-log entries: a received message without its
// buffer (a bad frame), and the summary of such entries left out.
inline constexpr std::uint32_t kEventMissingReceiveBuffer = 0xC00003E9;
inline constexpr std::uint32_t kEventEntriesLeftOut = 0x800003EA;

namespace detail {
// Renames ICstaLayerSink's counting so the owner of the engine keeps its own AddRef.
class LayerSinkPart : public ICstaLayerSink {
 public:
  void AddRef() final { OnLayerHold(); }
  void Release() final { OnLayerRelease(); }

 protected:
  virtual void OnLayerHold() {}
  virtual void OnLayerRelease() {}
};
}  // namespace detail

class CCstaAsn1Impl : public ICstaByteBufferAllocator,
                      public detail::LayerSinkPart,
                      public ICstaRawBufferTracer,
                      public ICstaEventWindowClient {
 public:
  static constexpr long kDefaultPhase = 3;
  static constexpr long kDefaultTransmissionInterval = 100;
  static constexpr std::size_t kMaxUndeliveredReceives = 4096;
  static constexpr std::size_t kMaxUndeliveredOctets = std::size_t{4} << 20;
  // Received data that wakes delivery before its burst has ended.
  static constexpr std::size_t kWakeReceives = 1024;
  static constexpr std::size_t kWakeOctets = std::size_t{256} << 10;

  CCstaAsn1Impl(EventWindowFactory windows, TickSource ticks);
  virtual ~CCstaAsn1Impl();
  CCstaAsn1Impl(const CCstaAsn1Impl&) = delete;
  CCstaAsn1Impl& operator=(const CCstaAsn1Impl&) = delete;

  // Properties.
  long GetCurrentPhase() const;  // -1 when no link is open
  long GetRequestedPhase() const;
  bool SetRequestedPhase(long phase);  // 2..5, else false and unchanged
  long GetOutputQueueSize() const;
  void SetOutputQueueSize(long size);  // negative: no limit
  bool GetRawDataEvents() const;
  void SetRawDataEvents(bool on);
  long GetTransmissionInterval() const;
  void SetTransmissionInterval(long milliseconds);
  int GetHighWaterMark() const;
  void ResetHighWaterMark();
  int GetQueueCount() const;

  // Moves the event window to the calling thread; waiting events are then delivered there.
  bool AttachWindow();
  void DetachWindow();

  // Opens a V.24 link on a port of the serial port table ("COM1".."COM8"); returns when
  // the port is open and configured. ackTimeout in ms (0xFFFFFFFF: none); retryLimit -1:
  // no limit.
  HRESULT ConnectV24(const std::string& portName, long baudRate, std::uint32_t ackTimeout,
                     long retryLimit);

  // Opens a link; returns when the transport's worker has started.
  HRESULT ConnectTcp(long port, const std::string& host);
  // Opens an ISDN S0 link; returns once the CAPI application is listening.
  HRESULT ConnectS0(std::uint8_t controller, const std::string& calledNumber,
                    const std::string& libraryName);
  // Closes the link and drops queued sends and undelivered events. No event follows.
  void Close();
  // Copies the bytes and sends or queues them.
  HRESULT Send(const std::uint8_t* data, long size, std::uint32_t requestId);
  // Phase-2 login and logoff; a phase-3 link refuses them (E_ASN1_TYPE_NOT_ALLOWED).
  HRESULT Phase2SysLogin(const std::uint8_t* password, long size, std::uint32_t requestId);
  HRESULT Phase2UserLogin(const std::string& userId, const std::string& password,
                          std::uint32_t requestId);
  HRESULT Phase2Logoff(std::uint32_t requestId);

  // ICstaByteBufferAllocator
  CCstaPooledBuffer Allocate() override { return pool_.Allocate(); }

  // ICstaLayerSink
  void OnConnect() override;
  void OnDisconnect(long cause) override;
  void OnSendComplete() override;
  void OnReceive(std::uint8_t kind, CCstaPooledBuffer message) override;
  void OnReceiveMessages(CCstaPooledBuffer bodies, std::span<const MessagePlace> messages) override;
  ReceiveRoom RoomToHold() override;
  void OnError(HRESULT code) override;
  void OnReceiveLost(HRESULT code) override;
  void OnReceiveBegin() override;
  void OnReceiveEnd() override;

  // ICstaRawBufferTracer
  void TraceTxBuffer(const std::uint8_t* data, long length) override;
  void TraceRxBuffer(const std::uint8_t* data, long length) override;

  // ICstaEventWindowClient
  // Delivers waiting events; an owner may wrap it to stay alive while it runs.
  void OnDeliver() override;
  void OnTimer() override;

  struct ReceiveBacklog {
    std::size_t events = 0;  // received data waiting for delivery
    std::size_t octets = 0;
    bool held = false;  // the transport is held
  };
  ReceiveBacklog ReceiveBacklogForTest() const;
  int PoolBlocksForTest() const { return pool_.BlocksForTest(); }

 protected:
  virtual void FireConnect() = 0;
  virtual void FireDisconnect(HRESULT cause) = 0;
  virtual void FireSend(HRESULT result, std::uint32_t requestId) = 0;
  virtual void FireReceive(HRESULT result, const std::uint8_t* data, long size) = 0;
  // The messages of a run, one Receive event each, in order, as long as no Close comes
  // (`closeSeen` tells); how many were fired. By default FireReceive for each; an owner
  // may find its sink once for the run.
  struct CloseWatch {
    const std::atomic<std::uint32_t>* closes;
    std::uint32_t atStart;
    bool Seen() const { return closes->load(std::memory_order_acquire) != atStart; }
  };
  virtual std::size_t FireReceiveRun(HRESULT result, const std::uint8_t* bodies,
                                     std::span<const MessagePlace> messages,
                                     const CloseWatch& closeSeen);
  virtual void FireError(HRESULT code) = 0;
  // A phase-2 login was accepted; texts in the ANSI code page, dates -1.0 when absent.
  virtual void FirePhase2Login(const std::string& stamp, const std::string& itemNumber,
                               double created, double lastUsed) = 0;
  virtual void FireRawTxBuffer(const std::uint8_t* data, long size) = 0;
  virtual void FireRawRxBuffer(const std::uint8_t* data, long size) = 0;

  // The transport of a TCP connection request.
  virtual platform::ComPtr<ICstaTcpLink> CreateTcpLink();
  // The transport of an ISDN S0 connection request.
  virtual platform::ComPtr<ICstaS0Link> CreateS0Link();
  // Writes one entry to the event log under the source "Asn1".
  virtual void ReportEvent(std::uint32_t eventId);
  // Writes the summary of `count` entries of eventId left out.
  virtual void ReportEntriesLeftOut(std::uint32_t eventId, std::uint32_t count);
  // The transport of a V.24 connection request.
  virtual platform::ComPtr<ICstaV24Link> CreateV24Link();

 private:
  enum EventKind : std::uint8_t {
    kLinkUp = 0,
    kLinkDown = 1,
    kSendResult = 2,
    kError = 3,
    kReceived = 4,
    kPhase2LoginResponse = 5,
    kRawSent = 6,
    kRawReceived = 7,
    kReceivedRun = 8,  // data messages received together, in one buffer
  };
  struct EventRecord {
    std::uint8_t kind;
    HRESULT value;
    CCstaPooledBuffer buffer;
    std::uint32_t requestId;
    // kReceivedRun: where its messages lie in the buffer (placeCount entries of the
    // list's places from firstPlace on), and their octets.
    std::size_t firstPlace = 0;
    std::size_t placeCount = 0;
    std::size_t octets = 0;
  };
  struct SendRecord {
    std::uint8_t kind;
    std::uint32_t requestId;
    CCstaPooledBuffer message;  // empty: no body
  };

  // How a connection request drives its own kind of transport (see JoinTransport). The
  // request holds the transport; open drops that reference once the open call returned.
  struct TransportSteps {
    std::function<ICstaLink*()> create;  // null: out of memory
    std::function<HRESULT(ICstaLinkSink* sink, const ICstaPhaseStrategy* strategy)> setSink;
    std::function<HRESULT()> open;
  };

  HRESULT BeginConnect(platform::ComPtr<ICstaLayer>& oldLayer, long& phase);
  HRESULT EndConnect(HRESULT result);
  // Closes the current link, joins a new phase object and a new transport, and opens it.
  HRESULT JoinTransport(bool overV24, const TransportSteps& steps);
  // The tracer a transport gets: the engine while raw data events are on.
  ICstaRawBufferTracer* RawTracer();
  platform::ComPtr<ICstaLayer> CloseLocked();
  HRESULT EnqueueLocked(std::uint8_t kind, CCstaPooledBuffer message, std::uint32_t requestId);
  HRESULT SendNowLocked(std::uint8_t kind, CCstaPooledBuffer message, std::uint32_t requestId);
  void SendNextLocked();
  void DrainLocked();
  void StartPacingTimerLocked();
  void WakeIfStalledLocked();
  void PostEventLocked(std::uint8_t kind, HRESULT value, CCstaPooledBuffer buffer = {},
                       std::uint32_t requestId = 0);
  void TraceLocked(std::uint8_t kind, const std::uint8_t* data, long length);
  static bool IsReceivedData(std::uint8_t kind);
  // Posts the delivery unless one is queued or running.
  void WakeDeliveryLocked();
  void WakeForReceivedLocked();
  void CountReceivedLocked(std::size_t events, std::size_t octets);
  void UncountReceivedLocked(std::size_t events, std::size_t octets);
  // The event-log entry of a received message without its buffer, within its limit.
  void LogMissingBuffer();
  // Received data delivered from one batch.
  struct Delivered {
    std::size_t events = 0;
    std::size_t octets = 0;
  };
  Delivered DeliverBatch(std::vector<EventRecord>& batch, std::span<const MessagePlace> places,
                         std::uint32_t closes);
  // The messages of a run, one Receive event each, as long as no Close comes; false when
  // one came.
  bool DeliverRun(const EventRecord& run, std::span<const MessagePlace> places,
                  std::uint32_t closes, Delivered& delivered);
  void Deliver(const EventRecord& record);
  void DeliverLoginResponse(const CCstaByteBuffer* buffer);

  EventWindowFactory windows_;
  CCstaBufferPool pool_;
  TickSource ticks_;
  CCstaSendBudget budget_;

  mutable CCstaAdaptiveMutex lock_;
  std::unique_ptr<ICstaEventWindow> window_;
  platform::ComPtr<ICstaLayer> layer_;
  // The event list, and the storage of the last delivered batch, kept for the next list:
  // a steady stream of events allocates no list memory.
  std::vector<EventRecord> events_;
  std::vector<EventRecord> spareEvents_;
  // The places of the listed runs' messages, taken and kept alike.
  std::vector<MessagePlace> places_;
  std::vector<MessagePlace> sparePlaces_;
  std::deque<SendRecord> queue_;
  bool idle_ = false;
  bool opening_ = false;
  long requestedPhase_ = kDefaultPhase;
  long currentPhase_ = 0;
  int highWaterMark_ = 0;
  long outputQueueSize_ = 0;
  bool rawDataEvents_ = false;
  long transmissionInterval_ = kDefaultTransmissionInterval;
  bool pacingTimerRunning_ = false;
  bool wakeTimerRunning_ = false;
  std::uint32_t requestIdInFlight_ = 0;
  bool deliveryPosted_ = false;  // a delivery is queued or running
  bool receiveBurst_ = false;    // between OnReceiveBegin and OnReceiveEnd
  bool wakeAtBurstEnd_ = false;  // received data waits for the burst's end
  // Read by delivery for every event, without the lock: a cache line of their own, away
  // from what the worker writes for every event.
  alignas(64) std::atomic<bool> connected_{false};
  std::atomic<std::uint32_t> closes_{0};  // Close calls so far: a delivery stops at one
  ReceiveBacklog backlog_;
  CCstaEventLogLimit missingBufferEntries_;
};

}  // namespace korvane::link
