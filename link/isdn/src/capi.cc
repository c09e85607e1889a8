/*
 * Runs a CAPI application that places one outgoing ISDN call and carries frames in INFO messages.
 * Open loads the library, registers and puts LISTEN_REQ; the rest happens in ProcessMessages,
 * where LISTEN_CONF triggers the call and CONNECT_ACTIVE_IND makes it active. A separate signal
 * thread only waits for messages and reports them through OnSignal, then sleeps until
 * ProcessMessages has tried a fetch, so a signal must be answered with ProcessMessages. Close
 * first clears an active call and then releases everything.
 */
#include "capi.h"

#include <array>

#include "korvane/link/asn1_errors.h"
#include "korvane/platform/manual_reset_event.h"

namespace korvane::link {

namespace {

// One value for the whole process, atomic because a test may change it while another thread reads
// it.
std::atomic<int> disconnectWaitMs{CCstaCapi::kDisconnectWaitMs};

// The signal thread waits in slices, so it ends soon after Close even with a library
// whose wait does not return when the application is released.
constexpr long kSignalSliceMicroseconds = 200'000;

// CAPI results are small positive numbers, so a failure passed on this way is not negative:
// compare with S_OK instead of testing the sign.
constexpr HRESULT FromCapi(unsigned result) { return static_cast<HRESULT>(result); }

}  // namespace

void CCstaCapi::SetDisconnectWaitForTest(int milliseconds) { disconnectWaitMs = milliseconds; }

// --- Wake event ------------------------------------------------------------------------

void CCstaCapi::WakeEvent::Set() {
  std::lock_guard guard(mutex_);
  // The flag is kept until a Wait consumes it, so a fetch made before the signal thread goes to
  // sleep is not lost. Several calls before one Wait count as one.
  set_ = true;
  changed_.notify_one();
}

void CCstaCapi::WakeEvent::Stop() {
  std::lock_guard guard(mutex_);
  // Unlike set_, this stays on until Reset, so later waits return at once too.
  stopped_ = true;
  changed_.notify_all();
}

void CCstaCapi::WakeEvent::Reset() {
  std::lock_guard guard(mutex_);
  set_ = stopped_ = false;
}

void CCstaCapi::WakeEvent::Wait() {
  std::unique_lock guard(mutex_);
  changed_.wait(guard, [this] { return set_ || stopped_; });
  set_ = false;
}

// --- Open and close --------------------------------------------------------------------

CCstaCapi::~CCstaCapi() { ReleaseAll(); }

HRESULT CCstaCapi::Open(std::uint8_t controller, std::string_view calledNumber,
                        std::string_view libraryName) {
  // Checked before anything is acquired, so this return has nothing to undo.
  if (calledNumber.size() > CCstaCapiMessage::kMaxCalledNumber) return E_ASN1_MESSAGE_TOO_LONG;
  calledNumber_ = calledNumber;
  if (HRESULT hr = library_.Load(libraryName); hr != S_OK) {
    ReleaseAll();
    return hr;
  }
  // No call is active yet, so Close puts no DISCONNECT_REQ here and just releases what has been
  // acquired so far.
  auto fail = [this](HRESULT hr) {
    Close();
    return hr;
  };
  if (unsigned result = library_.isInstalled(); result != capi::kNoError) {
    return fail(FromCapi(result));
  }
  std::array<unsigned char, capi::kProfileSize> profile{};
  if (unsigned result = library_.getProfile(0, profile.data()); result != capi::kNoError) {
    return fail(FromCapi(result));
  }
  // The profile starts with the number of controllers, low byte first: bytes 02 00 mean 2, so
  // controller 2 passes and controller 3 is refused.
  unsigned controllers = profile[0] | (profile[1] << 8);
  if (controllers < controller) return fail(kIllegalController);
  // Only the controller is known now; CONNECT_ACTIVE_IND later supplies the full address of the
  // call.
  address_ = {controller, 0, 0};

  unsigned applicationId = 0;
  unsigned result = library_.registerApplication(kMaxLogicalConnections, kMaxBDataBlocks,
                                                 kMaxBDataLength, &applicationId);
  if (result != capi::kNoError) return fail(FromCapi(result));
  applicationId_ = applicationId;

  // Must follow the registration, since the signal thread waits with applicationId_.
  if (HRESULT hr = StartSignalThread(); hr != S_OK) return fail(hr);
  if (HRESULT hr = PutMessage(CCstaCapiMessage::ListenReq(RequestHeader(capi::kListen)));
      hr != S_OK) {
    return fail(hr);
  }
  return S_OK;
}

HRESULT CCstaCapi::StartSignalThread() {
  // ReleaseAll leaves the event stopped; without this, a reopened object's signal thread would not
  // sleep between signals.
  wake_.Reset();
  stopSignals_ = false;
  platform::ManualResetEvent started;
  try {
    signalThread_ = std::thread([this, &started] {
      started.Set();
      SignalLoop();
    });
  } catch (const std::system_error&) {
    return E_OUTOFMEMORY;
  }
  // The thread uses the local event, so this function must not return before it has been set.
  started.Wait();
  return S_OK;
}

void CCstaCapi::SignalLoop() {
  while (!stopSignals_) {
    timeval slice{0, kSignalSliceMicroseconds};
    unsigned result = library_.waitForMessage(applicationId_, &slice);
    // A stop during the wait ends the loop without a further OnSignal.
    if (stopSignals_) break;
    if (result == capi::kReceiveQueueEmpty) continue;  // the slice ran out
    OnSignal(result);
    // An error is reported once and ends the thread.
    if (result != capi::kNoError) break;
    // The message stays queued until it is fetched, so waiting on the library again right away
    // would report the same one over and over.
    wake_.Wait();
  }
}

void CCstaCapi::Close() {
  // Set before the wait, so that the DISCONNECT_IND asked for here is answered but not reported
  // through OnDisconnected. Other notices can still be given meanwhile.
  closing_ = true;
  if (applicationId_ != 0 && connected_ && PutDisconnectReq() == S_OK) WaitForDisconnect();
  ReleaseAll();
}

void CCstaCapi::WaitForDisconnect() {
  // One deadline covers the whole wait, however many messages arrive before the DISCONNECT_IND
  // that clears connected_.
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(disconnectWaitMs.load());
  ProcessMessages();  // the answer may be waiting already
  while (connected_ && WaitForSignal(deadline)) ProcessMessages();
}

void CCstaCapi::ReleaseAll() {
  // The order matters: releasing first can end a pending library wait, stopSignals_ is set before
  // the wake so the thread sees it, and the join precedes Unload because the thread may still be
  // inside the library. The join also means this must not run on the signal thread.
  if (applicationId_ != 0) library_.release(applicationId_);
  if (signalThread_.joinable()) {
    stopSignals_ = true;
    wake_.Stop();
    signalThread_.join();
  }
  library_.Unload();
  applicationId_ = 0;
  connected_ = closing_ = false;
  address_ = {};
  calledNumber_.clear();
}

// --- Messages --------------------------------------------------------------------------

CapiHeader CCstaCapi::RequestHeader(std::uint8_t command) {
  // The number is used up here, even if building or putting the message then fails.
  return {
      0,       static_cast<std::uint16_t>(applicationId_), command, capi::kReq, messageNumber_++,
      address_};
}

// A response carries the address of the indication it answers: before the call is active
// the stored address has PLCI 0, and a driver frees a refused call's PLCI only when the
// DISCONNECT_RESP names it.
CapiHeader CCstaCapi::ResponseHeader(const CapiHeader& indication) const {
  return {0,
          static_cast<std::uint16_t>(applicationId_),
          indication.command,
          capi::kResp,
          indication.number,
          indication.address};
}

HRESULT CCstaCapi::PutMessage(const CCstaCapiMessage& message) {
  // The library takes a writable pointer; it reads the message only.
  auto copy = message;
  unsigned result = library_.putMessage(applicationId_, copy.data());
  return result == capi::kNoError ? S_OK : FromCapi(result);
}

HRESULT CCstaCapi::PutInfoReq(std::span<const std::uint8_t> frame) {
  std::optional<CCstaCapiMessage> message;
  if (HRESULT hr = CCstaCapiMessage::InfoReq(RequestHeader(capi::kInfo), frame, &message);
      hr != S_OK) {
    return hr;
  }
  return PutMessage(*message);
}

HRESULT CCstaCapi::PutDisconnectReq() {
  // Nothing to clear counts as success, which is why Close tests connected_ itself before it waits
  // for an answer.
  if (!connected_) return S_OK;
  return PutMessage(CCstaCapiMessage::DisconnectReq(RequestHeader(capi::kDisconnect)));
}

HRESULT CCstaCapi::ProcessMessages() {
  if (applicationId_ == 0) return S_OK;
  for (;;) {
    unsigned char* fetched = nullptr;
    unsigned result = library_.getMessage(applicationId_, &fetched);
    // Done after each fetch, even an empty or failed one; otherwise the signal thread would sleep
    // on and report nothing more.
    wake_.Set();
    if (result == capi::kReceiveQueueEmpty) return S_OK;
    if (result != capi::kNoError) return FromCapi(result);
    if (fetched == nullptr) return S_OK;
    // The message is bounded by its own length field from here on.
    std::size_t length = fetched[0] | (fetched[1] << 8);
    // An error ends the drain early and leaves the remaining messages queued for the next call.
    if (HRESULT hr = Handle({fetched, length}); hr != S_OK) return hr;
  }
}

HRESULT CCstaCapi::Handle(std::span<const std::uint8_t> message) {
  std::optional<CapiHeader> header = ReadCapiHeader(message);
  // An unreadable message is reported and skipped, and the drain goes on.
  if (!header) {
    OnBadMessage();
    return S_OK;
  }
  // Command and subcommand form one key, command in the high byte: 0x05 and 0x81 give 0x0581.
  switch ((header->command << 8) | header->subcommand) {
    case (capi::kListen << 8) | capi::kConf: {
      // A confirmation during an active call must not place a second one.
      if (connected_) return S_OK;
      std::optional<CCstaCapiMessage> connect;
      HRESULT hr =
          CCstaCapiMessage::ConnectReq(RequestHeader(capi::kConnect), calledNumber_, &connect);
      return hr == S_OK ? PutMessage(*connect) : hr;
    }
    case (capi::kInfo << 8) | capi::kConf:
      OnInfoConfirmed();
      return S_OK;
    case (capi::kConnectActive << 8) | capi::kInd: {
      if (connected_) return S_OK;  // a second one is neither answered nor reported
      // Set before the response is put, so that if the put fails, Close still tries to clear the
      // call.
      connected_ = true;
      address_ = header->address;
      if (HRESULT hr = PutMessage(CCstaCapiMessage::Response(ResponseHeader(*header)));
          hr != S_OK) {
        return hr;
      }
      OnConnected();
      return S_OK;
    }
    case (capi::kDisconnect << 8) | capi::kInd: {
      HRESULT hr = PutMessage(CCstaCapiMessage::Response(ResponseHeader(*header)));
      // Cleared even when the response failed, or WaitForDisconnect would run on to its deadline.
      // A call that never became active is reported as well.
      connected_ = false;
      if (!closing_) OnDisconnected();
      return hr;
    }
    case (capi::kInfo << 8) | capi::kInd:
      return HandleInfoIndication(*header, message);
    default:
      return S_OK;
  }
}

HRESULT CCstaCapi::HandleInfoIndication(const CapiHeader& header,
                                        std::span<const std::uint8_t> message) {
  // The response goes out before the content is read, so unreadable indications and unhandled info
  // numbers are answered too.
  if (HRESULT hr = PutMessage(CCstaCapiMessage::Response(ResponseHeader(header))); hr != S_OK) {
    return hr;
  }
  std::optional<CapiInfoIndication> info = ReadInfoIndication(message);
  if (!info) {
    OnBadMessage();
    return S_OK;
  }
  switch (info->infoNumber) {
    case capi::kInfoUserUser:
      if (auto data = UserDataOf(info->element)) {
        // The data points into the library's message buffer, which the next fetch may reuse, so
        // the receiver must copy what it keeps.
        OnUserData(data->data(), static_cast<long>(data->size()));
      } else {
        OnBadMessage();
      }
      break;
    case capi::kInfoReceiverNotReady:
      OnFlowControl(true);
      break;
    case capi::kInfoReceiverReady:
      OnFlowControl(false);
      break;
    default:
      break;
  }
  return S_OK;
}

}  // namespace korvane::link
