/*
 * Runs one link between client calls, a transport layer and an event window. A message goes
 * straight to the layer when nothing is ahead of it, otherwise into queue_, which send completions
 * and timer ticks empty. Notices from the layer become records in events_, and OnDeliver fires
 * them in order with lock_ released. Functions whose names end in Locked need lock_ held by the
 * caller. An opening runs from BeginConnect to EndConnect, and each close raises closes_, which
 * tells a delivery under way to drop the rest of its batch.
 */
#include "asn1_impl.h"

#include <array>
#include <cstring>
#include <span>
#include <utility>

#include "korvane/link/asn1_errors.h"
#include "korvane/link_framing/phase2_login_response.h"
#include "korvane/link_framing/phase2_records.h"

namespace korvane::link {

// budget_ is built from the member ticks_, since the parameter has been moved from by then; ticks_
// must therefore stay declared before budget_.
CCstaAsn1Impl::CCstaAsn1Impl(EventWindowFactory windows, TickSource ticks)
    : windows_(std::move(windows)), ticks_(std::move(ticks)), budget_(ticks_) {}

CCstaAsn1Impl::~CCstaAsn1Impl() {
  // The owner closes the link before the engine goes; this only frees what is left.
  platform::ComPtr<ICstaLayer> layer;
  // Declared outside the locked block, so the layer is closed and both objects are let go after
  // lock_ is released. The window goes once layer->Close() has returned.
  std::unique_ptr<ICstaEventWindow> window;
  {
    std::lock_guard guard(lock_);
    layer = CloseLocked();
    window = std::move(window_);
  }
  if (layer) layer->Close();
}

// --- Properties -------------------------------------------------------------------------

long CCstaAsn1Impl::GetCurrentPhase() const {
  std::lock_guard guard(lock_);
  // Zero is the internal mark for no open phase; callers see -1 instead.
  return currentPhase_ == 0 ? -1 : currentPhase_;
}

long CCstaAsn1Impl::GetRequestedPhase() const {
  std::lock_guard guard(lock_);
  return requestedPhase_;
}

bool CCstaAsn1Impl::SetRequestedPhase(long phase) {
  // Accepts 2 to 5; a 1 or a 6 returns false and leaves the old value. The phase of an open link
  // is not touched, as it is kept in currentPhase_.
  if (phase < 2 || phase > 5) return false;
  std::lock_guard guard(lock_);
  requestedPhase_ = phase;
  return true;
}

long CCstaAsn1Impl::GetOutputQueueSize() const {
  std::lock_guard guard(lock_);
  return outputQueueSize_;
}

void CCstaAsn1Impl::SetOutputQueueSize(long size) {
  std::lock_guard guard(lock_);
  outputQueueSize_ = size;
}

bool CCstaAsn1Impl::GetRawDataEvents() const {
  std::lock_guard guard(lock_);
  return rawDataEvents_;
}

void CCstaAsn1Impl::SetRawDataEvents(bool on) {
  std::lock_guard guard(lock_);
  rawDataEvents_ = on;
}

long CCstaAsn1Impl::GetTransmissionInterval() const {
  std::lock_guard guard(lock_);
  return transmissionInterval_;
}

void CCstaAsn1Impl::SetTransmissionInterval(long milliseconds) {
  std::lock_guard guard(lock_);
  transmissionInterval_ = milliseconds;
}

int CCstaAsn1Impl::GetHighWaterMark() const {
  std::lock_guard guard(lock_);
  return highWaterMark_;
}

void CCstaAsn1Impl::ResetHighWaterMark() {
  std::lock_guard guard(lock_);
  // Restarts from 0, not from the present queue length. With three messages waiting the mark reads
  // 0 until another is queued, which makes it 4 if none has left by then.
  highWaterMark_ = 0;
}

int CCstaAsn1Impl::GetQueueCount() const {
  std::lock_guard guard(lock_);
  return static_cast<int>(queue_.size());
}

// --- Event window -----------------------------------------------------------------------

bool CCstaAsn1Impl::AttachWindow() {
  // Declared before the guard and so destroyed after it: the old window's destructor runs without
  // lock_.
  std::unique_ptr<ICstaEventWindow> old;
  std::lock_guard guard(lock_);
  old = std::move(window_);
  pacingTimerRunning_ = wakeTimerRunning_ = false;
  deliveryPosted_ = false;  // what the old window had queued goes with it
  window_ = windows_ ? windows_(*this) : nullptr;
  if (!window_) return false;
  // Events that came while there was no window are still listed, but nothing was posted for them,
  // so the new window gets its first post here.
  if (!events_.empty()) {
    deliveryPosted_ = true;
    window_->PostDeliver();
  }
  // A queue that waited for the old window's timer needs a tick on the new one.
  if (!queue_.empty()) WakeIfStalledLocked();
  return true;
}

// Listed events and queued messages are kept. Without a window no delivery is posted and no timer
// is set; AttachWindow starts both again.
void CCstaAsn1Impl::DetachWindow() {
  std::unique_ptr<ICstaEventWindow> old;
  std::lock_guard guard(lock_);
  old = std::move(window_);
  pacingTimerRunning_ = wakeTimerRunning_ = deliveryPosted_ = false;
}

// --- Opening and closing ----------------------------------------------------------------

HRESULT CCstaAsn1Impl::BeginConnect(platform::ComPtr<ICstaLayer>& oldLayer, long& phase) {
  std::lock_guard guard(lock_);
  // opening_ stays set until EndConnect clears it, so a second opening in the meantime is refused,
  // and each successful BeginConnect needs its EndConnect.
  if (opening_) return E_ASN1_ALREADY_OPEN;
  // An open link is replaced, not refused. Its layer goes out through oldLayer to be closed
  // without lock_, and oldLayer is set even when the missing window then fails the call.
  if (layer_) oldLayer = CloseLocked();
  if (!window_) return E_ASN1_NO_WINDOW;
  opening_ = true;
  phase = requestedPhase_;
  return S_OK;
}

HRESULT CCstaAsn1Impl::EndConnect(HRESULT result) {
  platform::ComPtr<ICstaLayer> failed;
  {
    std::lock_guard guard(lock_);
    opening_ = false;
    if (result == S_OK) {
      currentPhase_ = requestedPhase_;
    } else {
      // What a failed opening left behind is taken out under the lock and closed below without it.
      failed = std::move(layer_);
    }
  }
  if (failed) failed->Close();
  return result;
}

// Resets the link's state and returns the layer, which the caller must close once lock_ is free.
// deliveryPosted_ is left alone: a post already made finds the list empty and clears the flag
// itself.
platform::ComPtr<ICstaLayer> CCstaAsn1Impl::CloseLocked() {
  // Changes under the same lock as the lists and the backlog. OnDeliver compares the number to
  // learn that its batch belongs to a closed link.
  ++closes_;
  platform::ComPtr<ICstaLayer> layer = std::move(layer_);
  currentPhase_ = 0;
  connected_ = idle_ = false;
  events_.clear();
  places_.clear();
  backlog_ = {};  // the held transport goes with its layer
  receiveBurst_ = wakeAtBurstEnd_ = false;
  queue_.clear();
  if (window_ && (pacingTimerRunning_ || wakeTimerRunning_)) window_->KillTimer();
  pacingTimerRunning_ = wakeTimerRunning_ = false;
  return layer;
}

void CCstaAsn1Impl::Close() {
  platform::ComPtr<ICstaLayer> layer;
  {
    std::lock_guard guard(lock_);
    layer = CloseLocked();
  }
  if (layer) layer->Close();
}

// --- Sending ----------------------------------------------------------------------------

HRESULT CCstaAsn1Impl::Send(const std::uint8_t* data, long size, std::uint32_t requestId) {
  // This check keeps the size given to SetSize within kMaxSize. A size of 0 is allowed, even with
  // null data, and sends an empty message.
  if (size < 0 || size > CCstaByteBuffer::kMaxSize) return E_ASN1_MESSAGE_TOO_LONG;
  if (data == nullptr && size > 0) return E_POINTER;
  std::lock_guard guard(lock_);
  CCstaPooledBuffer message = pool_.Allocate();
  if (size > 0) std::memcpy(message->SetSize(size), data, static_cast<std::size_t>(size));
  return EnqueueLocked(kDataMessage, std::move(message), requestId);
}

HRESULT CCstaAsn1Impl::Phase2SysLogin(const std::uint8_t* password, long size,
                                      std::uint32_t requestId) {
  CCstaByteBuffer record;
  // Built before the lock is taken, so a refused password returns its error without using a pool
  // buffer or holding up the worker.
  HRESULT hr = phase2::BuildSysLogin(password, size, record);
  if (hr != S_OK) return hr;
  std::lock_guard guard(lock_);
  CCstaPooledBuffer message = pool_.Allocate();
  *message = std::move(record);
  return EnqueueLocked(kSendPhase2Login, std::move(message), requestId);
}

HRESULT CCstaAsn1Impl::Phase2UserLogin(const std::string& userId, const std::string& password,
                                       std::uint32_t requestId) {
  CCstaByteBuffer record;
  HRESULT hr = phase2::BuildUserLogin(userId, password, record);
  if (hr != S_OK) return hr;
  std::lock_guard guard(lock_);
  CCstaPooledBuffer message = pool_.Allocate();
  *message = std::move(record);
  return EnqueueLocked(kSendPhase2Login, std::move(message), requestId);
}

HRESULT CCstaAsn1Impl::Phase2Logoff(std::uint32_t requestId) {
  std::lock_guard guard(lock_);
  return EnqueueLocked(kSendPhase2Logoff, {}, requestId);
}

HRESULT CCstaAsn1Impl::EnqueueLocked(std::uint8_t kind, CCstaPooledBuffer message,
                                     std::uint32_t requestId) {
  if (!connected_) return E_ASN1_NOT_CONNECTED;
  // A message skips the queue if none is ahead of it, the previous send is complete and no pacing
  // timer runs. A refusal by the layer is then the return value, and no event is posted for it.
  if (queue_.empty() && idle_ && !pacingTimerRunning_) {
    return SendNowLocked(kind, std::move(message), requestId);
  }
  // A negative size means no limit, and the limit is not applied while the pacing timer runs. With
  // a limit of 2 and a send in flight, two messages may wait and the third gets E_ASN1_BUSY; with
  // 0 the first one does.
  bool limited = !pacingTimerRunning_ && outputQueueSize_ >= 0;
  if (limited && static_cast<long>(queue_.size()) >= outputQueueSize_) return E_ASN1_BUSY;
  queue_.push_back({kind, requestId, std::move(message)});
  highWaterMark_ = std::max(highWaterMark_, static_cast<int>(queue_.size()));
  WakeIfStalledLocked();
  return S_OK;
}

HRESULT CCstaAsn1Impl::SendNowLocked(std::uint8_t kind, CCstaPooledBuffer message,
                                     std::uint32_t requestId) {
  HRESULT hr = layer_ ? layer_->Send(kind, std::move(message)) : E_ASN1_NOT_CONNECTED;
  // State changes only once the layer has taken the message: after a failure idle_ is still set
  // and nothing is counted against the budget.
  if (hr != S_OK) return hr;
  StartPacingTimerLocked();
  budget_.CountSend();
  requestIdInFlight_ = requestId;
  idle_ = false;
  return S_OK;
}

void CCstaAsn1Impl::SendNextLocked() {
  SendRecord record = std::move(queue_.front());
  queue_.pop_front();
  requestIdInFlight_ = record.requestId;
  HRESULT hr = E_ASN1_NOT_CONNECTED;
  if (layer_) hr = layer_->Send(record.kind, std::move(record.message));
  if (hr == S_OK) {
    idle_ = false;
    StartPacingTimerLocked();
    budget_.CountSend();
  } else {
    // The call that queued this message has long returned, so its failure becomes an Error event
    // and the message is dropped. idle_ stays set, which lets the caller's loop try the next one.
    PostEventLocked(kError, hr);
  }
}

void CCstaAsn1Impl::DrainLocked() {
  // An accepted message clears idle_ and ends the loop, so further turns follow refusals only.
  // What remains waits for OnSendComplete or a tick.
  while (idle_ && !queue_.empty() && !budget_.IsSpent(transmissionInterval_)) {
    SendNextLocked();
  }
  WakeIfStalledLocked();
}

void CCstaAsn1Impl::StartPacingTimerLocked() {
  // A negative interval runs no pacing timer; the wake-up keeps such a queue moving.
  if (transmissionInterval_ <= 0 || !window_) {
    return;
  }
  // The window has one timer, set and killed without an id; the two flags tell what it runs for.
  // Starting it for pacing ends its use as a wake-up.
  wakeTimerRunning_ = false;
  pacingTimerRunning_ = window_->SetTimer(static_cast<std::uint32_t>(transmissionInterval_));
}

void CCstaAsn1Impl::WakeIfStalledLocked() {
  // A wake-up is for a queue that could send but has nothing coming to move it. With a send in
  // flight the completion does that, and with a timer running its tick does.
  if (!window_ || pacingTimerRunning_ || wakeTimerRunning_ || !idle_ || queue_.empty()) {
    return;
  }
  if (!budget_.IsSpent(transmissionInterval_)) {
    // Nothing is spent, so nothing else will wake the queue: tick at once.
    wakeTimerRunning_ = window_->SetTimer(0);
    return;
  }
  wakeTimerRunning_ = window_->SetTimer(budget_.MillisToNextSecond());
}

void CCstaAsn1Impl::OnTimer() {
  std::lock_guard guard(lock_);
  // The timer is stopped and both flags are cleared first, because the calls below start it again
  // only if it is not marked as running.
  if (window_) window_->KillTimer();
  pacingTimerRunning_ = wakeTimerRunning_ = false;
  if (!budget_.IsSpent(transmissionInterval_)) {
    DrainLocked();
  } else if (idle_ && !queue_.empty()) {
    // With a positive interval the pacing timer starts and the second call then finds it running.
    // With an interval of 0 or less the first call does nothing and the second sets the wake-up.
    StartPacingTimerLocked();
    WakeIfStalledLocked();
  }
}

// --- Notices of the phase object ----------------------------------------------------------

void CCstaAsn1Impl::OnConnect() {
  std::lock_guard guard(lock_);
  connected_ = idle_ = true;
  PostEventLocked(kLinkUp, S_OK);
}

void CCstaAsn1Impl::OnDisconnect(long cause) {
  std::lock_guard guard(lock_);
  // From here EnqueueLocked refuses new messages. The layer itself is kept until a close or the
  // next BeginConnect takes it out.
  idle_ = connected_ = false;
  PostEventLocked(kLinkDown, static_cast<HRESULT>(cause));
  queue_.clear();
}

void CCstaAsn1Impl::OnSendComplete() {
  std::lock_guard guard(lock_);
  idle_ = true;
  // Must be posted before DrainLocked, which may overwrite requestIdInFlight_. With request 7 in
  // flight and 8 queued, this event carries 7 and the drain then stores 8.
  PostEventLocked(kSendResult, S_OK, {}, requestIdInFlight_);
  DrainLocked();
}

void CCstaAsn1Impl::OnReceive(std::uint8_t kind, CCstaPooledBuffer message) {
  std::lock_guard guard(lock_);
  if (kind == kReceivePhase2LoginResponse) {
    PostEventLocked(kPhase2LoginResponse, S_OK, std::move(message));
  } else if (kind == kDataMessage) {
    PostEventLocked(kReceived, S_OK, std::move(message));
  }
}

// As PostEventLocked for each message, with the counting and the wake-up done once: the
// phase object stops a batch at the message that reaches the bound.
// One event for the run, counted as its messages: delivery fires one Receive for each.
void CCstaAsn1Impl::OnReceiveMessages(CCstaPooledBuffer bodies,
                                      std::span<const MessagePlace> messages) {
  if (messages.empty()) return;
  std::size_t octets = 0;
  for (const MessagePlace& place : messages) octets += static_cast<std::size_t>(place.size);
  std::lock_guard guard(lock_);
  // The run is listed before its places are appended, so places_.size() is the index of its first
  // one. With 5 places listed and 3 messages coming, firstPlace is 5, placeCount is 3 and the list
  // grows to 8.
  events_.push_back(
      {kReceivedRun, S_OK, std::move(bodies), 0, places_.size(), messages.size(), octets});
  places_.insert(places_.end(), messages.begin(), messages.end());
  CountReceivedLocked(messages.size(), octets);
  WakeForReceivedLocked();
}

ICstaLayerSink::ReceiveRoom CCstaAsn1Impl::RoomToHold() {
  std::lock_guard guard(lock_);
  if (!layer_) return {};  // nothing to hold
  if (backlog_.held) return {1, SIZE_MAX};
  auto roomBelow = [](std::size_t bound, std::size_t used) {
    // A count past the bound gives 0; the unsigned difference would wrap to a huge room.
    return used < bound ? bound - used : 0;
  };
  // The extra 1 matches CountReceivedLocked, which holds the layer above the bound and not at it:
  // at exactly kMaxUndeliveredReceives one more message fits, and that one sets the hold.
  return {roomBelow(kMaxUndeliveredReceives + 1, backlog_.events),
          roomBelow(kMaxUndeliveredOctets, backlog_.octets)};
}

void CCstaAsn1Impl::OnError(HRESULT code) {
  std::lock_guard guard(lock_);
  if (IsSendFailure(code)) {
    idle_ = connected_;
    PostEventLocked(kSendResult, code, {}, requestIdInFlight_);
    // While the pacing timer runs, its tick drains the queue instead. Otherwise the loop ends at
    // the first message the layer accepts, as that clears idle_.
    if (!pacingTimerRunning_) {
      while (idle_ && !queue_.empty()) SendNextLocked();
    }
  } else if (IsReceiveFailure(code)) {
    PostEventLocked(kReceived, code);
  } else {
    PostEventLocked(kError, code);
  }
}

void CCstaAsn1Impl::OnReceiveBegin() {
  std::lock_guard guard(lock_);
  receiveBurst_ = true;
}

void CCstaAsn1Impl::OnReceiveEnd() {
  std::lock_guard guard(lock_);
  receiveBurst_ = false;
  // Data that stayed below the wake limits during the burst gets its delivery now; without this it
  // would wait for some later event.
  if (wakeAtBurstEnd_) WakeDeliveryLocked();
}

void CCstaAsn1Impl::OnReceiveLost(HRESULT code) {
  std::lock_guard guard(lock_);
  PostEventLocked(kError, code);
}

// The octets are copied, so the event does not depend on the caller's memory. Received traces
// count towards the backlog like other received data, sent ones do not.
void CCstaAsn1Impl::TraceLocked(std::uint8_t kind, const std::uint8_t* data, long length) {
  CCstaPooledBuffer buffer = pool_.Allocate();
  if (length > 0 && buffer->SetSize(length) == nullptr) return;
  if (length > 0) std::memcpy(buffer->GetData(), data, static_cast<std::size_t>(length));
  PostEventLocked(kind, S_OK, std::move(buffer));
}

void CCstaAsn1Impl::TraceTxBuffer(const std::uint8_t* data, long length) {
  std::lock_guard guard(lock_);
  TraceLocked(kRawSent, data, length);
}

void CCstaAsn1Impl::TraceRxBuffer(const std::uint8_t* data, long length) {
  std::lock_guard guard(lock_);
  TraceLocked(kRawReceived, data, length);
}

// --- Event delivery -----------------------------------------------------------------------

void CCstaAsn1Impl::PostEventLocked(std::uint8_t kind, HRESULT value, CCstaPooledBuffer buffer,
                                    std::uint32_t requestId) {
  // Read before push_back moves the buffer into the record.
  long octets = buffer ? buffer->GetSize() : 0;
  events_.push_back({kind, value, std::move(buffer), requestId});
  if (!IsReceivedData(kind)) {
    WakeDeliveryLocked();
    return;
  }
  // A record without a buffer is not counted, and DeliverBatch leaves it out in the same way; the
  // two must agree or the backlog would drift.
  if (events_.back().buffer) CountReceivedLocked(1, static_cast<std::size_t>(octets));
  WakeForReceivedLocked();
}

// Within a burst delivery waits for its end, or until enough has come to be worth a
// wake-up of its own: a long burst is delivered while it goes on.
void CCstaAsn1Impl::WakeForReceivedLocked() {
  if (receiveBurst_ && backlog_.events < kWakeReceives && backlog_.octets < kWakeOctets) {
    wakeAtBurstEnd_ = true;
  } else {
    WakeDeliveryLocked();
  }
}

void CCstaAsn1Impl::WakeDeliveryLocked() {
  wakeAtBurstEnd_ = false;
  // One post serves all events listed until OnDeliver finds the list empty. Without a window they
  // wait for AttachWindow.
  if (deliveryPosted_ || !window_) return;
  deliveryPosted_ = true;
  window_->PostDeliver();
}

bool CCstaAsn1Impl::IsReceivedData(std::uint8_t kind) {
  return kind == kReceived || kind == kReceivedRun || kind == kPhase2LoginResponse ||
         kind == kRawReceived;
}

void CCstaAsn1Impl::CountReceivedLocked(std::size_t events, std::size_t octets) {
  backlog_.events += events;
  backlog_.octets += octets;
  if (backlog_.held || !layer_) return;
  if (backlog_.events > kMaxUndeliveredReceives || backlog_.octets > kMaxUndeliveredOctets) {
    backlog_.held = true;
    layer_->HoldReceive(true);
  }
}

void CCstaAsn1Impl::UncountReceivedLocked(std::size_t events, std::size_t octets) {
  backlog_.events -= events;
  backlog_.octets -= octets;
  if (!backlog_.held) return;
  // The hold ends at half the bound, on both counts, so the layer is not switched on and off
  // around a single message. With a bound of 100, a hold set at 101 would end at 50.
  if (backlog_.events <= kMaxUndeliveredReceives / 2 &&
      backlog_.octets <= kMaxUndeliveredOctets / 2) {
    backlog_.held = false;
    if (layer_) layer_->HoldReceive(false);
  }
}

CCstaAsn1Impl::ReceiveBacklog CCstaAsn1Impl::ReceiveBacklogForTest() const {
  std::lock_guard guard(lock_);
  return backlog_;
}

// One hold of the lock per batch: the batch just delivered leaves the backlog, and the
// next one is taken.
void CCstaAsn1Impl::OnDeliver() {
  std::vector<EventRecord> batch;
  std::vector<MessagePlace> places;
  Delivered delivered;
  std::uint32_t closes = 0;
  for (;;) {
    {
      std::lock_guard guard(lock_);
      // These counts are those of the previous turn's batch. If a Close came since, the backlog
      // was reset, and taking them off would push it below zero.
      if (closes_.load() == closes) UncountReceivedLocked(delivered.events, delivered.octets);
      // Both vectors are empty here, so the swaps only keep the larger storage for the lists to
      // reuse instead of allocating again.
      if (batch.capacity() > spareEvents_.capacity()) spareEvents_.swap(batch);
      if (places.capacity() > sparePlaces_.capacity()) sparePlaces_.swap(places);
      if (events_.empty()) {
        // Cleared under the same lock that saw the list empty, so an event listed after this makes
        // its own post and none is stranded.
        deliveryPosted_ = false;
        return;
      }
      // Events and places must be taken together, because a run's firstPlace is an index into the
      // places listed with it.
      batch.swap(events_);
      events_.swap(spareEvents_);
      places.swap(places_);
      places_.swap(sparePlaces_);
      closes = closes_.load();
    }
    delivered = DeliverBatch(batch, places, closes);
    batch.clear();
    places.clear();
  }
}

// In order, as long as no Close came since the batch was taken (a Close drops the rest).
// The received data leaves the backlog once the batch is through, so what waits, here and
// in the list, never passes the bound. Spent buffers go back to the pool a few dozen at a
// time, so that the pool's lock is rarely taken against the worker's.
CCstaAsn1Impl::Delivered CCstaAsn1Impl::DeliverBatch(std::vector<EventRecord>& batch,
                                                     std::span<const MessagePlace> places,
                                                     std::uint32_t closes) {
  Delivered delivered;
  std::array<CCstaPooledBuffer, 256> spent;
  std::size_t spentCount = 0;
  for (EventRecord& record : batch) {
    // Read without lock_ before each record, so a sink that closes the link from within an event
    // gets no later record of this batch.
    if (closes_.load() != closes) break;
    if (record.kind == kReceivedRun) {
      if (!DeliverRun(record, places, closes, delivered)) break;
    } else {
      if (IsReceivedData(record.kind) && record.buffer) {
        ++delivered.events;
        delivered.octets += static_cast<std::size_t>(record.buffer->GetSize());
      }
      Deliver(record);
    }
    if (!record.buffer) continue;
    spent[spentCount++] = std::move(record.buffer);
    // A full array goes back to the pool and is filled again from the start; the remainder follows
    // after the loop.
    if (spentCount == spent.size()) {
      pool_.GiveBackAll(spent);
      spentCount = 0;
    }
  }
  pool_.GiveBackAll(std::span(spent.data(), spentCount));
  return delivered;
}

bool CCstaAsn1Impl::DeliverRun(const EventRecord& run, std::span<const MessagePlace> places,
                               std::uint32_t closes, Delivered& delivered) {
  std::span<const MessagePlace> messages = places.subspan(run.firstPlace, run.placeCount);
  std::size_t fired =
      FireReceiveRun(run.value, run.buffer->GetData(), messages, {&closes_, closes});
  delivered.events += fired;
  if (fired == messages.size()) {
    delivered.octets += run.octets;
    return true;
  }
  // Only a Close leads here. For messages of 10, 20 and 30 octets, a Close during the second event
  // gives fired 2 and 30 octets.
  for (const MessagePlace& place : messages.first(fired)) {
    delivered.octets += static_cast<std::size_t>(place.size);
  }
  return false;
}

std::size_t CCstaAsn1Impl::FireReceiveRun(HRESULT result, const std::uint8_t* bodies,
                                          std::span<const MessagePlace> messages,
                                          const CloseWatch& closeSeen) {
  std::size_t fired = 0;
  for (const MessagePlace& place : messages) {
    // Checked for each message, since one run may hold many and the sink may close the link in any
    // of them. The message being fired at that moment is already counted.
    if (closeSeen.Seen()) break;
    ++fired;
    FireReceive(result, place.size > 0 ? bodies + place.offset : nullptr, place.size);
  }
  return fired;
}

void CCstaAsn1Impl::LogMissingBuffer() {
  CCstaEventLogLimit::Decision decision;
  {
    std::lock_guard guard(lock_);
    // The limit's state needs lock_; the log itself is written after the lock is released, so a
    // slow write does not stall the worker.
    decision = missingBufferEntries_.Admit(ticks_());
  }
  if (decision.summaryOf > 0) {
    ReportEntriesLeftOut(kEventMissingReceiveBuffer, decision.summaryOf);
  }
  if (decision.writeRecord) ReportEvent(kEventMissingReceiveBuffer);
}

// The list holds the events in the order the worker met them, so a message read before
// the link went down is delivered before the link-down: a peer that answers and closes
// at once (a release response) is heard out. Only a Close drops what is listed.
void CCstaAsn1Impl::Deliver(const EventRecord& record) {
  const CCstaByteBuffer* buffer = record.buffer.Get();
  switch (record.kind) {
    case kLinkUp:
      FireConnect();
      break;
    case kLinkDown:
      FireDisconnect(record.value);
      break;
    case kSendResult:
      FireSend(record.value, record.requestId);
      break;
    case kError:
      FireError(record.value);
      break;
    case kReceived:
      if (buffer == nullptr) {
        LogMissingBuffer();
      } else {
        FireReceive(record.value, buffer->GetData(), buffer->GetSize());
      }
      break;
    case kPhase2LoginResponse:
      DeliverLoginResponse(buffer);
      break;
    case kRawSent:
    case kRawReceived:
      if (buffer == nullptr) {
        LogMissingBuffer();
      } else if (record.kind == kRawSent) {
        FireRawTxBuffer(buffer->GetData(), buffer->GetSize());
      } else {
        FireRawRxBuffer(buffer->GetData(), buffer->GetSize());
      }
      break;
    default:
      break;
  }
}

void CCstaAsn1Impl::DeliverLoginResponse(const CCstaByteBuffer* buffer) {
  phase2::LoginResponse response;
  bool parsed = false;
  if (buffer == nullptr) {
    LogMissingBuffer();
  } else {
    parsed = phase2::ParseLoginResponse(buffer->GetData(), buffer->GetSize(), &response);
  }
  // A missing buffer ends here too: it is logged above, and the client still gets an Error event
  // for its login.
  if (!parsed) {
    FireError(E_ASN1_BAD_FRAME);
  } else if (response.refused != 0) {
    FireError(E_ASN1_LOGIN_REJECTED);
  } else {
    FirePhase2Login(response.stamp, response.itemNumber, response.created, response.lastUsed);
  }
}

}  // namespace korvane::link
