// CCstaCapi: a CAPI 2.0 application that places one D-channel packet-mode call and carries
// frames as user-user information. The ISDN S0 worker derives from it and implements the
// notices.
//
// Course of a call: Open registers the application and puts LISTEN_REQ; LISTEN_CONF puts
// CONNECT_REQ to the called number; CONNECT_ACTIVE_IND makes the call active (OnConnected).
// Frames go out in INFO_REQ (confirmed by INFO_CONF: OnInfoConfirmed) and arrive in INFO_IND
// (OnUserData); the congestion levels of INFO_IND give OnFlowControl; DISCONNECT_IND ends
// the call (OnDisconnected, unless the application is closing).
//
// Threads: the owner's thread (the worker) makes every CAPI call but the wait. A signal
// thread of the application waits in the library and calls OnSignal when messages are
// waiting; it waits again only after the owner has fetched one (ProcessMessages). Open,
// Close, ProcessMessages and PutInfoReq run on the owner's thread only.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "capi_library.h"
#include "capi_message.h"
#include "korvane/link/hresult.h"

namespace korvane::link {

class CCstaCapi {
 public:
  // CAPI registration of the link: logical connections, B3 data blocks, B3 block length.
  static constexpr unsigned kMaxLogicalConnections = 2;
  static constexpr unsigned kMaxBDataBlocks = 7;
  static constexpr unsigned kMaxBDataLength = 2048;
  // CAPI result of an open whose controller the profile does not count.
  static constexpr HRESULT kIllegalController = 0x2002;
  // Close waits this long for the DISCONNECT_IND that answers its DISCONNECT_REQ.
  static constexpr int kDisconnectWaitMs = 5000;
  static void SetDisconnectWaitForTest(int milliseconds);

  CCstaCapi() = default;
  virtual ~CCstaCapi();
  CCstaCapi(const CCstaCapi&) = delete;
  CCstaCapi& operator=(const CCstaCapi&) = delete;

  // Loads the library (CCstaCapiLibrary naming rules), checks that CAPI is installed and
  // the controller present, registers, starts the signal thread and puts LISTEN_REQ.
  // A called number over CCstaCapiMessage::kMaxCalledNumber characters is refused with
  // E_ASN1_MESSAGE_TOO_LONG. On failure everything is undone; the result is the CAPI
  // result or the load error.
  HRESULT Open(std::uint8_t controller, std::string_view calledNumber,
               std::string_view libraryName);
  // Clears an active call (DISCONNECT_REQ, then waits for DISCONNECT_IND at most
  // kDisconnectWaitMs), releases the application, ends the signal thread, unloads.
  void Close();
  // Fetches and handles every waiting message. S_OK once the queue is empty; a failed
  // fetch or put stops the pass with its CAPI result.
  HRESULT ProcessMessages();
  // Puts one frame as user-user data; E_ASN1_MESSAGE_TOO_LONG over kMaxFrame bytes.
  HRESULT PutInfoReq(std::span<const std::uint8_t> frame);
  // Puts DISCONNECT_REQ when a call is active; the DISCONNECT_IND follows.
  HRESULT PutDisconnectReq();
  bool IsConnected() const { return connected_; }

 protected:
  // Signal thread: CAPI messages are waiting (result 0) or the wait failed.
  virtual void OnSignal(unsigned result) = 0;
  virtual void OnConnected() = 0;
  virtual void OnDisconnected() = 0;
  // The user data of one user-user information element; valid during the call only.
  virtual void OnUserData(const std::uint8_t* data, long length) = 0;
  virtual void OnInfoConfirmed() = 0;
  virtual void OnFlowControl(bool notReady) = 0;
  // A message too short for what it announces was dropped.
  virtual void OnBadMessage() = 0;
  // Blocks until OnSignal has reported waiting messages (true) or the deadline passes.
  virtual bool WaitForSignal(std::chrono::steady_clock::time_point deadline) = 0;

 private:
  // Auto-reset: one Wait returns per Set; Stop releases every wait for good.
  class WakeEvent {
   public:
    void Set();
    void Stop();
    void Reset();
    void Wait();

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
    bool stopped_ = false;
  };

  HRESULT StartSignalThread();
  void SignalLoop();
  HRESULT Handle(std::span<const std::uint8_t> message);
  HRESULT HandleInfoIndication(const CapiHeader& header, std::span<const std::uint8_t> message);
  HRESULT PutMessage(const CCstaCapiMessage& message);
  CapiHeader RequestHeader(std::uint8_t command);
  CapiHeader ResponseHeader(const CapiHeader& indication) const;
  void WaitForDisconnect();
  void ReleaseAll();

  CCstaCapiLibrary library_;
  unsigned applicationId_ = 0;
  std::thread signalThread_;
  std::atomic<bool> stopSignals_{false};
  WakeEvent wake_;
  std::uint16_t messageNumber_ = 0;
  std::string calledNumber_;
  CapiAddress address_;  // controller, then PLCI and NCCI of the active call
  bool connected_ = false;
  bool closing_ = false;
};

}  // namespace korvane::link
